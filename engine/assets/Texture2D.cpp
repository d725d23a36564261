/*
 * Fills a texture's cairo surface either at once, from RGBA pixels or a caller's surface, or
 * later, from PNG bytes kept until someone needs the pixels. A non-empty png_ marks a waiting
 * texture, which also stands in a shared list. decodePending empties that list with worker
 * threads, while getSurface decodes a single texture through decodeNow. Both routes end in
 * finishDecode, which stores the surface or logs the failure and clears the waiting state. New
 * pixels given to a waiting texture cancel its decode first.
 */
#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Pixels.h"
#include "engine/render/PngCodec.h"

namespace engine {

namespace {

// Textures created from files whose pixels are not decoded yet, in the order
// they were loaded (so that log lines keep that order). Touched only on the
// main thread; workers see just the buffers handed to them. Never destroyed:
// cached textures die in static teardown and take themselves out of it.
std::vector<Texture2D*>& pendingDecodes() {
    static auto* pending = new std::vector<Texture2D*>;
    return *pending;
}

// Does nothing when the texture is not listed, which is the case when decodePending has already
// swapped the list out.
void forget(Texture2D* t) {
    auto& pending = pendingDecodes();
    if (auto it = std::find(pending.begin(), pending.end(), t); it != pending.end()) pending.erase(it);
}

}  // namespace

Texture2D::~Texture2D() {
    // A waiting texture must leave the list, or decodePending would later use a dangling pointer.
    if (!png_.empty()) forget(this);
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
    // Cairo needs a flush before its pixels are written directly and a mark_dirty afterwards, so
    // that it drops anything it cached.
    cairo_surface_flush(s);
    unsigned char* base = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        rgbaToArgb(rgba + static_cast<size_t>(y) * width * 4, reinterpret_cast<uint32_t*>(base + y * stride),
                   static_cast<size_t>(width));
    cairo_surface_mark_dirty(s);
    // The old state goes only after the new surface is complete, so a failed allocation leaves the
    // texture unchanged. Without this call getSurface would still decode the old file and replace
    // these pixels.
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
    // finishDecode overwrites surface_ without releasing it, so a texture that starts waiting must
    // hold no surface.
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    width_ = width;
    height_ = height;
    png_ = std::move(png);
    name_ = name;
    pendingDecodes().push_back(this);
    return true;
}

cairo_surface_t* Texture2D::newSurfaceForDecode() const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        log("Texture2D: cannot allocate %d x %d pixels for \"%s\"", width_, height_, name_.c_str());
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    return s;
}

// Takes ownership of the surface. It is kept only when the error is empty; otherwise it is
// destroyed and surface_ stays null.
void Texture2D::finishDecode(cairo_surface_t* decoded, const std::string& error) {
    if (decoded && error.empty()) {
        cairo_surface_mark_dirty(decoded);
        surface_ = decoded;
    } else {
        if (decoded) cairo_surface_destroy(decoded);
        // Said as the loader says a damaged picture; the texture keeps its
        // size and draws nothing.
        if (!error.empty()) log("Image: cannot load \"%s\": %s", name_.c_str(), error.c_str());
    }
    // Swapping with an empty vector frees the file's memory, which clear() need not do. It also
    // ends the waiting state after a failure, so a damaged picture is not decoded again on each
    // getSurface call.
    std::vector<unsigned char>().swap(png_);
    forget(this);
}

namespace {

bool decodeInto(const std::vector<unsigned char>& png, int width, int height, cairo_surface_t* s,
                std::string& error) {
    return decodePngToArgb(png.data(), png.size(), width, height,
                           reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)),
                           cairo_image_surface_get_stride(s), error);
}

}  // namespace

void Texture2D::decodeNow() {
    if (png_.empty()) return;
    cairo_surface_t* s = newSurfaceForDecode();
    std::string error;
    if (s && !decodeInto(png_, width_, height_, s, error) && error.empty()) error = "cannot decode";
    // With no surface the error is passed empty, because newSurfaceForDecode has already logged
    // the failure.
    finishDecode(s, s ? error : std::string());
}

void Texture2D::decodePending() {
    std::vector<Texture2D*> pending;
    // Taking the whole list first leaves the shared one empty, so the forget calls in finishDecode
    // cannot disturb this pass.
    pending.swap(pendingDecodes());
    if (pending.empty()) return;
    struct Job {
        Texture2D* texture;
        cairo_surface_t* surface;
        std::string error;
    };
    std::vector<Job> jobs;
    jobs.reserve(pending.size());
    // Surfaces are made here, on the main thread; the workers only fill them.
    for (Texture2D* t : pending) jobs.push_back({t, t->newSurfaceForDecode(), {}});
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to one thread, so no two threads touch the same job or
        // surface and no lock is needed.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Job& job = jobs[i];
            if (!job.surface) continue;
            Texture2D* t = job.texture;
            if (!decodeInto(t->png_, t->width_, t->height_, job.surface, job.error) && job.error.empty())
                job.error = "cannot decode";
        }
    };
    // The calling thread works too, hence the minus one: 10 jobs on 8 cores start 7 threads, and a
    // single job starts none. The early return above keeps jobs.size() from being 0, which would
    // make the subtraction wrap.
    const size_t workers =
        std::min<size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t i = 0; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    // Runs after all joins, so textures change and errors are logged on the calling thread, in
    // load order.
    for (Job& job : jobs) job.texture->finishDecode(job.surface, job.error);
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
    if (png_.empty()) return;
    std::vector<unsigned char>().swap(png_);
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
