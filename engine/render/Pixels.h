#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

// Two layouts of premultiplied colour meet in the engine: pictures (Image)
// keep bytes in R, G, B, A order; canvases and textures keep cairo's
// ARGB32, one native-endian 32-bit word per pixel with alpha in the top byte.

constexpr uint32_t packArgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}
constexpr Color4B unpackArgb(uint32_t p) {
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 24)};
}

// x * a / 255, rounded to nearest, for x and a in 0..255.
constexpr uint8_t mulDiv255(unsigned x, unsigned a) {
    unsigned t = x * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

void rgbaToArgb(const uint8_t* rgba, uint32_t* argb, size_t count);
void argbToRgba(const uint32_t* argb, uint8_t* rgba, size_t count);

}  // namespace engine
