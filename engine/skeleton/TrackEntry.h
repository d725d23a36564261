#pragma once

#include <memory>

namespace engine::spine {

class Animation;

// One animation played on a track of an AnimationState: the one playing now,
// or one queued after it. Owned by the state; a pointer stays valid until the
// state's next update after the entry was replaced, ended or cleared.
class TrackEntry {
public:
    TrackEntry(const Animation& animation, int trackIndex, bool loop)
        : animation_(&animation), trackIndex_(trackIndex), loop_(loop) {}
    TrackEntry(const TrackEntry&) = delete;
    TrackEntry& operator=(const TrackEntry&) = delete;

    const Animation* getAnimation() const { return animation_; }
    int getTrackIndex() const { return trackIndex_; }
    bool getLoop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    // Seconds this entry has played (scaled by its time scale). Negative while
    // a delayed first entry of an empty track waits to start.
    float getTrackTime() const { return static_cast<float>(trackTime_); }
    void setTrackTime(float seconds) { trackTime_ = seconds; }
    // For a queued entry: the previous entry's track time at which it starts.
    float getDelay() const { return static_cast<float>(delay_); }
    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale; }
    // The entry queued after this one, or null.
    TrackEntry* getNext() const { return next_.get(); }

    // Where in the animation the entry is: wrapped into the duration when
    // looping, held at the end when not.
    float getAnimationTime() const;
    // A non-looping entry has reached its animation's end; a looping one has
    // finished at least one loop.
    bool isComplete() const;

private:
    friend class AnimationState;

    const Animation* animation_;
    int trackIndex_;
    bool loop_;
    double trackTime_ = 0.0;
    double delay_ = 0.0;
    float timeScale_ = 1.f;
    std::unique_ptr<TrackEntry> next_;
};

}  // namespace engine::spine
