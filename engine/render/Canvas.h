#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// A premultiplied ARGB32 pixel buffer that a tree is drawn into. Canvas
// points map 1:1 onto pixels with y up: the point (0, 0) is the bottom-left
// corner, while rows are stored top first, as pictures are.
class Canvas {
public:
    Canvas(int width, int height);  // transparent
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool valid() const { return surface_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Fills every pixel; the colour is straight (not premultiplied), 0..1.
    void clear(const Color4F& color);
    // Premultiplied; y counts rows from the top.
    Color4B pixel(int x, int y) const;

    Image* newImage() const;  // the caller releases it
    std::vector<unsigned char> encodePng(bool withAlpha) const;

    // --- for the renderer ---
    cairo_surface_t* surface() const { return surface_; }
    cairo_t* context();
    // Direct access for the per-pixel blends; call `endPixels` afterwards.
    uint32_t* beginPixels();
    void endPixels();
    int strideInPixels() const { return stride_ / 4; }

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

}  // namespace engine
