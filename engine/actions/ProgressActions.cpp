/*
 * Moves a progress timer's percentage linearly from a start value, read when the action starts or
 * fixed at creation, to an end value; both actions share one update.
 */
#include "engine/actions/ProgressActions.h"

#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration);
    a->to_ = percent;
    a->autorelease();
    return a;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    timer_ = dynamic_cast<ProgressTimer*>(target);
    if (!timer_) {
        logWarning("ProgressTo: the target is not a progress timer; nothing moves");
        return;
    }
    from_ = timer_->getPercentage();
}

void ProgressTo::update(float t) {
    // At the end the target value is set directly, because from + (to - from) can miss it by float
    // rounding.
    if (timer_) timer_->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration);
    a->start_ = fromPercent;
    a->to_ = toPercent;
    a->autorelease();
    return a;
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Replaces the percentage the base class has just read from the timer, so it must follow that
    // call.
    from_ = start_;
}

}  // namespace engine
