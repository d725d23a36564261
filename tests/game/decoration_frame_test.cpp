// The decoration's entry, its exits, the back key and the truck it leaves
// for the final scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoration_test_fixture.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/scene/Label.h"
#include "kit/HintAnimation.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "kit/TransitionRoundFade.h"
#include "no_level_map.h"
#include "phases/choose/Phase_8.h"
#include "road/Road.h"

using namespace engine;
using decoration_test::gateOpen;
using menus_test::PhaseRow;

namespace {

constexpr double kFrame = 1.0 / 60 + 1e-6;
constexpr const char* kStoryVoice = "Use your imagintaion and decorate the ice cream truck.mp3";

class ProbePhase : public Layer {};
Scene* buildProbePhase() { return sceneHolding(createInitialised<ProbePhase>(), "probe"); }

class DecorationFrameTest : public decoration_test::DecorationTest {
protected:
    bool fileWritten(const std::string& name, double from = -1.0) const {
        for (const auto& e : harness.eventsOf("file"))
            if (e.t >= from && e.get("name").asString() == name) return true;
        return false;
    }
    double firstEffect(const std::string& file, double from) const {
        for (const auto& e : harness.eventsOf("effect"))
            if (e.t >= from && e.get("file").asString() == file) return e.t;
        return -1.0;
    }

    // Every category done: four parts flown and the body painted.
    void completeAll() {
        decorate(1, 2);
        decorate(2, 3);
        decorate(4, 3);
        decorate(5, 1);
        openCategory(3);
        pick(2);
        strokeFromBrush(zigzagOverBody());
        stepUntil(harness.now(), 1.0);
    }
};

TEST_F(DecorationFrameTest, HouseThreeOpensTheDecorationWithItsOwnEntryTimeline) {
    enterDecoration();
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(hostCalls("sendScreen", start), 1);
    EXPECT_EQ(deco()->storyLayer, nullptr);
    stepUntil(start, 0.3 + kFrame);
    ASSERT_NE(deco()->storyLayer, nullptr);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), 1300.f);

    // The round fade opens input at 1.0 s while the card is still sliding in;
    // a main-panel tap then asks for input 0.8 s later, but the entry lock's
    // pending Touch_Enable keeps its 2.0 s.
    stepUntil(start, 1.05);
    ASSERT_TRUE(gateOpen());
    tapNode(deco()->mainPanelItem[2]);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(deco()->currentCategory, 2);
    stepUntil(start, 1.95);
    EXPECT_FALSE(gateOpen());
    stepUntil(start, 2.0 + kFrame);
    EXPECT_TRUE(gateOpen());

    EXPECT_NEAR(firstEffect(kStoryVoice, start) - start, 1.6, 0.02);
    stepUntil(start, 3.0);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), 0.f);
    stepUntil(start, 7.7);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(DecorationFrameTest, TheBackKeyDoesNothingBeforeThreeSecondsThenClosesTheCard) {
    enterDecoration();
    stepUntil(start, 2.9);
    harness.key();
    stepUntil(start, 3.5);
    EXPECT_EQ(deco()->storyLayer->getPositionX(), 0.f);
    EXPECT_EQ(firstEffect("Panel Exit.mp3", start), -1.0);

    stepUntil(start, 4.0);
    const double key = harness.now();
    harness.key();
    EXPECT_GE(firstEffect("Panel Exit.mp3", start), key - kFrame);
    EXPECT_FALSE(gateOpen());
    // A second key while the gate is shut is lost: the scene stays.
    stepUntil(key, 0.5);
    harness.key();
    stepUntil(key, 1.1);
    EXPECT_TRUE(gateOpen());
    EXPECT_NE(deco(), nullptr);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), -1300.f);
    // The card's own slide-out still sounds at 6.6 s and leaves it out.
    const int exits = effectsPlayed("Panel Exit.mp3", start);
    stepUntil(start, 7.7);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", start), exits + 1);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(DecorationFrameTest, TheBackKeyClosesPhotoThenChecklistThenLeavesWithoutSaving) {
    enterAndSettle();
    tapNode(deco()->cameraButton);
    stepUntil(harness.now(), 1.0);
    ASSERT_GT(deco()->photoPopupLayer->getScaleX(), 0.f);
    harness.key();
    stepUntil(harness.now(), 1.1);
    EXPECT_EQ(deco()->photoPopupLayer->getScaleX(), 0.f);

    tapNode(deco()->checklistButton);
    stepUntil(harness.now(), 1.0);
    ASSERT_EQ(deco()->checkListLayer->getScaleX(), ScreenScaleX());
    const double close = harness.now();
    harness.key();
    stepUntil(close, 1.1);
    EXPECT_EQ(deco()->checkListLayer->getScaleX(), 0.f);
    EXPECT_EQ(effectsPlayed("Tool Entry & Exit 1.mp3", close), 1);

    const double leave = harness.now();
    harness.key();
    EXPECT_GE(startOf("Levelscreen"), leave);
    EXPECT_FALSE(fileWritten("Image_Save_C.png"));
    EXPECT_FALSE(truckDecorate);
}

