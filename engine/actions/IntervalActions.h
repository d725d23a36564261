#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

// Absolute actions capture the target's value when they start and land
// exactly on their end value on their last update.

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, delta_;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 start_, delta_;
    float height_ = 0.f;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

// Turns the shorter way round to the given angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, by_ = 0;
};

// Opacity moves toward its target and is truncated toward zero, so a fade-in
// from 254 reads 254 until its very end.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t start_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B start_, to_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B start_;
};

class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
};

// Holds the members of a Sequence or a Spawn, one reference each.
class ActionGroup : public ActionInterval {
public:
    ~ActionGroup() override;
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    // Takes the non-null members in order.
    void adopt(const std::vector<FiniteTimeAction*>& actions);
    std::vector<FiniteTimeAction*> actions_;
};

// Runs its members one after another; each member is stopped when its own
// time is over.
class Sequence : public ActionGroup {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void advanceTo(double elapsed) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<double> ends_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its members side by side; each member is stopped at its own end.
class Spawn : public ActionGroup {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(A*... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void advanceTo(double elapsed) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<bool> finished_;
};

// Repeats its inner action `times` times (any count up to INT_MAX) without
// copying it: the one inner action is restarted for each cycle.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void advanceTo(double elapsed) override;
    void update(float t) override;
    void stop() override;
    unsigned getCompletedCycles() const { return cycle_; }

private:
    void runCycleTo(double local);
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 1;
    unsigned cycle_ = 0;
    bool innerStarted_ = false;
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    ActionInterval* inner_ = nullptr;
};

}  // namespace engine
