#pragma once

// What the dress-up tests share: the real game from launch through the main
// menu and the level map into house 1, as a player gets there, and the
// places a player taps.

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
#include "menus_test_fixture.h"
#include "phases/choose/Phase1_dressup.h"

namespace dressup_test {

constexpr double kEps = 1e-4;
// Timers started by a touch may count the frame that delivered it.
constexpr double kFrame = 1.0 / 60 + 1e-6;

class DressupTest : public menus_test::MenusTest {
protected:
    Phase1_dressup* scene() const { return harness.layer<Phase1_dressup>(); }

    // From launch to the dress-up scene, whose round fade has just begun;
    // returns the scene's start.
    double enter() {
        toMenu();
        playToMap();
        // The first visit of the map pans for 3.5 s with input off.
        stepUntil(startOf("Levelscreen"), 3.6);
        Levelscreen* map = harness.layer<Levelscreen>();
        tapAt(map->mapLayer->convertToWorldSpace(map->houses[1]->getPosition()));
        while (startOf("Phase1_dressup") < 0) harness.frame();
        start = startOf("Phase1_dressup");
        return start;
    }

    // Entered, with the story card gone by itself.
    double enterPastStory() {
        enter();
        at(6.3);
        return start;
    }

    // Steps until `seconds` after the scene's start.
    void at(double seconds) { stepUntil(start, seconds); }

    // A tap at a window point; returns the moment its timers count from,
    // the start of the frame that delivered it.
    double touch(const engine::Vec2& p) { return tapAt(p) - engine::testing::Harness::kStep; }
    double tapNode(const engine::Node* node) { return touch(menus_test::centreOnScreen(node)); }

    // Opens `category` and waits for the slide and the panel's lock.
    double openCategory(int category) {
        const double t = tapNode(scene()->categoryButton[category]);
        stepUntil(t, 0.55);
        return t;
    }
    // Pages down to `page` of the open category.
    void toPage(int page) {
        while (scene()->currentPage < page) {
            const double t = tapNode(scene()->downArrow);
            stepUntil(t, 0.55);
        }
    }
    // Taps item `item` of `category` (opened and paged there already) and
    // waits for the panel's lock.
    double pick(int category, int item) {
        const double t =
            tapNode(item == 0 ? scene()->noneThumbnail[category] : scene()->thumbnail[category][item]);
        stepUntil(t, 0.55);
        return t;
    }
    double closePanel() {
        const double t = tapNode(scene()->subPanelCloseButton);
        stepUntil(t, 0.55);
        return t;
    }

    float slotAlpha(const std::string& name) const {
        const engine::spine::Slot* slot = scene()->girl->findSlot(name);
        return slot ? slot->getColor().a : -1.f;
    }

    double start = -1.0;
};

}  // namespace dressup_test
