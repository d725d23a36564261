/*
 * Runs a clock and a linked queue of entries for each track. Adding an entry fixes its start as a
 * delay measured on the previous entry's clock; update moves the clocks and hands the track over
 * once that delay is reached, and apply then poses the skeleton from whatever is current. So
 * update comes before apply in a frame. Entries taken off a track are parked until the next
 * update.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

namespace {

// Track times are compared with this tolerance, so that a start due after a
// whole number of 1/60 s frames happens on that frame and not one later.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

AnimationState::~AnimationState() = default;

const Animation* AnimationState::find(const std::string& name) const {
    // The name goes into missing_ only when the lookup fails, and insert reports true only the
    // first time.
    const Animation* a = data_->findAnimation(name);
    if (!a && missing_.insert(name).second)
        logWarning("AnimationState: animation not found: \"%s\"", name.c_str());
    return a;
}

// The index must not be negative; callers check that first. The reference lasts until tracks_ next
// grows.
std::unique_ptr<TrackEntry>& AnimationState::track(int trackIndex) {
    if (static_cast<size_t>(trackIndex) >= tracks_.size()) tracks_.resize(trackIndex + 1);
    return tracks_[trackIndex];
}

void AnimationState::retire(std::unique_ptr<TrackEntry> entry) {
    if (entry) retired_.push_back(std::move(entry));
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const Animation* a = find(name);
    return a && trackIndex >= 0 ? setAnimation(trackIndex, *a, loop) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation& animation, bool loop) {
    if (trackIndex < 0) return nullptr;
    auto& slot = track(trackIndex);
    retire(std::move(slot));  // its queue goes with it
    slot = std::make_unique<TrackEntry>(animation, trackIndex, loop);
    return slot.get();
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const Animation* a = find(name);
    return a && trackIndex >= 0 ? addAnimation(trackIndex, *a, loop, delay) : nullptr;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation& animation, bool loop, float delay) {
    if (trackIndex < 0) return nullptr;
    auto entry = std::make_unique<TrackEntry>(animation, trackIndex, loop);
    TrackEntry* added = entry.get();
    auto& slot = track(trackIndex);
    if (!slot) {
        // A negative clock is the wait: update counts it up towards 0 and apply skips the entry
        // meanwhile.
        entry->trackTime_ = delay > 0.f ? -static_cast<double>(delay) : 0.0;
        slot = std::move(entry);
        return added;
    }
    TrackEntry* last = slot.get();
    while (last->next_) last = last->next_.get();
    if (delay > 0.f) {
        entry->delay_ = delay;
    } else {
        // With a loop of 2 s whose clock reads 5, floor(2.5) + 1 = 3 loops, so the delay is 6. The
        // tolerance counts a clock a hair short of 4 as two finished loops, giving 6 and not a
        // switch at once. A zero length is handled first, as it would be divided by.
        double length = last->animation_->getDuration();
        if (length <= 0.0)
            entry->delay_ = 0.0;
        else if (last->loop_)
            entry->delay_ =
                length * (std::floor(std::max(last->trackTime_, 0.0) / length + kTimeEpsilon) + 1.0);
        else
            entry->delay_ = length;
    }
    last->next_ = std::move(entry);
    return added;
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return nullptr;
    return tracks_[trackIndex].get();
}

void AnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return;
    retire(std::move(tracks_[trackIndex]));
}

void AnimationState::clearTracks() {
    for (auto& t : tracks_) retire(std::move(t));
}

void AnimationState::update(float delta) {
    retired_.clear();
    const double seconds = static_cast<double>(delta) * timeScale_;
    for (auto& slot : tracks_) {
        if (!slot) continue;
        double advance = seconds * slot->timeScale_;
        slot->trackTime_ += advance;
        // A loop, since one long frame can pass several short entries.
        while (slot->next_ && slot->trackTime_ >= slot->next_->delay_ - kTimeEpsilon) {
            // Real seconds since the switch fell due, at most this frame's.
            double late = slot->trackTime_ - slot->next_->delay_;
            // Track time back to seconds: 0.02 over at entry scale 2 is 0.01 s late.
            if (slot->timeScale_ > 0.f) late /= slot->timeScale_;
            late = std::clamp(late, 0.0, std::max(seconds, 0.0));
            // Taken out before its owner is retired, or the rest of the queue would go with it.
            std::unique_ptr<TrackEntry> next = std::move(slot->next_);
            retire(std::move(slot));
            slot = std::move(next);
            slot->trackTime_ = late * slot->timeScale_;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const auto& entry : tracks_) {
        if (!entry || entry->trackTime_ < 0.0) continue;
        entry->animation_->apply(skeleton, static_cast<float>(entry->trackTime_), entry->loop_);
    }
}

}  // namespace engine::spine
