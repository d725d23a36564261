#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Wraps an interval action and reshapes its time. Every ease gives exactly 0
// at 0 and exactly 1 at 1, so the wrapped action lands on its end value.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }
    virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* inner_ = nullptr;
};

// The power eases: t^rate in, t^(1/rate) out, and both halves in-out.
class EaseRate : public ActionEase {
public:
    float getRate() const { return rate_; }

protected:
    float rate_ = 2.f;
};

class EaseIn : public EaseRate {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;
};

class EaseOut : public EaseRate {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
};

class EaseInOut : public EaseRate {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    float ease(float t) const override;
};

class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period_; }

protected:
    float period_ = 0.3f;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
};

class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    float ease(float t) const override;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    float ease(float t) const override;
};

class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    float ease(float t) const override;
};

// The curves themselves, for tests and for code that eases by hand.
namespace easing {
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
}  // namespace easing

}  // namespace engine
