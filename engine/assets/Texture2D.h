#pragma once

#include <cairo.h>

#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// A picture ready for drawing: premultiplied pixels in a cairo ARGB32
// surface, rows top first. Textures are shared (the cache, sprites, frame
// animations) and live as long as anyone holds a reference.
class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    bool initWithImage(const Image* image);
    // width x height premultiplied RGBA pixels.
    bool initWithData(const uint8_t* rgba, int width, int height);
    // Shares the pixels of a canvas (render textures): what is drawn there
    // shows in the texture at once. Takes a reference on the surface.
    bool initWithSurface(cairo_surface_t* surface);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    bool hasPremultipliedAlpha() const { return true; }
    // Premultiplied; y counts rows from the top. Transparent outside.
    Color4B getPixel(int x, int y) const;

    // Sampling between texels: bilinear (the default) or nearest.
    void setAntiAliasTexParameters() { antialias_ = true; }
    void setAliasTexParameters() { antialias_ = false; }
    bool isAntiAlias() const { return antialias_; }

    // --- for the renderer ---
    cairo_surface_t* getSurface() const { return surface_; }
    // The pixels were changed in place, outside cairo.
    void contentChanged();

private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool antialias_ = true;
};

}  // namespace engine
