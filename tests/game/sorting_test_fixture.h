#pragma once

// What the sorting tests share: the game booted on the asset pack, the road
// from the menu through house 7 into the sorting scene, and readings of the
// board that do not trust the scene's own bookkeeping (kinds are read from
// the pictures the sprites show).

#include <string>
#include <vector>

#include "engine/assets/TextureCache.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "menus_test_fixture.h"
#include "phases/timed/Phase7_icecreamArrange.h"
#include "road/Road.h"

namespace sorting_test {

using Scene7 = Phase7_icecreamArrange;

constexpr double kEps = 1e-4;

// Design positions of the column's places and of the stand corners.
const engine::Vec2 kPlace[4] = {{}, {385, 290}, {385, 539}, {384, 777}};
const engine::Vec2 kCorner[5] = {{}, {120, 812}, {656, 812}, {118, 281}, {656, 281}};

// The picture number a sprite shows among "<prefix>%d.png" for 1..count; 0 for none.
inline int pictureNumber(const engine::Sprite* sprite, const std::string& prefix, int count) {
    if (!sprite || !sprite->getTexture()) return 0;
    for (int n = 1; n <= count; ++n)
        if (sprite->getTexture() ==
            engine::TextureCache::getInstance()->addImage(prefix + std::to_string(n) + ".png"))
            return n;
    return 0;
}
inline int kindShown(const engine::Node* node) {
    return pictureNumber(dynamic_cast<const engine::Sprite*>(node), "phase7_usecandy", 12);
}
inline int standShown(const engine::Node* node) {
    return pictureNumber(dynamic_cast<const engine::Sprite*>(node), "phase7_candy", 4);
}
inline int groupOf(int kind) { return (kind + 2) / 3; }

class SortingTest : public menus_test::MenusTest {
protected:
    Scene7* sorting() const { return harness.layer<Scene7>(); }

    // Menu, map (scrolled to house 7), a tap on house 7; returns the time the
    // sorting scene started, with its transition just begun.
    double enterSorting() {
        toMenu();
        WhichLevel = 7;
        playToMap();
        const double tap = tapAt({469, 764});
        while (startOf("Phase7_icecreamArrange") < tap) harness.frame();
        start = startOf("Phase7_icecreamArrange");
        return start;
    }

    // Steps until `seconds` after the scene's start.
    void at(double seconds) { stepUntil(start, seconds); }
    double since() const { return harness.now() - start; }

    engine::Node* column(int tag) const { return sorting()->getChildByTag(tag); }
    int kindAt(int tag) const { return kindShown(column(tag)); }

    // The stand (1..4) whose picture is of group g.
    engine::Sprite* standOfGroup(int g) const {
        for (int i = 1; i <= 4; ++i)
            if (standShown(sorting()->standSprites[i]) == g) return sorting()->standSprites[i];
        return nullptr;
    }
    // The design x of the stand the bottom ice cream belongs to.
    float targetStandX() const { return standOfGroup(groupOf(kindAt(1)))->getPositionX(); }
    bool bottomGoesLeft() const { return targetStandX() < 200; }

    // Touch down, one move, up: a whole swipe in three frames.
    void swipe(const engine::Vec2& from, const engine::Vec2& to) {
        harness.touchDown(from);
        harness.touchMove(to);
        harness.touchUp(to);
    }
    // The bottom ice cream to its own side, or to the other one.
    void swipeRight() {
        swipe(kPlace[1], bottomGoesLeft() ? engine::Vec2{250, 290} : engine::Vec2{520, 290});
    }
    void swipeWrong() {
        swipe(kPlace[1], bottomGoesLeft() ? engine::Vec2{420, 290} : engine::Vec2{350, 290});
    }
    // Correct swipes, each after the lock of the one before has ended.
    void sortCorrectly(int count) {
        for (int i = 0; i < count; ++i) {
            waitForLock();
            swipeRight();
        }
    }
    void waitForLock() {
        while (sorting()->background->getNumberOfRunningActions() > 0 ||
               column(1)->getNumberOfRunningActions() > 0)
            harness.frame();
    }

    std::string scoreText() const { return sorting()->scoreLabel->getString(); }

    // Into the scene, the card sent away by its tag at 1.2 s; returns the
    // start of the countdown that follows 1.0 s later (the frame that shows
    // its pictures).
    double toRound() {
        enterSorting();
        at(1.2);
        tapAt(menus_test::centreOnScreen(sorting()->storyTag));
        while (!sorting()->countdownImages[3]) harness.frame();
        round = harness.now();
        return round;
    }
    // The same, on to the end of the countdown's lock, when swipes are taken.
    void toPlay() {
        toRound();
        waitForLock();
    }
    // Steps until `seconds` into the round.
    void inRound(double seconds) { stepUntil(round, seconds); }

    double start = 0.0;
    double round = 0.0;
};

}  // namespace sorting_test
