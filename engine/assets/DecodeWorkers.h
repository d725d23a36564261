#pragma once

#include <cairo.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// One picture file's decode into a surface made for it on the main thread.
// Whoever claims it first runs it: a worker, ahead of time, or the thread
// that needs the pixels before a worker got to it. It holds only the file's
// bytes and the surface, never a texture or a node, so a worker never
// touches the scene graph.
class PictureDecode {
public:
    // `surface` is an ARGB32 image surface of width x height; the decode
    // takes the reference.
    PictureDecode(std::vector<unsigned char> png, int width, int height, cairo_surface_t* surface);
    ~PictureDecode();
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // Runs the decode unless someone claimed it already; false if so.
    bool runIfUnclaimed();
    // Runs it on this thread if no one claimed it, or waits for whoever did.
    void finish();
    // Keeps it from ever running, unless it has started (its texture is gone).
    void cancel();

    // After finish: the surface, filled unless `error` says otherwise (the
    // caller takes the reference), and why the decode failed (empty if not).
    cairo_surface_t* takeSurface();
    const std::string& error() const { return error_; }

    // A seam for tests that need a decode held half-way: `decoding` is called
    // on the thread that claimed a decode, before it reads the file, and
    // `waiting` on a thread that is about to wait for a decode another thread
    // runs. Each gets the picture's size, to tell a test's pictures apart.
    // Empty functions (the default) are not called.
    struct Hooks {
        std::function<void(int width, int height)> decoding;
        std::function<void(int width, int height)> waiting;
    };
    static void setHooks(Hooks hooks);

private:
    enum : int { kQueued, kRunning, kDone };
    void run();

    std::atomic<int> state_{kQueued};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<unsigned char> png_;
    int width_;
    int height_;
    cairo_surface_t* surface_;
    std::string error_;
};

// Threads that run picture decodes ahead of their first draw, first come
// first served. Jobs still queued when the workers end stay unclaimed, so
// their owners run them when they need the pixels; the destructor waits for
// the jobs that are running, so no worker outlives its pool.
class DecodeWorkers {
public:
    explicit DecodeWorkers(unsigned count);
    ~DecodeWorkers();
    DecodeWorkers(const DecodeWorkers&) = delete;
    DecodeWorkers& operator=(const DecodeWorkers&) = delete;

    void submit(std::shared_ptr<PictureDecode> job);
    unsigned count() const { return static_cast<unsigned>(threads_.size()); }

    // The process's workers, started on first use: one fewer than the cores
    // the calling thread may run on (the main thread keeps one to draw on),
    // and at least one, so that on a single core the decodes still run while
    // the main thread waits for its next frame. Null once static teardown has
    // ended them (a job submitted then runs when its owner needs it).
    static DecodeWorkers* shared();
    // The cores in the calling thread's CPU affinity mask: what it may use,
    // which can be far fewer than the machine has (a container, taskset).
    static unsigned usableCores();
    static unsigned countFor(unsigned cores) { return cores > 1 ? cores - 1 : 1; }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PictureDecode>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
