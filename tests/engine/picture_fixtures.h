#pragma once

// Small pictures and canvases for the drawing tests. Fixture PNGs are made
// with cairo, not with the engine's own encoder, so that decoding is checked
// against an independent writer.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Types.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/sched/Director.h"

namespace pictures {

using engine::Color4B;

// Straight colour at (x, y), y counted from the top, as a picture is painted.
using Painter = std::function<Color4B(int x, int y)>;

inline cairo_surface_t* paintSurface(int w, int h, const Painter& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = paint(x, y);
            auto pm = [&](uint8_t v) { return static_cast<uint32_t>((v * c.a + 127) / 255); };
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                (uint32_t{c.a} << 24) | (pm(c.r) << 16) | (pm(c.g) << 8) | pm(c.b);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

inline cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// PNG bytes of a w x h picture.
inline std::string png(int w, int h, const Painter& paint) {
    cairo_surface_t* s = paintSurface(w, h, paint);
    std::string bytes;
    cairo_surface_write_to_png_stream(s, appendBytes, &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

inline std::string solidPng(int w, int h, Color4B c) {
    return png(w, h, [c](int, int) { return c; });
}

// A texture of the engine made from a painter, owned by the caller's handle.
inline engine::RefPtr<engine::Texture2D> texture(int w, int h, const Painter& paint) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = paint(x, y);
            auto pm = [&](uint8_t v) { return static_cast<uint8_t>((v * c.a + 127) / 255); };
            rgba.insert(rgba.end(), {pm(c.r), pm(c.g), pm(c.b), c.a});
        }
    auto* t = new engine::Texture2D();
    t->initWithData(rgba.data(), w, h);
    engine::RefPtr<engine::Texture2D> held(t);
    t->release();
    return held;
}

inline engine::RefPtr<engine::Texture2D> solidTexture(int w, int h, Color4B c) {
    return texture(w, h, [c](int, int) { return c; });
}

// Draws a tree the way the screen does, onto a canvas filled with `background`.
inline void drawTree(engine::Canvas& canvas, engine::Node* root) {
    engine::Renderer* r = engine::Director::getInstance()->getRenderer();
    r->pushTarget(&canvas);
    root->visit(r, engine::DrawState{});
    r->popTarget(&canvas);
}

// Canvas pixel at canvas point (x, y), y up from the bottom-left corner.
inline Color4B at(const engine::Canvas& canvas, int x, int yUp) {
    return canvas.pixel(x, canvas.height() - 1 - yUp);
}

inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 1) {
    auto off = [&](int a, int e) { return std::abs(a - e) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
        off(actual.a, expected.a))
        return ::testing::AssertionFailure()
               << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
               << int(actual.a) << "), want (" << int(expected.r) << "," << int(expected.g) << ","
               << int(expected.b) << "," << int(expected.a) << ") within " << tolerance;
    return ::testing::AssertionSuccess();
}

// The box of canvas points (y up) whose pixels have any alpha; empty when none.
struct InkBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
};
inline InkBox inkBox(const engine::Canvas& canvas, const std::function<bool(Color4B)>& isInk = nullptr) {
    InkBox box;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const Color4B c = at(canvas, x, y);
            if (isInk ? !isInk(c) : c.a == 0) continue;
            box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
        }
    return box;
}

inline ::testing::AssertionResult boxIs(const InkBox& b, int minX, int minY, int maxX, int maxY) {
    if (b.minX == minX && b.minY == minY && b.maxX == maxX && b.maxY == maxY)
        return ::testing::AssertionSuccess();
    if (b.empty()) return ::testing::AssertionFailure() << "no ink";
    return ::testing::AssertionFailure()
           << "ink spans x " << b.minX << ".." << b.maxX << ", y " << b.minY << ".." << b.maxY << "; want x "
           << minX << ".." << maxX << ", y " << minY << ".." << maxY;
}

// Resets the engine around each drawing test.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::TextureCache::getInstance()->removeAllTextures();
    }
};

constexpr Color4B RED{255, 0, 0, 255};
constexpr Color4B GREEN{0, 255, 0, 255};
constexpr Color4B BLUE{0, 0, 255, 255};
constexpr Color4B WHITE{255, 255, 255, 255};
constexpr Color4B CLEAR{0, 0, 0, 0};

}  // namespace pictures
