#include "engine/assets/Texture2D.h"

#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Pixels.h"

namespace engine {

Texture2D::~Texture2D() {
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
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = s;
    width_ = width;
    height_ = height;
    return true;
}

bool Texture2D::initWithSurface(cairo_surface_t* surface) {
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    cairo_surface_reference(surface);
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

void Texture2D::contentChanged() {
    if (surface_) cairo_surface_mark_dirty(surface_);
}

}  // namespace engine
