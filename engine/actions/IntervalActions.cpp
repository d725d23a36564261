/*
 * Actions that change a node over time, and composites that run other actions. A simple action
 * stores its settings in create(), captures the node's state in startWithTarget(), and has
 * update() work from that captured state, not from the previous frame. Sequence, Spawn and Repeat
 * drive their members through advanceTo() with seconds of the member's own time, and start and
 * stop them as that time passes. Their update() turns a fraction back into seconds and takes the
 * same path. Composites hold a reference to each member until they are destroyed.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

template <class T, class... Args>
T* make(Args&&... args) {
    auto* a = new T(std::forward<Args>(args)...);
    a->autorelease();
    return a;
}

// Brings a member of a composite to `local` seconds of its own time.
void driveTo(FiniteTimeAction* a, double local) { a->advanceTo(std::max(0.0, local)); }

// Returns b itself at 1, because a + (b - a) can differ from b by rounding. Values of t outside 0
// to 1 extrapolate, which lets an overshooting ease carry past the end.
float lerp(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }

// The clamp must come before the cast: converting an out-of-range float to uint8_t is undefined.
uint8_t clampByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f)); }

}  // namespace

// --- moves ------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = make<MoveTo>();
    a->initWithDuration(duration);
    a->end_ = position;
    return a;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start, not in create(), so the move begins wherever earlier actions have left the
    // node.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = make<MoveBy>();
    a->initWithDuration(duration);
    a->delta_ = delta;
    return a;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Sets an absolute position from the captured start, so a position set elsewhere during the
    // run is overwritten by the next update.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = make<JumpBy>();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    return a;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // frac is the progress within the current hop, and 4 * frac * (1 - frac) is a parabola that
    // peaks at 1. With 2 jumps, t = 0.25 gives frac 0.5 and the full height; t = 0.5 gives frac 0,
    // back on the base line.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
    float y = height_ * 4.f * frac * (1.f - frac);
    target_->setPosition(start_.x + delta_.x * t, start_.y + delta_.y * t + y);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = make<JumpTo>();
    a->initWithDuration(duration);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps;
    return a;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_, so the JumpBy start has to run first. The inherited update() then treats the
    // jump as a relative one.
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    // start + (end - start) can miss the end by a rounding step.
    if (t == 1.f && target_)
        target_->setPosition(end_);
    else
        JumpBy::update(t);
}

// --- scale and rotation ---------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = make<ScaleTo>();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    return a;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = make<ScaleBy>();
    a->initWithDuration(duration);
    a->byX_ = sx;
    a->byY_ = sy;
    return a;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Uses the scale just captured by ScaleTo, whose update() does the rest. A new start
    // multiplies again: a factor of 1.5 takes 2 to 3, and the next run takes 3 to 4.5.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = make<RotateTo>();
    a->initWithDuration(duration);
    a->dst_ = degrees;
    return a;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod keeps the sign, so start_ lies strictly between -360 and 360. From 350 to 10, diff_ is
    // first -340 and becomes 20, so the node turns on through 360 instead of going back.
    start_ = std::fmod(target->getRotation(), 360.f);
    diff_ = dst_ - start_;
    if (diff_ > 180.f) diff_ -= 360.f;
    if (diff_ < -180.f) diff_ += 360.f;
}

void RotateTo::update(float t) {
    // The turn takes the short way, which may end a whole turn away from the
    // angle asked for; the end is the angle asked for, the same on screen.
    if (target_) target_->setRotation(t == 1.f ? dst_ : start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = make<RotateBy>();
    a->initWithDuration(duration);
    a->by_ = degrees;
    return a;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // The angle is not reduced, so a by_ of 720 makes two full turns.
    if (target_) target_->setRotation(start_ + by_ * t);
}

// --- colour -----------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = make<FadeTo>();
    a->initWithDuration(duration);
    a->to_ = opacity;
    return a;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setOpacity(to_);
        return;
    }
    // The difference is negative when fading down: 200 to 0 at t = 0.25 gives 150. The clamp below
    // catches values that an overshooting ease pushes out of the byte range.
    float v = static_cast<float>(start_) + (static_cast<float>(to_) - static_cast<float>(start_)) * t;
    target_->setOpacity(clampByte(std::trunc(v)));
}

// Fades from the opacity the node has at start, not from 0, so a node already at 255 shows no
// change.
FadeIn* FadeIn::create(float duration) {
    auto* a = make<FadeIn>();
    a->initWithDuration(duration);
    a->to_ = 255;
    return a;
}

FadeOut* FadeOut::create(float duration) {
    auto* a = make<FadeOut>();
    a->initWithDuration(duration);
    a->to_ = 0;
    return a;
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = make<TintTo>();
    a->initWithDuration(duration);
    a->to_ = {r, g, b};
    return a;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    auto ch = [t](uint8_t s, uint8_t e) {
        return t == 1.f ? e : clampByte(std::trunc(static_cast<float>(s) + (static_cast<float>(e) - s) * t));
    };
    target_->setColor({ch(start_.r, to_.r), ch(start_.g, to_.g), ch(start_.b, to_.b)});
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = make<TintBy>();
    a->initWithDuration(duration);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return a;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum is clamped, not the change: 200 with a change of 100 reaches 255 at t = 0.55 and
    // stays there, though the sum goes on to 300.
    auto ch = [t](uint8_t s, int16_t d) { return clampByte(std::trunc(static_cast<float>(s) + d * t)); };
    target_->setColor({ch(start_.r, dr_), ch(start_.g, dg_), ch(start_.b, db_)});
}

Blink* Blink::create(float duration, int blinks) {
    auto* a = make<Blink>();
    a->initWithDuration(duration);
    // At least one, because update() divides by times_.
    a->times_ = std::max(1, blinks);
    return a;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // A slice is one blink, hidden in its first half and shown in its second. With 2 blinks a
    // slice is 0.5: t = 0.6 leaves 0.1 and hides the node, t = 0.8 leaves 0.3 and shows it.
    float slice = 1.f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}

void Blink::stop() {
    // Being stopped halfway could otherwise leave the node hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration) {
    auto* a = make<DelayTime>();
    a->initWithDuration(duration);
    return a;
}

// --- Sequence -----------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createWithVector(std::vector<FiniteTimeAction*>(actions));
}

ActionGroup::~ActionGroup() {
    for (auto* a : actions_) a->release();
}

void ActionGroup::adopt(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        // Retained once per entry, so an action listed twice is also released twice by the
        // destructor.
        a->retain();
        actions_.push_back(a);
    }
}

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = make<Sequence>();
    s->adopt(actions);
    double total = 0.0;
    // Walks the adopted list, not the argument, so that ends_ lines up with actions_ when nulls
    // were dropped. Durations 1, 0.5 and 2 give ends 1, 1.5 and 3.5.
    for (FiniteTimeAction* a : s->actions_) {
        total += a->getDuration();
        s->ends_.push_back(total);
    }
    s->initWithDuration(static_cast<float>(total));
    return s;
}

// Starts no member yet. advanceTo() starts each one when its turn comes, so it captures the state
// left by the one before.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Takes the total time since the start, not a step. One call can finish several members: with
// durations 1 and 0.5, an elapsed of 1.2 completes the first, then starts the second and brings it
// to 0.2. current_ only moves forward, so a smaller elapsed does not bring back a finished member.
void Sequence::advanceTo(double elapsed) {
    elapsed_ = elapsed;
    while (current_ < actions_.size() && target_) {
        FiniteTimeAction* a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double start = current_ == 0 ? 0.0 : ends_[current_ - 1];
        driveTo(a, elapsed - start);
        if (!a->isDone()) break;
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
    // An empty sequence is done on its first advance.
    done_ = current_ >= actions_.size();
}

// Lets an ease drive the sequence, since an ease passes on a fraction and not seconds.
void Sequence::update(float t) { advanceTo(static_cast<double>(t) * duration_); }

void Sequence::stop() {
    // Only a member that is under way needs stopping; advanceTo() has already stopped the finished
    // ones.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// --- Spawn --------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return createWithVector(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = make<Spawn>();
    s->adopt(actions);
    float longest = 0.f;
    for (FiniteTimeAction* a : s->actions_) longest = std::max(longest, a->getDuration());
    s->initWithDuration(longest);
    return s;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Sized here because advanceTo() and stop() index it by member.
    finished_.assign(actions_.size(), false);
    // All members start together, so each captures the node before any of them has been advanced.
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::advanceTo(double elapsed) {
    elapsed_ = elapsed;
    bool all = true;
    for (size_t i = 0; i < actions_.size(); ++i) {
        // A finished member has been stopped and must not be driven again. Without a target every
        // member is skipped, all stays true and the spawn counts as done.
        if (finished_[i] || !target_) continue;
        driveTo(actions_[i], elapsed);
        if (actions_[i]->isDone()) {
            actions_[i]->stop();
            finished_[i] = true;
        } else {
            all = false;
        }
    }
    done_ = all;
}

void Spawn::update(float t) { advanceTo(static_cast<double>(t) * duration_); }

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    // Marks every member finished so that a second stop() does not stop them again.
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

// --- Repeat -------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = make<Repeat>();
    if (!action) return r;
    action->retain();
    r->inner_ = action;
    r->times_ = times;
    // Multiplied in double and narrowed once, so a large count loses less precision.
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return r;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    cycle_ = 0;
    innerStarted_ = false;
    // With nothing to run it is done from the start, and advanceTo() returns before it touches
    // inner_.
    done_ = !inner_ || times_ == 0;
}

// Starts the inner action on the first call of each cycle, so it captures the node afresh every
// time. inner_ must not be null here.
void Repeat::runCycleTo(double local) {
    if (!innerStarted_) {
        inner_->startWithTarget(target_);
        innerStarted_ = true;
    }
    driveTo(inner_, local);
}

void Repeat::advanceTo(double elapsed) {
    elapsed_ = elapsed;
    if (!inner_ || done_) return;
    const double d = inner_->getDuration();
    while (cycle_ < times_ && target_) {
        // Worked out from the cycle number, so rounding does not build up over many cycles. With d
        // = 1 and 5 times, an elapsed of 2.5 gives locals 2.5, 1.5 and 0.5: two cycles complete
        // and the third is left halfway.
        const double local = d > 0.0 ? elapsed - static_cast<double>(cycle_) * d : 0.0;
        runCycleTo(local);
        if (!inner_->isDone()) break;
        inner_->stop();
        innerStarted_ = false;
        ++cycle_;
        // A zero-length cycle runs once per frame; a timed one only when its
        // time has come.
        if (d <= 0.0 || elapsed + TIME_EPSILON < static_cast<double>(cycle_) * d) break;
    }
    done_ = cycle_ >= times_;
}

void Repeat::update(float t) { advanceTo(static_cast<double>(t) * duration_); }

void Repeat::stop() {
    // Between cycles the inner action is already stopped, and innerStarted_ keeps it from being
    // stopped twice.
    if (innerStarted_ && inner_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

// --- RepeatForever ------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = make<RepeatForever>();
    if (action) {
        action->retain();
        r->inner_ = action;
    }
    return r;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

// Takes the time since the last frame and lets the inner action add it up. With a cycle of 1 and
// an inner elapsed of 2.3, the overflow is 1.3 and then 0.3, so two restarts happen in one step.
// The guard limits a single step to 1000 of them.
void RepeatForever::step(float dt) {
    if (!inner_ || !target_) return;
    inner_->step(dt);
    const double d = inner_->getDuration();
    // Carry the time past the end of a cycle into the next one.
    for (int guard = 0; inner_->isDone() && guard < 1000; ++guard) {
        // Read before the restart, which begins the inner action's time anew.
        double overflow = inner_->getElapsed() - d;
        inner_->stop();
        inner_->startWithTarget(target_);
        // A zero-length action would otherwise restart until the guard ran out; this way it
        // completes once per step.
        if (d <= 0.0 || overflow <= ActionInterval::TIME_EPSILON) break;
        inner_->advanceTo(overflow);
    }
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

}  // namespace engine
