#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;
class PictureDecode;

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
    // A picture file's bytes (`name` for log lines): the size is read from
    // the header now, the pixels are decoded when first needed. False, with
    // nothing kept, when the header is not a readable PNG's.
    bool initWithPngData(std::vector<unsigned char> png, const std::string& name, std::string& error);

    // Starts decoding, on the worker threads, every texture loaded before the
    // previous call, and returns at once. Drawing a frame and visiting into a
    // render texture call it first: the pictures a scene loaded as it was
    // built start decoding as the next frame is drawn, so that on a single
    // core the workers do not slow the frame that built the scene, and they
    // are done while the scene is still hidden (the first half of a fade).
    // Each texture waits for its own pixels only where they are first needed
    // (see getSurface); one needed before its decode started (a picture drawn
    // in the frame that loaded it) decodes there and then.
    static void decodePending();
    // Starts what is pending and takes the pixels of every texture still
    // waiting for them, in the order they were loaded (benchmarks, before
    // they measure; the fuzzer).
    static void finishPendingDecodes();
    // Whether the pixels are still to be taken from the file.
    bool isDecodePending() const { return !png_.empty() || decode_ != nullptr; }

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
    // Null when there are no pixels (a picture that failed to decode). The
    // first call waits for the texture's decode (or runs it, when no worker
    // has started it); a damaged picture is logged then, once, so what is
    // logged and when never depends on the workers' timing.
    cairo_surface_t* getSurface() const {
        if (isDecodePending()) const_cast<Texture2D*>(this)->takeDecodedPixels();
        return surface_;
    }
    // The pixels were changed in place, outside cairo.
    void contentChanged();

private:
    // Hands the file and a surface to a decode job, queued for the workers
    // unless the pixels are wanted at once.
    void startDecode(bool onWorkers);
    void takeDecodedPixels();
    void dropPendingDecode();
    // A surface of the texture's size for the decode to fill; null (logged)
    // when it cannot be had.
    cairo_surface_t* newSurfaceForDecode() const;
    // Takes the decode's result: the filled surface, or none on failure.
    void finishDecode(cairo_surface_t* decoded, const std::string& error);

    cairo_surface_t* surface_ = nullptr;
    std::vector<unsigned char> png_;         // the file, until its decode starts
    std::shared_ptr<PictureDecode> decode_;  // from then until its pixels are taken
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    bool antialias_ = true;
};

}  // namespace engine
