#include "engine/assets/Texture2D.h"

#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Pixels.h"

namespace engine {

namespace {
constexpr size_t kMaxTints = 4;
}

Texture2D::~Texture2D() {
    dropTints();
    if (surface_) cairo_surface_destroy(surface_);
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->isEmpty()) {
        log("Texture2D: cannot make a texture of an empty image");
        return false;
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight());
}

bool Texture2D::initWithData(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        log("Texture2D: cannot allocate %d x %d pixels", width, height);
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* base = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        rgbaToArgb(rgba + static_cast<size_t>(y) * width * 4, reinterpret_cast<uint32_t*>(base + y * stride),
                   static_cast<size_t>(width));
    cairo_surface_mark_dirty(s);
    dropTints();
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = s;
    width_ = width;
    height_ = height;
    return true;
}

bool Texture2D::initWithSurface(cairo_surface_t* surface) {
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    cairo_surface_reference(surface);
    dropTints();
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = surface;
    width_ = cairo_image_surface_get_width(surface);
    height_ = cairo_image_surface_get_height(surface);
    return true;
}

Color4B Texture2D::getPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return unpackArgb(reinterpret_cast<const uint32_t*>(row)[x]);
}

cairo_surface_t* Texture2D::tintedSurface(const Color3B& tint) const {
    if (!surface_ || tint == Color3B::WHITE) return surface_;
    for (size_t i = 0; i < tints_.size(); ++i) {
        if (tints_[i].tint != tint) continue;
        if (i != 0) std::swap(tints_[0], tints_[i]);
        return tints_[0].surface;
    }
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return surface_;
    }
    cairo_surface_flush(surface_);
    cairo_surface_flush(copy);
    const unsigned char* src = cairo_image_surface_get_data(surface_);
    unsigned char* dst = cairo_image_surface_get_data(copy);
    const int srcStride = cairo_image_surface_get_stride(surface_);
    const int dstStride = cairo_image_surface_get_stride(copy);
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src + y * srcStride);
        auto* out = reinterpret_cast<uint32_t*>(dst + y * dstStride);
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = in[x];
            out[x] = (p & 0xff000000u) | (uint32_t{mulDiv255((p >> 16) & 0xff, tint.r)} << 16) |
                     (uint32_t{mulDiv255((p >> 8) & 0xff, tint.g)} << 8) | mulDiv255(p & 0xff, tint.b);
        }
    }
    cairo_surface_mark_dirty(copy);
    if (tints_.size() == kMaxTints) {
        cairo_surface_destroy(tints_.back().surface);
        tints_.pop_back();
    }
    tints_.insert(tints_.begin(), Tinted{tint, copy});
    return copy;
}

void Texture2D::contentChanged() {
    if (surface_) cairo_surface_mark_dirty(surface_);
    dropTints();
}

void Texture2D::dropTints() const {
    for (auto& t : tints_) cairo_surface_destroy(t.surface);
    tints_.clear();
}

}  // namespace engine
