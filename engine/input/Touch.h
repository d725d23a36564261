/*
 * Tracks a finger by three points: where it began, where it was before the last move and where it
 * is now.
 */
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// One finger, in design points (origin bottom left).
class Touch : public Ref {
public:
    Touch(int id, const Vec2& location) : id_(id), start_(location), previous_(location), location_(location) {}
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // The old location is saved before it is overwritten: from (10, 10), moves to (14, 10) and
    // (15, 10) give a delta of (1, 0).
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_, previous_, location_;
};

}  // namespace engine
