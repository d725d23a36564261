#pragma once

// What the truck-decoration tests share: the real game played from the level
// map's house 3 into the decoration, clocks measured from the scene's start,
// and the taps and strokes a player makes there.

#include <string>
#include <vector>

#include "engine/assets/TextureCache.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "menus_test_fixture.h"
#include "phases/workshop/Phase3_TruckDecoration.h"

namespace decoration_test {

using menus_test::centreOnScreen;
using menus_test::gateOpen;

// Whether `sprite` shows the picture `file` as loaded through the texture cache.
inline bool shows(const engine::Sprite* sprite, const std::string& file) {
    return sprite->getTexture() &&
           sprite->getTexture() == engine::TextureCache::getInstance()->getTextureForKey(file);
}

class DecorationTest : public menus_test::MenusTest {
protected:
    Phase3_TruckDecoration* deco() const { return harness.layer<Phase3_TruckDecoration>(); }

    // From launch through the map's house 3; returns the decoration's start
    // (the round fade into it has just begun).
    double enterDecoration() {
        toMenu();
        WhichLevel = 3;
        playToMap();
        auto* map = harness.layer<Levelscreen>();
        const engine::Vec2 house = map->mapLayer->convertToWorldSpace(map->houses[3]->getPosition());
        tapAt(house);
        while (startOf("Phase3_TruckDecoration") < 0) harness.frame();
        start = startOf("Phase3_TruckDecoration");
        return start;
    }

    // Into the decoration with the story card gone by itself and input open.
    double enterAndSettle() {
        enterDecoration();
        stepUntil(start, 8.0);
        return start;
    }

    // Seconds since the decoration started.
    double sinceStart() const { return harness.now() - start; }

    double tapNode(const engine::Node* node) { return tapAt(centreOnScreen(node)); }

    // Opens category c from the main panel and waits until its tools take taps.
    void openCategory(int c) {
        const double t = tapNode(deco()->mainPanelItem[c]);
        stepUntil(t, 1.55);
    }

    // Closes the sub-panel and waits until the main panel reacts again.
    void closeSubPanel() {
        const double t = tapNode(deco()->subPanelCloseButton);
        stepUntil(t, 1.05);
    }

    // Picks tool k of the open category and lets its flight land.
    void pick(int k) {
        const double t = tapNode(deco()->toolSprite[deco()->currentCategory][k]);
        stepUntil(t, 0.6);
    }

    // Opens the category, picks the tool, closes the sub-panel.
    void decorate(int c, int k) {
        openCategory(c);
        pick(k);
        closeSubPanel();
    }

    // One finger from the brush along `path` (window points), one move per
    // frame, then released: a child's stroke with the brush.
    void strokeFromBrush(const std::vector<engine::Vec2>& path) {
        const engine::Vec2 brush = centreOnScreen(deco()->paintBrush);
        harness.touchDown(brush);
        for (const auto& p : path) harness.touchMove(p);
        harness.touchUp(path.empty() ? brush : path.back());
    }

    // Back and forth over the whole body, rows `rowGap` apart, `stepLength`
    // per move; the paint lands 40 right and 140 below the finger.
    static std::vector<engine::Vec2> zigzagOverBody(float rowGap = 50.f, float stepLength = 12.f) {
        std::vector<engine::Vec2> path;
        bool rightward = true;
        for (float paintY = 285.f; paintY <= 740.f; paintY += rowGap) {
            const float from = rightward ? 40.f : 720.f;
            const float to = rightward ? 720.f : 40.f;
            const float dir = rightward ? 1.f : -1.f;
            for (float x = from; dir * (to - x) >= 0.f; x += dir * stepLength)
                path.push_back({x - 40.f, paintY + 140.f});
            rightward = !rightward;
        }
        return path;
    }

    int coveredDots() const {
        int n = 0;
        for (int k = 1; k <= Phase3_TruckDecoration::kDots; ++k)
            n += deco()->coverageDot[k]->getOpacity() == Phase3_TruckDecoration::kDotCovered;
        return n;
    }

    double start = -1.0;
};

}  // namespace decoration_test
