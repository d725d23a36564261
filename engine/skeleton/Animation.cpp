/*
 * Samples an animation's timelines in stored order, so a later one can overwrite an earlier one.
 */
#include "engine/skeleton/Animation.h"

#include <cmath>

namespace engine::spine {

void Animation::apply(Skeleton& skeleton, float time, bool loop) const {
    // A 2 s loop at 5 s samples 1 s. A zero duration would make fmod return NaN.
    if (loop && duration_ > 0.f) time = std::fmod(time, duration_);
    for (const Timeline& t : timelines_) t.apply(skeleton, time);
}

}  // namespace engine::spine
