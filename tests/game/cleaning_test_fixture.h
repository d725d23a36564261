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

    // Stage 1 played; the towel unlocked and the gate open.
    void finishWax() {
        waxAllSpots();
        harness.step(2.1);
    }

    // Stages 1 and 2 played; the glass tool unlocked and the gate open.
    void finishTowel() {
        finishWax();
        towelAllDots();
        harness.step(2.1);
    }

    // A tap on the glass tool and the popup fully open.
    void openGlass() {
        harness.tap(on(scene()->panelTool[3]));
        harness.step(0.6);
    }

    // Carries piece k from its slot onto its place and lets go; returns the
    // time of the move that placed it.
    double placePiece(int k) {
        const Vec2 target = scene()->glassTarget[k]->getPosition();
        harness.touchDown(on(scene()->glassPiece[k]));
        harness.touchMove({target.x, target.y - 100});
        const double placed = harness.now();
        harness.touchUp({target.x, target.y - 100});
        return placed;
    }

    // The six pieces in the order they are offered; returns the time of the
    // sixth placement.
    double placeAllPieces() {
        double placed = -1;
        for (int n = 1; n <= 6; ++n) placed = placePiece(scene()->uniq[n]);
        return placed;
    }

    // Stages 1 to 3 played and the repaired popup closed by itself.
    void finishGlass() {
        finishTowel();
        openGlass();
        placeAllPieces();
        harness.step(8.5);
    }

    // The mirror tool carried onto the mirror; the finger stays down.
    void carryMirror() { takeTool(4, {{401, 440}}); }

    // Stages 1 to 4 played; the pump unlocked and the gate open.
    void finishMirror() {
        finishGlass();
        carryMirror();
        harness.touchUp({401, 440});
        harness.step(1.6);
    }

    // The finger under which the pump's tip meets the front valve and the
    // back valve (below the clamp heights).
    static Vec2 frontValveFinger() { return {492, 226}; }
    static Vec2 backValveFinger() { return {748, 226}; }
    // A point on the pump parked at the front valve, clear of the panel.
    static Vec2 parkedPumpPoint() { return {560, 250}; }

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
