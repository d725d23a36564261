#pragma once

// What the ice-cream tests share: the real game from launch through the main
// menu and the level map into house 6, as a player gets there, and the
// places a player taps.

#include <string>

#include "engine/scene/Sprite.h"
#include "menus_test_fixture.h"
#include "phases/choose/Phase6_icecreamView.h"

namespace icecream_test {

constexpr double kEps = 1e-4;
constexpr double kStep = engine::testing::Harness::kStep;

class IceCreamTest : public menus_test::MenusTest {
protected:
    Phase6_icecreamView* scene() const { return harness.layer<Phase6_icecreamView>(); }

    // From launch to the ice-cream scene, whose round fade has just begun;
    // returns the scene's start.
    double enter() {
        toMenu();
        // The map opens on the part that holds house 6, without its first pan.
        WhichLevel = 6;
        playToMap();
        Levelscreen* map = harness.layer<Levelscreen>();
        tapAt(map->mapLayer->convertToWorldSpace(map->houses[6]->getPosition()));
        while (startOf("Phase6_icecreamView") < 0) harness.frame();
        start = startOf("Phase6_icecreamView");
        return start;
    }

    // Entered, with the story card sent out by its tag and gone.
    double enterPastStory() {
        enter();
        at(1.2);
        tapNode(scene()->storyTag);
        at(2.3);
        return start;
    }

    // Steps until `seconds` after the scene's start.
    void at(double seconds) { stepUntil(start, seconds); }

    // A tap at a window point; returns the moment its timers count from, the
    // start of the frame that delivered it.
    double touch(const engine::Vec2& p) { return tapAt(p) - kStep; }
    double tapNode(const engine::Node* node) { return touch(menus_test::centreOnScreen(node)); }

    // Taps `category`'s button and waits for the slide and the panel's lock.
    double openCategory(int category) {
        const double t = tapNode(scene()->categoryButton[category]);
        stepUntil(t, 0.55);
        return t;
    }
    // Taps item `item` of the open category, paging down to it first, and
    // waits for the panel's lock.
    double pick(int category, int item) {
        for (int page = 1; !(scene()->thumbnail[category][item]->getScaleX() > 0.f); ++page) {
            if (page > 3) {
                ADD_FAILURE() << "item " << item << " of category " << category << " is not on the sub-panel";
                return harness.now();
            }
            const double t = tapNode(scene()->downArrow);
            stepUntil(t, 0.55);
        }
        const double t = tapNode(scene()->thumbnail[category][item]);
        stepUntil(t, 0.55);
        return t;
    }
    double closePanel() {
        const double t = tapNode(scene()->subPanelCloseButton);
        stepUntil(t, 0.55);
        return t;
    }
    // Opens the category, picks the item and shuts the sub-panel again;
    // returns the moment of the pick.
    double choose(int category, int item) {
        openCategory(category);
        const double t = pick(category, item);
        closePanel();
        return t;
    }
    // The cone and the flavour; the topping that completes is the test's own.
    void chooseConeAndFlavour() {
        choose(1, 2);
        choose(2, 3);
    }

    double start = -1.0;
};

}  // namespace icecream_test
