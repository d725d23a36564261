/*
 * Keeps an interval's clock: step() adds to the elapsed time, and advanceTo() turns it into the
 * fraction given to update().
 */
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float d) {
    duration_ = d < 0.f ? 0.f : d;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_);
}

void ActionInterval::advanceTo(double elapsed) {
    elapsed_ = elapsed;
    // A zero duration finishes here, before the division below.
    if (duration_ <= 0.f || elapsed + TIME_EPSILON >= duration_) {
        update(1.f);
        done_ = true;
        return;
    }
    update(static_cast<float>(std::clamp(elapsed / duration_, 0.0, 1.0)));
}

}  // namespace engine
