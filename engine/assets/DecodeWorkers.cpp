/*
 * Decodes PNG files into cairo surfaces on a pool of threads, while the thread that needs the
 * pixels can step in. Each job has an atomic state, and one compare-and-swap from queued to
 * running decides who decodes it, so a worker and the owner never both do. The pool's queue only
 * hands jobs out; the end of a decode is signalled through the job's own mutex and condition
 * variable.
 */
#include "engine/assets/DecodeWorkers.h"

#include <sched.h>

#include "engine/render/PngCodec.h"

namespace engine {

namespace {

// The test hooks; `hooksSet` keeps the lock off every decode when there are none.
std::atomic<bool> hooksSet{false};
std::mutex hooksMutex;
PictureDecode::Hooks hooks;

// Copies the hook under the lock but calls it after the release, so a hook can block, or call
// setHooks, without holding up other threads.
void callHook(std::function<void(int, int)> PictureDecode::Hooks::*which, int width, int height) {
    if (!hooksSet.load(std::memory_order_acquire)) return;
    std::function<void(int, int)> hook;
    {
        std::lock_guard<std::mutex> lock(hooksMutex);
        hook = hooks.*which;
    }
    if (hook) hook(width, height);
}

}  // namespace

void PictureDecode::setHooks(Hooks newHooks) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    hooks = std::move(newHooks);
    hooksSet.store(hooks.decoding || hooks.waiting, std::memory_order_release);
}

PictureDecode::PictureDecode(std::vector<unsigned char> png, int width, int height, cairo_surface_t* surface)
    : png_(std::move(png)), width_(width), height_(height), surface_(surface) {}

PictureDecode::~PictureDecode() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool PictureDecode::runIfUnclaimed() {
    int queued = kQueued;
    if (!state_.compare_exchange_strong(queued, kRunning, std::memory_order_acq_rel)) return false;
    run();
    return true;
}

void PictureDecode::finish() {
    if (runIfUnclaimed()) return;
    callHook(&Hooks::waiting, width_, height_);
    std::unique_lock<std::mutex> lock(mutex_);
    // The claim failed, so the state is running or done. A cancelled decode also counts as done
    // and returns at once.
    done_.wait(lock, [this] { return state_.load(std::memory_order_acquire) == kDone; });
}

void PictureDecode::cancel() {
    int queued = kQueued;
    // Goes from queued straight to done. Nobody needs waking, since a thread waits only for a
    // decode that was already claimed.
    state_.compare_exchange_strong(queued, kDone, std::memory_order_acq_rel);
}

void PictureDecode::run() {
    callHook(&Hooks::decoding, width_, height_);
    // A failure without a message gets a general one, because an empty error() means success.
    if (!decodePngToArgb(png_.data(), png_.size(), width_, height_,
                         reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_)),
                         cairo_image_surface_get_stride(surface_), error_) &&
        error_.empty())
        error_ = "cannot decode";
    // The swap frees the file's bytes now; clear() would keep the capacity while the job lives.
    std::vector<unsigned char>().swap(png_);
    {
        // Under the lock, so that a waiter cannot miss the wake-up between
        // its check and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        state_.store(kDone, std::memory_order_release);
    }
    done_.notify_all();
}

cairo_surface_t* PictureDecode::takeSurface() {
    cairo_surface_t* s = surface_;
    // Keeps the destructor from dropping a reference the caller now owns.
    surface_ = nullptr;
    return s;
}

DecodeWorkers::DecodeWorkers(unsigned count) {
    threads_.reserve(count);
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

DecodeWorkers::~DecodeWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void DecodeWorkers::submit(std::shared_ptr<PictureDecode> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DecodeWorkers::work() {
    for (;;) {
        std::shared_ptr<PictureDecode> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs outside the queue lock, so other workers can fetch jobs meanwhile. A job already
        // claimed or cancelled is passed over.
        job->runIfUnclaimed();
    }
}

namespace {

// Set once the shared workers have ended, in static teardown; constant
// initialised, so it can be read at any point of it.
std::atomic<bool> sharedWorkersGone{false};

struct SharedWorkers {
    DecodeWorkers workers{DecodeWorkers::countFor(DecodeWorkers::usableCores())};
    // This body runs before the member is destroyed, so the flag is already set while the threads
    // are joined.
    ~SharedWorkers() { sharedWorkersGone.store(true); }
};

}  // namespace

DecodeWorkers* DecodeWorkers::shared() {
    // Must be tested first: after teardown the static below is a destroyed object.
    if (sharedWorkersGone.load()) return nullptr;
    static SharedWorkers shared;
    return &shared.workers;
}

unsigned DecodeWorkers::usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        // A mask wider than cpu_set_t (over 1024 cores): anything will do.
        const unsigned n = std::thread::hardware_concurrency();
        return n > 0 ? n : 1;
    }
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<unsigned>(n) : 1;
}

}  // namespace engine
