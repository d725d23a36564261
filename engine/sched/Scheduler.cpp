/*
 * Runs one tick at a time: the action hook, then node updates, then timers. Timers and updates
 * share the pause flags in paused_, one per target. Cancelling marks an entry dead, and sweep()
 * erases dead entries only outside a tick, so callbacks can schedule and cancel while update()
 * walks its snapshots. Entries made during a tick are marked fresh and skipped until update()
 * clears the marks at its end.
 */
#include "engine/sched/Scheduler.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// Skips dead timers, so a callback on its last firing can schedule the same key again and get a
// new timer.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    for (const auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // A pending callback keeps its pending time and only takes the new interval.
    if (Timer* pending = findTimer(key, target)) {
        // Elapsed time is kept. A timer 0.4 s into a 1 s interval, rescheduled with 0.2 s, still
        // fires 0.6 s from now and every 0.2 s after that.
        if (!pending->useDelay) {
            // The firing under way stays due when the old interval said.
            pending->delay = pending->interval;
            pending->useDelay = true;
        }
        pending->interval = std::max(0.f, interval);
        return;
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->callback = callback;
    t->interval = std::max(0.f, interval);
    t->delay = std::max(0.f, delay);
    t->repeat = repeat;
    // Without a positive delay the first firing waits one interval, so an interval of 0 fires on
    // the first tick that looks at the timer.
    t->useDelay = delay > 0.f;
    t->fresh = ticking_;
    timers_.push_back(std::move(t));
    // The argument only seeds the flag of a target not yet known here; an earlier pauseTarget() or
    // resumeTarget() wins over it.
    if (paused_.find(target) == paused_.end()) paused_[target] = paused;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->dead = true;
    sweep();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : timers_)
        if (t->target == target) t->dead = true;
    for (auto& u : updates_)
        if (u->node == target) u->dead = true;
    // Forgets the pause state too, so the next schedule for this target seeds it afresh.
    paused_.erase(target);
    sweep();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->dead = true;
    for (auto& u : updates_) u->dead = true;
    sweep();
}

void Scheduler::scheduleUpdate(Node* node, int priority, bool paused) {
    // A node has one live entry at most; a second registration is ignored and the first priority
    // stays.
    for (auto& u : updates_)
        if (!u->dead && u->node == node) return;
    auto u = std::make_shared<UpdateEntry>();
    u->node = node;
    u->priority = priority;
    u->order = updateOrder_++;
    u->fresh = ticking_;
    // Keep the list ordered: by priority, then registration.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), u, [](const auto& a, const auto& b) {
        return a->priority < b->priority || (a->priority == b->priority && a->order < b->order);
    });
    updates_.insert(pos, std::move(u));
    if (paused_.find(node) == paused_.end()) paused_[node] = paused;
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (auto& u : updates_)
        if (u->node == node) u->dead = true;
    sweep();
}

void Scheduler::pauseTarget(void* target) { paused_[target] = true; }
void Scheduler::resumeTarget(void* target) { paused_[target] = false; }

bool Scheduler::isTargetPaused(void* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](auto& t) { return !t->dead; }));
}

void Scheduler::sweep() {
    if (ticking_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->dead; }), timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](auto& u) { return u->dead; }),
                   updates_.end());
}

void Scheduler::update(float dt) {
    // From here until the flag is cleared, sweep() does nothing and new entries start out fresh.
    ticking_ = true;
    if (actionHook_) actionHook_(dt);

    // Per-frame updates: a snapshot, so entries added now wait a frame.
    auto updates = updates_;
    for (auto& u : updates) {
        if (u->dead || u->fresh || isTargetPaused(u->node)) continue;
        u->node->update(dt);
    }

    // Copied after the updates ran, so it can hold timers that actions or updates just made; the
    // fresh mark holds those back. The shared pointers keep each timer alive through the loop.
    auto timers = timers_;
    for (auto& t : timers) {
        if (t->dead || t->fresh || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        const double due = t->useDelay ? t->delay : t->interval;
        if (t->elapsed + TIME_EPSILON < due) continue;
        // Carries the overrun into the next period, so late frames do not add up to drift. A timer
        // fires at most once per tick.
        t->elapsed -= due;
        // A firing let through by the tolerance leaves a tiny negative rest.
        if (t->elapsed < 0.0) t->elapsed = 0.0;
        t->useDelay = false;
        // Tested before fired goes up: with repeat 2 the firings see 0, 1 and 2, and the third is
        // the last.
        const bool last = t->repeat != REPEAT_FOREVER && t->fired >= t->repeat;
        ++t->fired;
        if (last) t->dead = true;
        // Keep the callback alive while it runs: it may unschedule itself.
        Callback cb = t->callback;
        cb(dt);
    }

    for (auto& t : timers_) t->fresh = false;
    for (auto& u : updates_) u->fresh = false;
    ticking_ = false;
    sweep();
}

}  // namespace engine
