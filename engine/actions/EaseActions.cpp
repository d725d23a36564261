/*
 * Reshapes the time of a wrapped interval action. The curves are plain functions of t that share
 * atEnd() for their end points, and each concrete ease passes its stored rate or period, if it has
 * one, to its curve. update() sends the incoming t through the virtual ease() and hands the result
 * to the inner action, which is started and stopped together with the wrapper.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

namespace engine {

namespace easing {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBackOvershoot = 1.70158;
// The end points are returned exactly whatever the float arithmetic gives.
bool atEnd(float t, float& out) {
    // Only an exact 0 or 1 counts as an end. For other values the result is false, and the callers
    // ignore out and use their formula.
    if (t <= 0.f) { out = t < 0.f ? t : 0.f; return t == 0.f; }
    if (t >= 1.f) { out = t > 1.f ? t : 1.f; return t == 1.f; }
    return false;
}
}  // namespace

float elasticIn(float t, float period) {
    float r;
    if (atEnd(t, r)) return r;
    double p = period, s = p / 4.0, x = t - 1.0;
    // The quarter-period shift s puts the sine at -1 when x is 0, so the negated product climbs to
    // 1 at t = 1 while the power grows from 2^-10.
    return static_cast<float>(-std::pow(2.0, 10.0 * x) * std::sin((x - s) * 2.0 * kPi / p));
}

float elasticOut(float t, float period) {
    float r;
    if (atEnd(t, r)) return r;
    double p = period, s = p / 4.0, x = t;
    // At t = 0 the sine is -1 and the sum is 0. The swing then dies down to 2^-10 of its size, not
    // to nothing, so the exact 1 has to come from atEnd().
    return static_cast<float>(std::pow(2.0, -10.0 * x) * std::sin((x - s) * 2.0 * kPi / p) + 1.0);
}

float elasticInOut(float t, float period) {
    float r;
    if (atEnd(t, r)) return r;
    // The period is a divisor below, so 0 is replaced by 0.45.
    double p = period == 0.f ? 0.3 * 1.5 : period;
    double s = p / 4.0, x = t * 2.0 - 1.0;
    // x runs from -1 to 1, and both halves give 0.5 at x = 0, so the curve has no jump in the
    // middle.
    if (x < 0.0) return static_cast<float>(-0.5 * std::pow(2.0, 10.0 * x) * std::sin((x - s) * 2.0 * kPi / p));
    return static_cast<float>(std::pow(2.0, -10.0 * x) * std::sin((x - s) * 2.0 * kPi / p) * 0.5 + 1.0);
}

float backIn(float t) {
    float r;
    if (atEnd(t, r)) return r;
    double o = kBackOvershoot, x = t;
    // Negative until x passes o / (o + 1), about 0.63: t = 0.5 gives about -0.088, so the wrapped
    // action first backs away from its goal.
    return static_cast<float>(x * x * ((o + 1.0) * x - o));
}

float backOut(float t) {
    float r;
    if (atEnd(t, r)) return r;
    double o = kBackOvershoot, x = t - 1.0;
    // Equals 1 - backIn(1 - t), so it overshoots instead: t = 0.5 gives about 1.088.
    return static_cast<float>(x * x * ((o + 1.0) * x + o) + 1.0);
}

float backInOut(float t) {
    float r;
    if (atEnd(t, r)) return r;
    double o = kBackOvershoot * 1.525, x = t * 2.0;
    if (x < 1.0) return static_cast<float>(x * x * ((o + 1.0) * x - o) / 2.0);
    x -= 2.0;
    return static_cast<float>(x * x * ((o + 1.0) * x + o) / 2.0 + 1.0);
}

float easeIn(float t, float rate) {
    float r;
    if (atEnd(t, r)) return r;
    return static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(rate)));
}

float easeOut(float t, float rate) {
    float r;
    if (atEnd(t, r)) return r;
    return static_cast<float>(std::pow(static_cast<double>(t), 1.0 / rate));
}

float easeInOut(float t, float rate) {
    float r;
    if (atEnd(t, r)) return r;
    double x = t * 2.0;
    // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the second half is the first one
    // turned about the midpoint.
    if (x < 1.0) return static_cast<float>(0.5 * std::pow(x, static_cast<double>(rate)));
    return static_cast<float>(1.0 - 0.5 * std::pow(2.0 - x, static_cast<double>(rate)));
}

}  // namespace easing

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

// Takes a reference that the destructor gives back. A null action leaves inner_ null, which the
// other methods check for.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

// Back and elastic curves leave the range 0 to 1, so the inner update() must accept values below 0
// and above 1.
void ActionEase::update(float t) {
    if (inner_) inner_->update(ease(t));
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}


// Relies on the caller's parameter being named action. The extra argument runs after
// initWithAction() and can set fields through e. A null action still yields an object, one whose
// updates do nothing.
#define ENGINE_EASE_CREATE(Class, ...)                           \
    do {                                                         \
        auto* e = new Class();                                   \
        e->autorelease();                                        \
        e->initWithAction(action);                               \
        __VA_ARGS__;                                             \
        return e;                                                \
    } while (0)

EaseIn* EaseIn::create(ActionInterval* action, float rate) { ENGINE_EASE_CREATE(EaseIn, e->rate_ = rate); }
float EaseIn::ease(float t) const { return easing::easeIn(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { ENGINE_EASE_CREATE(EaseOut, e->rate_ = rate); }
float EaseOut::ease(float t) const { return easing::easeOut(t, rate_); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    ENGINE_EASE_CREATE(EaseInOut, e->rate_ = rate);
}
float EaseInOut::ease(float t) const { return easing::easeInOut(t, rate_); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    ENGINE_EASE_CREATE(EaseElasticIn, e->period_ = period);
}
float EaseElasticIn::ease(float t) const { return easing::elasticIn(t, period_); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    ENGINE_EASE_CREATE(EaseElasticOut, e->period_ = period);
}
float EaseElasticOut::ease(float t) const { return easing::elasticOut(t, period_); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    ENGINE_EASE_CREATE(EaseElasticInOut, e->period_ = period);
}
// A period of 0 is replaced inside the curve on each call, so getPeriod() still reports 0.
float EaseElasticInOut::ease(float t) const { return easing::elasticInOut(t, period_); }

EaseBackIn* EaseBackIn::create(ActionInterval* action) { ENGINE_EASE_CREATE(EaseBackIn); }
float EaseBackIn::ease(float t) const { return easing::backIn(t); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) { ENGINE_EASE_CREATE(EaseBackOut); }
float EaseBackOut::ease(float t) const { return easing::backOut(t); }

EaseBackInOut* EaseBackInOut::create(ActionInterval* action) { ENGINE_EASE_CREATE(EaseBackInOut); }
float EaseBackInOut::ease(float t) const { return easing::backInOut(t); }

#undef ENGINE_EASE_CREATE

}  // namespace engine
