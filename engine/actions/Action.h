#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of every action. The action manager calls startWithTarget once, then
// step(dt) each frame until isDone(), then stop(). An action removed early
// (stopAllActions, cleanup) is dropped without stop().
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target) { target_ = originalTarget_ = target; }
    virtual void stop() { target_ = nullptr; }
    virtual void step(float dt) = 0;
    // t in [0, 1]: the fraction of the action's time that has passed.
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a duration (possibly 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

    // Brings the action to `elapsed` seconds of its own time, as a composite
    // drives its members. Without a duration of its own an action simply
    // takes its (single) step.
    virtual void advanceTo(double elapsed) {
        (void)elapsed;
        step(0.f);
    }

protected:
    float duration_ = 0.f;
};

// Time is accumulated in double with a small tolerance, so that 30 steps of
// 1/60 s complete a 0.5 s action exactly on the 30th step, where the last
// update(1) lands the target exactly on its end value.
class ActionInterval : public FiniteTimeAction {
public:
    static constexpr double TIME_EPSILON = 1e-6;

    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    double getElapsed() const { return elapsed_; }

    // Composite actions are driven by elapsed time rather than a fraction, so
    // that long repeats keep their precision.
    void advanceTo(double elapsed) override;

protected:
    double elapsed_ = 0.0;
    bool done_ = false;
};

// Happens at once: on the first step it updates to 1 and is done.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        done_ = false;
    }
    void step(float dt) override {
        (void)dt;
        update(1.f);
        done_ = true;
    }
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

}  // namespace engine
