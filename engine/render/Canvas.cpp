/*
 * Owns a cairo image surface and lets cairo drawing and direct pixel access share its memory.
 * Construction sets the surface and its sizes together or leaves them all empty, and the methods
 * here check for a surface, so a refused canvas reads as transparent. Pixel access flushes cairo
 * first, and writers mark the surface dirty afterwards so that cairo sees their changes.
 */
#include "engine/render/Canvas.h"

#include <algorithm>

#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Pixels.h"
#include "engine/render/PngCodec.h"

namespace engine {

Canvas::Canvas(int width, int height) {
    if (width <= 0 || height <= 0) {
        logWarning("Canvas: refused a %d x %d canvas", width, height);
        return;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure cairo returns an error surface rather than null, so the status is what tells.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        logError("Canvas: cannot allocate %d x %d pixels", width, height);
        cairo_surface_destroy(s);
        return;
    }
    surface_ = s;
    width_ = width;
    height_ = height;
    stride_ = cairo_image_surface_get_stride(s);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// Created on first use and then reused, so transforms and clips set on it last until the caller
// restores them.
cairo_t* Canvas::context() {
    if (!cr_ && surface_) cr_ = cairo_create(surface_);
    return cr_;
}

void Canvas::clear(const Color4F& color) {
    if (!surface_) return;
    const float a = std::clamp(color.a, 0.f, 1.f);
    // Premultiplies and rounds to nearest: red 1 at alpha 0.5 gives 127.5 + 0.5 = 128, equal to
    // the stored alpha, which no channel may exceed.
    auto channel = [a](float c) { return static_cast<uint8_t>(std::clamp(c, 0.f, 1.f) * a * 255.f + 0.5f); };
    const uint32_t p = packArgb(channel(color.r), channel(color.g), channel(color.b),
                                static_cast<uint8_t>(a * 255.f + 0.5f));
    uint32_t* pixels = beginPixels();
    const int stride = strideInPixels();
    // Filled row by row because the stride can be wider than the row.
    for (int y = 0; y < height_; ++y) std::fill_n(pixels + static_cast<size_t>(y) * stride, width_, p);
    endPixels();
}

Color4B Canvas::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    cairo_surface_flush(surface_);
    // The stride is in bytes, so the row is found before the cast to 32-bit words.
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * stride_;
    return unpackArgb(reinterpret_cast<const uint32_t*>(row)[x]);
}

uint32_t* Canvas::beginPixels() {
    if (!surface_) return nullptr;
    cairo_surface_flush(surface_);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

void Canvas::endPixels() {
    if (surface_) cairo_surface_mark_dirty(surface_);
}

Image* Canvas::newImage() const {
    auto* image = new Image();
    if (!surface_) return image;
    cairo_surface_flush(surface_);
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
    const unsigned char* base = cairo_image_surface_get_data(surface_);
    // Output rows are packed without padding: at width 3, row 2 starts at byte 24 whatever the
    // stride.
    for (int y = 0; y < height_; ++y)
        argbToRgba(reinterpret_cast<const uint32_t*>(base + y * stride_),
                   &rgba[static_cast<size_t>(y) * width_ * 4], static_cast<size_t>(width_));
    image->initWithRawData(std::move(rgba), width_, height_);
    return image;
}

std::vector<unsigned char> Canvas::encodePng(bool withAlpha) const {
    std::vector<unsigned char> out;
    if (!surface_) return out;
    cairo_surface_flush(surface_);
    engine::encodeArgbPng(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_)), width_,
                          height_, stride_, withAlpha, out);
    return out;
}

}  // namespace engine
