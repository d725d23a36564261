#include "engine/assets/Texture2D.h"

#include <algorithm>

#include "engine/assets/DecodeWorkers.h"
#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Pixels.h"
#include "engine/render/PngCodec.h"

namespace engine {

namespace {

// Textures created from files whose pixels are not taken yet: those loaded
// since decodePending last ran, those loaded before it that are still to
// start, and those whose decode has started, each in the order they were
// loaded (so that log lines keep that order). Touched only on the main
// thread; workers see just the decode jobs handed to them. Never destroyed:
// cached textures die in static teardown and take themselves out of them.
std::vector<Texture2D*>& justLoaded() {
    static auto* textures = new std::vector<Texture2D*>;
    return *textures;
}

std::vector<Texture2D*>& notStarted() {
    static auto* textures = new std::vector<Texture2D*>;
    return *textures;
}

std::vector<Texture2D*>& started() {
    static auto* textures = new std::vector<Texture2D*>;
    return *textures;
}

void forget(Texture2D* t) {
    for (auto* list : {&justLoaded(), &notStarted(), &started()})
        if (auto it = std::find(list->begin(), list->end(), t); it != list->end()) list->erase(it);
}

}  // namespace

Texture2D::~Texture2D() {
    dropPendingDecode();
    if (surface_) cairo_surface_destroy(surface_);
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || image->isEmpty()) {
        logError("Texture2D: cannot make a texture of an empty image");
        return false;
    }
    return initWithData(image->getData(), image->getWidth(), image->getHeight());
}

bool Texture2D::initWithData(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        logError("Texture2D: cannot allocate %d x %d pixels", width, height);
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
    dropPendingDecode();
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = s;
    width_ = width;
    height_ = height;
    return true;
}

bool Texture2D::initWithPngData(std::vector<unsigned char> png, const std::string& name, std::string& error) {
    int width = 0, height = 0;
    if (!readPngSize(png.data(), png.size(), width, height, error)) return false;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    width_ = width;
    height_ = height;
    dropPendingDecode();
    png_ = std::move(png);
    name_ = name;
    justLoaded().push_back(this);
    return true;
}

cairo_surface_t* Texture2D::newSurfaceForDecode() const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        logError("Texture2D: cannot allocate %d x %d pixels for \"%s\"", width_, height_, name_.c_str());
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    return s;
}

void Texture2D::finishDecode(cairo_surface_t* decoded, const std::string& error) {
    if (decoded && error.empty()) {
        cairo_surface_mark_dirty(decoded);
        surface_ = decoded;
    } else {
        if (decoded) cairo_surface_destroy(decoded);
        // Said as the loader says a damaged picture; the texture keeps its
        // size and draws nothing.
        if (!error.empty()) logError("Image: cannot load \"%s\": %s", name_.c_str(), error.c_str());
    }
}

void Texture2D::startDecode(bool onWorkers) {
    // The surface is made here, on the main thread; a worker only fills it.
    cairo_surface_t* s = newSurfaceForDecode();
    if (!s) {
        std::vector<unsigned char>().swap(png_);
        return;
    }
    decode_ = std::make_shared<PictureDecode>(std::move(png_), width_, height_, s);
    png_.clear();
    started().push_back(this);
    if (!onWorkers) return;
    if (DecodeWorkers* workers = DecodeWorkers::shared()) workers->submit(decode_);
}

void Texture2D::takeDecodedPixels() {
    if (!png_.empty()) {
        // Needed before anyone started it: decoded here, now.
        forget(this);
        startDecode(false);
    }
    if (!decode_) return;
    std::shared_ptr<PictureDecode> decode = std::move(decode_);
    forget(this);
    decode->finish();
    finishDecode(decode->takeSurface(), decode->error());
}

void Texture2D::decodePending() {
    std::vector<Texture2D*> batch;
    batch.swap(notStarted());
    notStarted().swap(justLoaded());
    for (Texture2D* t : batch) t->startDecode(true);
}

void Texture2D::finishPendingDecodes() {
    // Each call starts the batch loaded before the previous one: two start
    // everything loaded so far.
    decodePending();
    decodePending();
    const std::vector<Texture2D*> batch = started();
    for (Texture2D* t : batch) t->takeDecodedPixels();
}

bool Texture2D::initWithSurface(cairo_surface_t* surface) {
    if (!surface || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return false;
    // Referenced before the old surface is released, so passing the surface the texture already
    // holds does not destroy it.
    cairo_surface_reference(surface);
    dropPendingDecode();
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = surface;
    width_ = cairo_image_surface_get_width(surface);
    height_ = cairo_image_surface_get_height(surface);
    return true;
}

void Texture2D::dropPendingDecode() {
    if (!isDecodePending()) return;
    std::vector<unsigned char>().swap(png_);
    if (decode_) decode_->cancel();
    decode_.reset();
    forget(this);
}

Color4B Texture2D::getPixel(int x, int y) const {
    cairo_surface_t* surface = getSurface();
    if (!surface || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Completes cairo's outstanding drawing, so the direct read below sees current pixels.
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return unpackArgb(reinterpret_cast<const uint32_t*>(row)[x]);
}

void Texture2D::contentChanged() {
    if (cairo_surface_t* surface = getSurface()) cairo_surface_mark_dirty(surface);
}

}  // namespace engine
