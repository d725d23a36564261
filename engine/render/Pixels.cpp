/*
 * Repacks runs of pixels between R, G, B, A bytes and ARGB32 words with shifts, which work on
 * either byte order; channel values pass unchanged, and a zero count writes nothing.
 */
#include "engine/render/Pixels.h"

namespace engine {

void rgbaToArgb(const uint8_t* rgba, uint32_t* argb, size_t count) {
    for (size_t i = 0; i < count; ++i, rgba += 4) argb[i] = packArgb(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void argbToRgba(const uint32_t* argb, uint8_t* rgba, size_t count) {
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        const uint32_t p = argb[i];
        rgba[0] = static_cast<uint8_t>(p >> 16);
        rgba[1] = static_cast<uint8_t>(p >> 8);
        rgba[2] = static_cast<uint8_t>(p);
        rgba[3] = static_cast<uint8_t>(p >> 24);
    }
}

}  // namespace engine
