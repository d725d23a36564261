#pragma once

#include "engine/actions/Action.h"

namespace engine {

class ProgressTimer;

// Moves a progress timer's percentage from where it is to `percent`; lands
// exactly on it at the end. On a target that is not a progress timer it
// does nothing (and says so in the log).
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTimer* timer_ = nullptr;
    float from_ = 0.f;
    float to_ = 0.f;
};

// The same from a given start percentage.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    void startWithTarget(Node* target) override;

private:
    float start_ = 0.f;
};

}  // namespace engine
