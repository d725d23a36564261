#pragma once

// Readings of the pictures a running scene shows, for the tests that hold
// the generated pack to the scenes' geometry: mean and most common colours,
// outlines, and where two sprites' opaque pixels meet on screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include "engine/assets/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace pack_test {

struct Rgb {
    double r = 0, g = 0, b = 0;
};
// Summed RGB distance, each channel 0..255.
inline double distance(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

inline bool opaque(const engine::Texture2D* t, int x, int y) { return t->getPixel(x, y).a == 255; }

// The mean colour of the picture's opaque pixels.
inline Rgb meanColour(const engine::Texture2D* t) {
    Rgb sum;
    long n = 0;
    for (int y = 0; y < t->getPixelsHigh(); ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x) {
            const engine::Color4B c = t->getPixel(x, y);
            if (c.a != 255) continue;
            sum.r += c.r, sum.g += c.g, sum.b += c.b, ++n;
        }
    if (n) sum.r /= n, sum.g /= n, sum.b /= n;
    return sum;
}

// The most common opaque colour of the pixels in the box [x0, x1) x [y0, y1)
// that differ from `except` (pass an alpha-0 colour to keep them all), and
// how many pixels have it.
struct Mode {
    engine::Color4B colour{0, 0, 0, 0};
    long count = 0;
};
inline Mode modeColour(const engine::Texture2D* t, int x0, int y0, int x1, int y1,
                       engine::Color4B except = {0, 0, 0, 0}) {
    std::map<std::tuple<int, int, int>, long> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const engine::Color4B c = t->getPixel(x, y);
            if (c.a == 255 && c != except) ++counts[{c.r, c.g, c.b}];
        }
    Mode best;
    for (const auto& [rgb, n] : counts)
        if (n > best.count)
            best = {{uint8_t(std::get<0>(rgb)), uint8_t(std::get<1>(rgb)), uint8_t(std::get<2>(rgb)), 255},
                    n};
    return best;
}

// Whether the sprite's picture is opaque (alpha over half) at a world point.
inline bool opaqueAtWorld(const engine::Sprite* s, const engine::Vec2& world) {
    const engine::Texture2D* t = s->getTexture();
    if (!t || !s->isVisible()) return false;
    const engine::Vec2 p = s->convertToNodeSpace(world);
    const int x = static_cast<int>(std::floor(p.x));
    const int y = t->getPixelsHigh() - 1 - static_cast<int>(std::floor(p.y));
    if (x < 0 || y < 0 || x >= t->getPixelsWide() || y >= t->getPixelsHigh()) return false;
    return t->getPixel(x, y).a > 128;
}

// The world points, on a grid of `step`, where both sprites are opaque:
// none when the two pictures only lie near each other.
inline int sharedOpaquePoints(const engine::Sprite* a, const engine::Sprite* b, float step) {
    auto worldBox = [](const engine::Sprite* s) {
        const engine::Size size = s->getContentSize();
        const engine::Vec2 corners[] = {
            s->convertToWorldSpace({0, 0}), s->convertToWorldSpace({size.width, 0}),
            s->convertToWorldSpace({0, size.height}), s->convertToWorldSpace({size.width, size.height})};
        engine::Rect r{corners[0].x, corners[0].y, 0, 0};
        float x1 = r.origin.x, y1 = r.origin.y;
        for (const auto& c : corners) {
            r.origin.x = std::min(r.origin.x, c.x), r.origin.y = std::min(r.origin.y, c.y);
            x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
        }
        r.size = {x1 - r.origin.x, y1 - r.origin.y};
        return r;
    };
    const engine::Rect ra = worldBox(a), rb = worldBox(b);
    const float x0 = std::max(ra.getMinX(), rb.getMinX()), x1 = std::min(ra.getMaxX(), rb.getMaxX());
    const float y0 = std::max(ra.getMinY(), rb.getMinY()), y1 = std::min(ra.getMaxY(), rb.getMaxY());
    int shared = 0;
    for (float y = y0; y < y1; y += step)
        for (float x = x0; x < x1; x += step)
            if (opaqueAtWorld(a, {x, y}) && opaqueAtWorld(b, {x, y})) ++shared;
    return shared;
}

}  // namespace pack_test
