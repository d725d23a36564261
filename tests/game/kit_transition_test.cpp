/*
 * Checks the timing of a one-second TransitionRoundFade: the picture's scale, the moment the
 * scenes swap, the input gate and the hand-over to the incoming scene. The fixture runs an
 * outgoing scene; startFade replaces it through the transition and returns the time of the fade's
 * first frame, from which later checks are measured. Both scenes record their taps, so a test can
 * tell which of them got a touch. A variant of the fixture has no asset folders, to show that the
 * timing does not depend on the picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"
#include "kit/TransitionRoundFade.h"
#include "kit_stage.h"

using namespace engine;
using engine::testing::Harness;

namespace {

constexpr double kFrame = Harness::kStep;

// A scene whose layer records the taps it gets, and the time of a timer its
// build schedules, as a scene's init does.
struct TappableScene {
    // The lambdas below capture this, so an instance has to stay where it was built for as long as
    // its scene can deliver taps or timers. The extra retain keeps the scene alive after the
    // director lets it go, so a test can still query the outgoing scene when the fade is over.
    Scene* scene = nullptr;
    std::vector<double> taps;
    double timerFiredAt = -1.0;

    // The default delay of -1 schedules no timer; a delay of 0 would schedule one.
    explicit TappableScene(float timerDelay = -1.f) {
        scene = Scene::create();
        scene->retain();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            taps.push_back(engineTime());
            return true;
        };
        layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        if (timerDelay >= 0.f)
            layer->scheduleOnce([this](float) { timerFiredAt = engineTime(); }, timerDelay, "entry timer");
    }
    ~TappableScene() { scene->release(); }
};

class RoundFadeTest : public ::testing::Test {
protected:
    explicit RoundFadeTest(std::vector<std::string> assetDirs = {ICETRUCK_ASSET_DIR})
        : harness(kittest::withAssets(std::move(assetDirs))) {}

    void SetUp() override {
        Director::getInstance()->runWithScene(out.scene);
        harness.frame();
    }

    // Asks for the fade and steps the frame that starts it; returns that time.
    double startFade() {
        fade = TransitionRoundFade::create(1.0f, in.scene);
        EXPECT_NE(fade.get(), nullptr);
        // The switch takes place in the next frame, not in this call, so the time returned below
        // is that of the frame in which the fade starts.
        Director::getInstance()->replaceScene(fade.get());
        harness.frame();
        EXPECT_EQ(Director::getInstance()->getRunningScene(), fade.get());
        return harness.now();
    }
    Node* picture() const { return fade->getChildByTag(TransitionRoundFade::kPictureTag); }
    bool gateOpen() const { return Director::getInstance()->getEventDispatcher()->isEnabled(); }

    // Declared first, so the engine exists before the scenes are created and is destroyed after
    // them and the fade.
    Harness harness;
    TappableScene out;
    TappableScene in{0.8f};
    RefPtr<TransitionRoundFade> fade;  // held past its end, to look at it afterwards
};

class RoundFadeWithoutPictureTest : public RoundFadeTest {
protected:
    RoundFadeWithoutPictureTest() : RoundFadeTest({}) {}
};

}  // namespace

TEST_F(RoundFadeTest, ThePictureShrinksToItsSizeAndGrowsBackWhileTheScenesSwapAtTheMidpoint) {
    startFade();
    Node* pic = picture();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getLocalZOrder(), 2);
    EXPECT_EQ(pic->getPosition(), Vec2(384, 512));
    EXPECT_GT(pic->getContentSize().width, 0.f) << "RoundFade.png from the asset pack";
    // Frame by frame: scale at the end of frame k after the start.
    struct Sample {
        int frame;
        float scale;
        bool inShown;
    };
    // The scale falls from 17 to 1 over 30 frames and climbs back over the next 30: frame 15 gives
    // 17 - 16 * 15 / 30 = 9. At frame 29 it is about 1.53 and the old scene still shows; frame 30
    // swaps them.
    const Sample samples[] = {{0, 17.f, false}, {15, 9.f, false}, {29, 17.f - 16.f * 29.f / 30.f, false},
                              {30, 1.f, true},  {45, 9.f, true},  {60, 17.f, true}};
    int at = 0;
    for (const Sample& s : samples) {
        for (; at < s.frame; ++at) harness.frame();
        EXPECT_NEAR(pic->getScaleX(), s.scale, 1e-4) << "frame " << s.frame;
        EXPECT_EQ(pic->getScaleX(), pic->getScaleY());
        EXPECT_EQ(in.scene->isVisible(), s.inShown) << "frame " << s.frame;
        EXPECT_EQ(out.scene->isVisible(), !s.inShown) << "frame " << s.frame;
    }
    EXPECT_EQ(pic->getScaleX(), 17.f) << "lands exactly";
    // One frame later the incoming scene runs on its own, the picture gone.
    harness.frame();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), in.scene);
    EXPECT_EQ(fade->getChildByTag(TransitionRoundFade::kPictureTag), nullptr);
    EXPECT_FALSE(out.scene->isRunning());
    EXPECT_TRUE(in.scene->isVisible());
}

TEST_F(RoundFadeTest, InputIsOffForTheWholeFadeAndTheIncomingTimersRunFromItsStart) {
    // Drops the record of the first scene's start, so the scene list checked at the end holds just
    // the fade.
    harness.clearRecords();
    const double t0 = startFade();
    EXPECT_FALSE(gateOpen());
    // Stops one frame early, because the tap's touch-down comes a frame later.
    harness.step(0.9 - kFrame);
    harness.tap(Vec2(100, 100));  // down at 0.9 s
    EXPECT_TRUE(in.taps.empty());
    EXPECT_TRUE(out.taps.empty());
    EXPECT_NEAR(in.timerFiredAt - t0, 0.8, 1e-6) << "counted from the fade's start, while input is still off";
    EXPECT_FALSE(gateOpen());
    // The first tap took time of its own, so the step is worked out from the present time: t0 +
    // 1.1 - now, less the frame the next tap needs.
    harness.step(1.1 - harness.now() + t0 - kFrame);
    EXPECT_TRUE(gateOpen());
    harness.tap(Vec2(100, 100));  // down at 1.1 s
    ASSERT_EQ(in.taps.size(), 1u);
    EXPECT_NEAR(in.taps[0] - t0, 1.1, 1e-6);
    EXPECT_TRUE(out.taps.empty());

    auto gates = harness.eventsOf("gate");
    ASSERT_GE(gates.size(), 2u);
    EXPECT_FALSE(gates.front().get("on").asBool());
    EXPECT_NEAR(gates.front().t, t0, 1e-6);
    EXPECT_TRUE(gates.back().get("on").asBool());
    EXPECT_NEAR(gates.back().t - t0, 1.0 + kFrame, 1e-6);
    auto scenes = harness.eventsOf("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].get("via").asString(), "TransitionRoundFade");
}

TEST_F(RoundFadeWithoutPictureTest, AMissingPictureStillSwapsAndFinishesOnTime) {
    const double t0 = startFade();
    EXPECT_TRUE(harness.logged(TransitionRoundFade::kPictureFile));
    // Ends on frame 29, the last one before the midpoint; the single frame after it makes the
    // swap.
    harness.step(0.5 - kFrame);
    EXPECT_FALSE(in.scene->isVisible());
    harness.frame();
    EXPECT_TRUE(in.scene->isVisible());
    EXPECT_FALSE(out.scene->isVisible());
    // Reaches 1.0 s, where input is still off. The transition finishes in the frame after that, at
    // about 1.017 s.
    harness.step(0.5);
    EXPECT_FALSE(gateOpen());
    harness.frame();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), in.scene);
    EXPECT_TRUE(gateOpen());
    EXPECT_NEAR(harness.now() - t0, 1.0 + kFrame, 1e-6);
}

TEST_F(RoundFadeTest, ANullSceneGivesNoTransitionAndALogLine) {
    EXPECT_EQ(TransitionRoundFade::create(1.0f, nullptr), nullptr);
    EXPECT_TRUE(harness.logged("TransitionRoundFade"));
    // The director ignores the null it is handed; the running scene stays.
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, nullptr));
    harness.frame();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), out.scene);
    EXPECT_TRUE(gateOpen());
}
