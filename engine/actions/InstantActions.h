/*
 * Declares actions whose whole effect happens in update(), whatever time it is passed. They are
 * made through a static create(), and those with a setting keep it in a private field until
 * update() reads it.
 */
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace engine {

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 position_;
};

// Owns its callback, so whatever the callback captures by value lives as long as the action does.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> callback);
    void update(float t) override;

private:
    std::function<void()> callback_;
};

// Removes its target from the parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool cleanup_ = true;
};

}  // namespace engine
