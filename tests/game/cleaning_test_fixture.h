#pragma once

// What the truck-cleaning tests share: the road from the menu through house 2
// into the scene, and the player's moves with each tool.

#include <string>
#include <vector>

#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "kit/TransitionRoundFade.h"
#include "menus_test_fixture.h"
#include "phases/workshop/Phase2_TruckCleaning.h"

namespace cleaning_test {

using engine::Vec2;

class CleaningTest : public menus_test::MenusTest {
protected:
    Phase2_TruckCleaning* scene() const { return harness.layer<Phase2_TruckCleaning>(); }

    // Menu, map, house 2; returns the time the cleaning scene started (its
    // round fade has just begun). With `draws`, the map is skipped (its
    // pulses draw from the random source too): the menu hands the scene
    // straight to the round fade, the source cycling through the draws.
    double toCleaning(const std::vector<uint32_t>& draws = {}) {
        toMenu();
        if (draws.empty()) {
            WhichLevel = 2;
            playToMap();
            harness.tap({594, 496});
        } else {
            engine::setRandomSequence(draws);
            engine::Director::getInstance()->replaceScene(
                TransitionRoundFade::create(1.0f, Phase2_TruckCleaning::createScene()));
        }
        while (startOf("Phase2_TruckCleaning") < 0) harness.frame();
        start = startOf("Phase2_TruckCleaning");
        return start;
    }

    // Into the scene, with the story card sent away by its tag and gone.
    double toPlay(const std::vector<uint32_t>& draws = {}) {
        toCleaning(draws);
        stepUntil(start, 1.6);
        harness.tap(menus_test::centreOnScreen(scene()->storyTag));
        stepUntil(start, 3.2);
        return start;
    }

    Vec2 on(const engine::Node* node) const { return menus_test::centreOnScreen(node); }

    // Touch down on panel tool k and move the finger to each point, one frame
    // a move; the finger stays down.
    void takeTool(int k, const std::vector<Vec2>& moves = {}) {
        harness.touchDown(on(scene()->panelTool[k]));
        for (const Vec2& p : moves) harness.touchMove(p);
    }

    // The finger under which the wax tool's tip lies on `p`.
    static Vec2 waxFingerFor(const Vec2& p) { return {p.x + 30, p.y - 50}; }

    // Rubs dust spot j with `steps` moves (one dust step each), finger down.
    void rubSpot(int j, int steps) {
        const Vec2 f = waxFingerFor(scene()->dustSpot[j]->getPosition());
        for (int s = 0; s < steps; ++s) harness.touchMove({f.x + (s % 2 ? 1.f : -1.f), f.y});
    }

    // Wax on every spot, released after the last one; Tool1Complete follows.
    void waxAllSpots() {
        takeTool(1);
        for (int j = 1; j <= Phase2_TruckCleaning::kDustSpots; ++j) rubSpot(j, 51);
        harness.touchUp({0, 0});
    }

    // The towel over every coverage dot in turn until the windshield is clean
    // (the gate closes at the last dot, so later moves are dropped).
    void towelAllDots() {
        takeTool(2);
        for (int i = 1; i <= Phase2_TruckCleaning::kCoverageDots; ++i) {
            const Vec2 d = scene()->coverageDot[i]->getPosition();
            harness.touchMove({d.x - 3, d.y - 50});
            harness.touchMove({d.x + 1, d.y - 50});
            if (scene()->wipedDotCount == Phase2_TruckCleaning::kCoverageDots) break;
        }
        harness.touchUp({0, 0});
    }

    int logCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : harness.logs()) n += l == line;
        return n;
    }

    // Effect files played at or after `from`, in order.
    std::vector<std::string> effectsSince(double from) const {
        std::vector<std::string> out;
        for (const auto& e : harness.eventsOf("effect"))
            if (e.t >= from - 1e-6) out.push_back(e.get("file").asString());
        return out;
    }

    double start = -1.0;
};

}  // namespace cleaning_test