TEST_F(DecorationFrameTest, ABackKeyWhoseMapCannotBeBuiltLeavesTheSceneWhole) {
    enterAndSettle();
    decorate(1, 2);
    decorate(2, 3);
    decorate(4, 3);
    openCategory(3);
    pick(2);
    strokeFromBrush(zigzagOverBody());
    closeSubPanel();
    openCategory(5);
    const double tap = tapNode(deco()->toolSprite[5][1]);
    // The last part is on: the checklist is opening and its ticks are pending.
    stepUntil(tap, 0.5 + kFrame);
    ASSERT_TRUE(harness.logged("level complete"));
    {
        NoLevelMap noMap;
        harness.key();
        EXPECT_TRUE(harness.logged(
            "Phase3_TruckDecoration: the level map could not be built; staying in the decoration"));
        EXPECT_TRUE(gateOpen());
        stepUntil(tap, 2.2);
    }
    EXPECT_EQ(effectsPlayed("right tick.mp3", tap), 5);
    for (int c = 1; c <= Phase3_TruckDecoration::kCategories; ++c)
        EXPECT_EQ(deco()->checkIcon[c]->getColor(), Color3B(255, 255, 255)) << "category " << c;
    // The back key still answers: the open checklist closes, then the scene
    // leaves once the map can be built.
    harness.key();
    stepUntil(harness.now(), 1.1);
    EXPECT_EQ(deco()->checkListLayer->getScaleX(), 0.f);
    const double leave = harness.now();
    harness.key();
    EXPECT_GE(startOf("Levelscreen"), leave);
}

TEST_F(DecorationFrameTest, TheMenuSavesTheTruckAndLeavesForTheMap) {
    enterAndSettle();
    decorate(1, 4);
    const double tap = tapNode(deco()->menuButton);
    EXPECT_TRUE(fileWritten("Image_Save_C.png", tap));
    EXPECT_TRUE(truckDecorate);
    EXPECT_FALSE(gateOpen());
    stepUntil(tap, 0.45);
    EXPECT_LT(startOf("Levelscreen"), tap);
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_GE(startOf("Levelscreen"), tap + 0.45);
    // Once the fade is over the scene is gone, and so are the globals that
    // pointed into it.
    stepUntil(tap, 1.6);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(P3_prtcl[slot], nullptr) << "slot " << slot;
    EXPECT_EQ(Hint, nullptr);

    // The picture: window-size, transparent around the truck, the truck where
    // it stood, the sign board picked included.
    RefPtr<Image> saved(Image::create());
    ASSERT_TRUE(saved->initWithImageFile("Image_Save_C.png"));
    ASSERT_EQ(saved->getWidth(), 768);
    ASSERT_EQ(saved->getHeight(), 1024);
    EXPECT_EQ(saved->getPixel(10, 10).a, 0);             // top-left corner
    EXPECT_EQ(saved->getPixel(384, 1024 - 101).a, 0);    // where the panel was
    EXPECT_EQ(saved->getPixel(389, 1024 - 518).a, 255);  // the body's centre
    EXPECT_GT(saved->getPixel(554, 1024 - 751).a, 0);    // the sign board
}

TEST_F(DecorationFrameTest, TheFinalSceneShowsTheSavedTruckWhereItStood) {
    enterAndSettle();
    decorate(5, 3);
    const double tap = tapNode(deco()->menuButton);
    stepUntil(tap, 1.6);
    ASSERT_TRUE(truckDecorate);
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, Phase_8::createScene()));
    harness.step(0.1);
    const Phase_8* last = harness.layer<Phase_8>();
    ASSERT_NE(last, nullptr);
    const Texture2D* truck = last->truck->getTexture();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->getPixelsWide(), 768);
    EXPECT_EQ(truck->getPixelsHigh(), 1024);
    EXPECT_EQ(last->truck->getPosition(), Vec2(384, 512));
    EXPECT_EQ(truck->getPixel(10, 10).a, 0);
    EXPECT_EQ(truck->getPixel(389, 1024 - 518).a, 255);
    EXPECT_GT(truck->getPixel(526, 1024 - 366).a, 0);  // the design picked
}

TEST_F(DecorationFrameTest, AFailedSaveLeavesTheFlagAsItWasAndStillLeaves) {
    enterAndSettle();
    // A folder in the file's place makes the write fail.
    std::filesystem::create_directory(std::filesystem::path(harness.writablePath()) / "Image_Save_C.png");
    const double tap = tapNode(deco()->menuButton);
    EXPECT_FALSE(truckDecorate);
    EXPECT_TRUE(harness.logged("\"Image_Save_C.png\" could not be written"));
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_GE(startOf("Levelscreen"), tap);
}

TEST_F(DecorationFrameTest, NextWithoutTheCatchPhaseStaysAndReopensInput) {
    PhaseRow none(4, nullptr);
    enterAndSettle();
    completeAll();
    ASSERT_TRUE(deco()->nextButton->isVisible());
    const double tap = tapNode(deco()->nextButton);
    EXPECT_TRUE(truckDecorate);
    EXPECT_FALSE(gateOpen());
    stepUntil(tap, 0.6);
    EXPECT_TRUE(harness.logged("the catch phase is not built yet"));
    EXPECT_NE(deco(), nullptr);
    EXPECT_TRUE(gateOpen());
    // The back key still works: the checklist the completion opened closes.
    ASSERT_EQ(deco()->checkListLayer->getScaleX(), ScreenScaleX());
    harness.key();
    stepUntil(harness.now(), 1.0);
    EXPECT_EQ(deco()->checkListLayer->getScaleX(), 0.f);
}

TEST_F(DecorationFrameTest, NextLeadsToTheCatchPhaseOfTheTable) {
    PhaseRow row(4, &buildProbePhase);
    enterAndSettle();
    completeAll();
    const double tap = tapNode(deco()->nextButton);
    EXPECT_TRUE(fileWritten("Image_Save_C.png", tap));
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_GE(startOf("ProbePhase"), tap + 0.45);
}

}  // namespace
