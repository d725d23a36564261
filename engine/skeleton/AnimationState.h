#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/skeleton/TrackEntry.h"

namespace engine::spine {

class Animation;
class Skeleton;
class SkeletonData;

// Plays animations on numbered tracks. Each track has the entry playing now
// and a queue of entries after it; tracks are applied in index order, so a
// higher track's keys win. There is no mixing: a switch to the next animation
// takes effect in the frame it happens.
//
// Queue timing (`addAnimation`), in the previous entry's track time:
// - delay > 0: the entry starts that many seconds after the previous starts;
// - delay <= 0: it starts when the previous entry's animation has run its
//   length; after a looping entry, at the end of the loop playing when the
//   entry was queued (a queued looping entry: its first loop). There is no
//   early start: a negative delay counts as 0.
// When a switch falls inside a frame, the rest of that frame's time goes to
// the new entry, so queued animations keep exact time.
// A non-looping entry that ends with nothing queued stays current and holds
// its last pose.
class AnimationState {
public:
    explicit AnimationState(const SkeletonData& data) : data_(&data) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    ~AnimationState();

    // Replaces what the track plays and drops its queue; the new entry starts
    // at time 0. Null for an unknown animation, with a log line naming it the
    // first time this skeleton asks for it (an idle loop may ask every step).
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* setAnimation(int trackIndex, const Animation& animation, bool loop);
    // Queues after the last entry of the track (see above). On an empty track
    // the entry becomes current at once, waiting `delay` seconds if positive.
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, const Animation& animation, bool loop, float delay);

    // The entry playing on the track, or null.
    TrackEntry* getCurrent(int trackIndex) const;
    // Stops the track and drops its queue; the skeleton keeps its pose.
    void clearTrack(int trackIndex);
    void clearTracks();
    size_t getTrackCount() const { return tracks_.size(); }

    // Advances every track by `delta` seconds (times the time scales) and
    // makes due queued entries current.
    void update(float delta);
    // Poses the skeleton from the current entries.
    void apply(Skeleton& skeleton) const;

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }

private:
    const Animation* find(const std::string& name) const;
    std::unique_ptr<TrackEntry>& track(int trackIndex);
    void retire(std::unique_ptr<TrackEntry> entry);

    const SkeletonData* data_;
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    // Entries taken off their tracks since the last update; freed then, so
    // that pointers handed out in the meantime stay usable.
    std::vector<std::unique_ptr<TrackEntry>> retired_;
    float timeScale_ = 1.f;
    // Names asked for that the data lacks, each logged once.
    mutable std::unordered_set<std::string> missing_;
};

}  // namespace engine::spine
