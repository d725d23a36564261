#pragma once

// What the catch tests share: the real application on the asset pack, the
// catch scene entered through the round fade as the level map enters it, a
// clock measured from that scene's start, and draws that put every falling
// item where a test wants it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "kit/TransitionRoundFade.h"
#include "menus_test_fixture.h"
#include "phases/timed/Phase4_fruitCollect.h"

namespace catch_test {

// One draw repeated: every item is of kind draw % 11 + 1 at x draw % 401 + 150.
constexpr uint32_t kIngredientInZone = 137;  // kind 6 at x 287, under the resting girl's zone
constexpr uint32_t kChiliInZone = 4147;      // kind 1 at x 287
constexpr uint32_t kIngredientAside = 400;   // kind 5 at x 550, never met by the resting zone

constexpr double kCountdown = 6.0;  // the first replayView, from the scene's start
constexpr double kFrame = 1.0 / 60 + 1e-6;

class CatchTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        harness.step(0.25);
        engine::setRandomSequence({kIngredientAside});
    }

    // Replaces the menu by a new catch scene through the round fade; returns
    // the scene's start (its timers count from then).
    double enterCatch() {
        engine::Scene* scene = Phase4_fruitCollect::createScene();
        game_ = static_cast<Phase4_fruitCollect*>(scene->getChildren().front());
        engine::Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, scene));
        harness.frame();
        start_ = startOf("Phase4_fruitCollect");
        return start_;
    }

    Phase4_fruitCollect* game() const { return game_; }
    double start() const { return start_; }
    // Steps to `seconds` after the scene's start.
    void at(double seconds) { stepUntil(start_, seconds); }
    // The first round's time `seconds` (from its replayView).
    void inRound(double seconds) { at(kCountdown + seconds); }
    double sceneTime() const { return harness.now() - start_; }

    // The item tagged `tag`, or null.
    engine::Sprite* item(int tag) const { return dynamic_cast<engine::Sprite*>(game_->getChildByTag(tag)); }

    // Makes one item now with the given draw and stops it inside the catch
    // zone, so that the next pass of the catch test meets it. Later draws put
    // items aside again.
    engine::Sprite* itemInZone(uint32_t draw) {
        engine::setRandomSequence({draw});
        game_->fruitGenrate();
        engine::setRandomSequence({kIngredientAside});
        engine::Sprite* made = game_->newestItem;
        made->stopAllActions();
        made->setPosition(game_->catchZone->getPosition());
        return made;
    }

    // The outcomes of the result popups opened since `from`, by their voices.
    std::vector<std::string> popupsSince(double from) const {
        std::vector<std::string> out;
        for (const auto& e : harness.eventsOf("effect")) {
            const std::string file = e.get("file").asString();
            if (e.t < from) continue;
            if (file == "Congratulations.mp3") out.push_back("won");
            if (file == "TRY AGAIN .mp3") out.push_back("lost");
        }
        return out;
    }

    double effectTime(const std::string& file, double from = 0.0) const {
        for (const auto& e : harness.eventsOf("effect"))
            if (e.t >= from && e.get("file").asString() == file) return e.t;
        return -1.0;
    }

    Phase4_fruitCollect* game_ = nullptr;
    double start_ = 0.0;
};

}  // namespace catch_test
