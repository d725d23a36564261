/*
 * Maps an entry's running track time onto its animation, for looping and held playback.
 */
#include "engine/skeleton/TrackEntry.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Animation.h"

namespace engine::spine {

float TrackEntry::getAnimationTime() const {
    double duration = animation_->getDuration();
    double t = std::max(trackTime_, 0.0);
    // Avoids an fmod by zero, which would give NaN. With a duration of 2, track time 5 gives 1
    // when looping and 2 when not.
    if (duration <= 0.0) return 0.f;
    return static_cast<float>(loop_ ? std::fmod(t, duration) : std::min(t, duration));
}

bool TrackEntry::isComplete() const { return trackTime_ >= animation_->getDuration(); }

}  // namespace engine::spine
