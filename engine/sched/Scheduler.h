#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <cstddef>
#include <vector>

namespace engine {

class Node;

// Per-target timers and per-frame updates.
//
// Rules the game relies on:
// - a callback scheduled again while it is still pending keeps its pending
//   time and only takes the new interval (same target, same key);
// - timers due in the same frame fire in the order they were scheduled;
// - a timer created during a tick is first looked at on the next tick, so a
//   delay of 0 fires on the next frame;
// - elapsed time is compared with a small tolerance, so a 0.5 s delay at
//   60 fps fires on the 30th frame;
// - timers and updates of a paused target wait (a node that is not running
//   is paused).
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;
    static constexpr double TIME_EPSILON = 1e-6;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `repeat` is the number of extra firings after the first (0 = once).
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    // Calls node->update(dt) every frame; lower priorities first, then order
    // of registration.
    void scheduleUpdate(Node* node, int priority, bool paused);
    void unscheduleUpdate(Node* node);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Actions run first in every tick.
    void setActionHook(std::function<void(float)> hook) { actionHook_ = std::move(hook); }

    void update(float dt);

    size_t timerCount() const;

private:
    struct Timer {
        void* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        unsigned repeat = 0;
        unsigned fired = 0;
        bool useDelay = false;
        bool dead = false;
        bool fresh = true;  // created during the current tick
    };
    struct UpdateEntry {
        Node* node = nullptr;
        int priority = 0;
        unsigned long long order = 0;
        bool dead = false;
        bool fresh = true;
    };

    Timer* findTimer(const std::string& key, const void* target) const;
    void sweep();

    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<UpdateEntry>> updates_;
    std::unordered_map<const void*, bool> paused_;
    std::function<void(float)> actionHook_;
    unsigned long long updateOrder_ = 0;
    bool ticking_ = false;
};

}  // namespace engine
