#pragma once

// What the maze tests share: the game booted on the generated pack, the maze
// entered as the level map hands it over (a 1.0 s round fade), the arrows
// pressed by finger, and the car read back in design points.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/TransitionRoundFade.h"
#include "menus_test_fixture.h"
#include "phases/timed/phase_joystick.h"

namespace maze_test {

using engine::Vec2;

class MazeTest : public menus_test::MenusTest {
protected:
    phase_joystick* maze() const { return harness.layer<phase_joystick>(); }

    // Builds a maze and hands it to a round fade, as the level map does;
    // returns the time its timers count from.
    double enterMaze() {
        harness.step(0.25);
        auto* fade = TransitionRoundFade::create(1.0f, phase_joystick::createScene());
        engine::Director::getInstance()->replaceScene(fade);
        harness.frame();
        return startOf("phase_joystick");
    }

    // A maze after a replay (no story card) whose round has started and is
    // the player's until the deadline; returns the scene's start.
    double toPlay() {
        viewreplace = true;
        const double start = enterMaze();
        stepUntil(start, 2.6);
        return start;
    }

    // Drives from waypoint to waypoint along the corridors' middles, holding
    // the arrow of each leg until the car reaches the next point, and stops
    // at the end or at arrival. The seconds driven are capped per leg.
    void driveRoute(const std::vector<Vec2>& route) {
        for (size_t i = 1; i < route.size() && !maze()->arrived; ++i) {
            const Vec2 from = route[i - 1], to = route[i];
            const bool alongX = from.y == to.y;
            const float sign = alongX ? (to.x > from.x ? 1.f : -1.f) : (to.y > from.y ? 1.f : -1.f);
            engine::Sprite* arrow = alongX ? (sign > 0 ? maze()->rightArrow : maze()->leftArrow)
                                           : (sign > 0 ? maze()->upArrow : maze()->downArrow);
            harness.touchDown(arrowAt(arrow));
            for (int f = 0; f < 4 * 60 && !maze()->arrived; ++f) {
                const float left = alongX ? (to.x - car().x) * sign : (to.y - car().y) * sign;
                const float perFrame = std::fabs(alongX ? velocity().x : velocity().y) * 32.f / 60.f;
                if (left <= perFrame) break;
                harness.frame();
                if (maze()->arrived) arrivedAt = harness.now();
            }
            harness.touchUp(arrowAt(arrow));
        }
    }

    // The frame of the arrival on the last drive.
    double arrivedAt = -1;

    Vec2 arrowAt(engine::Sprite* arrow) const { return menus_test::centreOnScreen(arrow); }

    // The car's body in design points (32 points to the metre).
    Vec2 car() const {
        const b2Vec2 p = maze()->carBody->GetPosition();
        return {p.x * 32.f, p.y * 32.f};
    }
    b2Vec2 velocity() const { return maze()->carBody->GetLinearVelocity(); }
};

}  // namespace maze_test
