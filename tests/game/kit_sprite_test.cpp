/*
 * Checks the screen-scale helpers, the sprite factories, the scale pulses and the tap sound
 * against a live engine. KitStage supplies the engine, a running scene and one layer; a test puts
 * nodes on that layer, steps the simulated clock and reads the nodes back. In the pulse tests the
 * steps between checks add up to one timeline, so changing one step shifts the checks after it.
 * The button scales are globals that the fixture sets before a test and resets after it.
 */
#include <gtest/gtest.h>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/SpriteKit.h"
#include "kit_stage.h"

using namespace engine;
using kittest::KitStage;

namespace {

// The two rest scales at the design size with BTN_ScaleX 1.2 and BTN_ScaleY
// 0.8, and their peaks (1.1 applied in double, stored as float).
struct PulseVariant {
    const char* name;
    void (*once)(Node*);
    void (*endless)(Node*);
    float highX, highY, restX, restY;
};
// 1.1 is a double, so 1.1 * 0.8f is worked out in double and rounded to float once. Writing 1.1f *
// 0.8f could round to a neighbouring float, and the exact comparisons in expectScale would then
// fail.
const PulseVariant kVariants[] = {
    {"Y variant", ScaleInOutEffectOnce, ScaleInOutEffect, static_cast<float>(1.1),
     static_cast<float>(1.1 * 0.8f), 1.f, 0.8f},
    {"X variant", ScaleInOutEffectOnce1, ScaleInOutEffect1, static_cast<float>(1.1 * 1.2f),
     static_cast<float>(1.1), 1.2f, 1.f},
};

class SpriteKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        BTN_ScaleX = 1.2f;
        BTN_ScaleY = 0.8f;
    }
    // The scales set above are globals and would otherwise carry over into the next test.
    void TearDown() override { ResetGlobals(); }

    Sprite* button(Vec2 scale = {2.f, 2.f}) {
        Sprite* s = Sprite::create("Default.png");
        s->setScale(scale.x, scale.y);
        stage.layer->addChild(s);
        return s;
    }
    // Exact: the scenes compare scales with ==.
    void expectScale(const Node* n, float x, float y, const char* when) const {
        EXPECT_EQ(n->getScaleX(), x) << when;
        EXPECT_EQ(n->getScaleY(), y) << when;
    }

    KitStage stage;
};

}  // namespace

TEST_F(SpriteKitTest, ScreenScalesFollowTheWindowSize) {
    struct Case {
        float w, h, sx, sy;
    };
    // In these rows both scales equal the longer side over 1024: 2048 / 1024 = 2, and the square
    // window gives 1000 / 1024, about 0.977.
    for (const Case& c : {Case{768, 1024, 1.f, 1.f}, Case{1024, 768, 1.f, 1.f}, Case{1536, 2048, 2.f, 2.f},
                          Case{1000, 1000, 1000.f / 1024.f, 1000.f / 1024.f}}) {
        KitStage::setWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(ScreenScaleX(), c.sx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ScreenScaleY(), c.sy) << c.w << "x" << c.h;
        // The factories read the window afresh at every call.
        Sprite* s = createSprite(stage.layer, "Default.png", Vec2(10, 20));
        expectScale(s, c.sx, c.sy, "on a layer");
    }
}

TEST_F(SpriteKitTest, FactoriesScaleOnALayerOnlyAndPlaceAndOrder) {
    // At this size the screen scale is 2, so a scaled sprite can be told from one left at the
    // default of 1.
    KitStage::setWindow(1536, 2048);
    Sprite* onLayer = createSprite(stage.layer, "Default.png", Vec2(384, 512));
    Sprite* withZ = createSprite(stage.layer, "Default.png", Vec2(1, 2), 7);
    Sprite* byXY = createSprite(stage.layer, "Default.png", 30.f, 40.f);
    // The parent already carries the scale of 2 and passes it on to its children; a child scaled
    // again would be drawn at 4.
    Sprite* onSprite = createSprite(onLayer, "Default.png", Vec2(5, 6));
    Node* plain = Node::create();
    stage.layer->addChild(plain);
    Sprite* onNode = createSprite(plain, "Default.png", Vec2(5, 6), 3);

    expectScale(onLayer, 2.f, 2.f, "layer");
    expectScale(withZ, 2.f, 2.f, "layer, z");
    expectScale(byXY, 2.f, 2.f, "layer, x y");
    expectScale(onSprite, 1.f, 1.f, "on a sprite");
    expectScale(onNode, 1.f, 1.f, "on a plain node");
    EXPECT_EQ(onLayer->getParent(), stage.layer);
    EXPECT_EQ(onSprite->getParent(), onLayer);
    EXPECT_EQ(onLayer->getLocalZOrder(), 0);
    EXPECT_EQ(withZ->getLocalZOrder(), 7);
    EXPECT_EQ(onNode->getLocalZOrder(), 3);
    EXPECT_EQ(onLayer->getPosition(), Vec2(384, 512));
    EXPECT_EQ(byXY->getPosition(), Vec2(30, 40));
    EXPECT_GT(onLayer->getContentSize().width, 0.f) << "Default.png from the asset pack";
}

TEST_F(SpriteKitTest, AMissingPictureGivesAnEmptySpriteAndNamesTheFile) {
    Sprite* s = createSprite(stage.layer, "NoSuchPicture.png", Vec2(1, 2), 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getParent(), stage.layer);
    EXPECT_EQ(s->getContentSize(), Size::ZERO);
    EXPECT_TRUE(stage.harness.logged("NoSuchPicture.png"));
    // Runs a frame with the empty sprite in the scene, so stepping the engine with it is exercised
    // too.
    stage.harness.frame();
}

TEST_F(SpriteKitTest, PulsesHeadForFixedScalesNotTheNodesOwn) {
    for (const PulseVariant& c : kVariants) {
        // A bump of a node at (2, 2) ends at the rest scale, not at (2, 2).
        Sprite* bumped = button({2.f, 2.f});
        // An endless pulse from the rest scale still takes 0.5 s to its first peak.
        Sprite* pulsing = button({c.restX, c.restY});
        c.once(bumped);
        c.endless(pulsing);
        for (Sprite* b : {bumped, pulsing}) EXPECT_NE(b->getActionByTag(kPulseActionTag), nullptr) << c.name;

        // Timeline from the start of both effects: the bump peaks at 0.2 s and rests at 0.4 s,
        // while the endless pulse peaks at 0.5 s, rests at 1.0 s and repeats every second, so at
        // 11.5 s it is at a peak again.
        stage.harness.step(0.2);
        expectScale(bumped, c.highX, c.highY, c.name);
        EXPECT_GT(pulsing->getScaleX(), c.restX) << c.name;
        EXPECT_LT(pulsing->getScaleX(), c.highX) << c.name;
        stage.harness.step(0.2);
        expectScale(bumped, c.restX, c.restY, c.name);
        EXPECT_EQ(bumped->getNumberOfRunningActions(), 0u) << c.name;
        stage.harness.step(0.1);
        expectScale(pulsing, c.highX, c.highY, c.name);
        stage.harness.step(0.5);
        expectScale(pulsing, c.restX, c.restY, c.name);
        stage.harness.step(10.5);
        expectScale(pulsing, c.highX, c.highY, c.name);
        EXPECT_EQ(pulsing->getNumberOfRunningActions(), 1u) << c.name;
    }
}

TEST_F(SpriteKitTest, TwoPulsesRunSideBySideAndTheLaterSetsTheScale) {
    Sprite* next = button({1.2f, 1.f});
    ScaleInOutEffect1(next);  // the Next button's endless pulse
    // The bump starts 0.1 s into the endless pulse, peaks at 0.3 s and rests at 0.5 s. At 0.5 s
    // the endless pulse is at its own peak of (1.32, 1.1), yet the node reads (1, 0.8), because
    // the action added later writes the scale last.
    stage.harness.step(0.1);
    ScaleInOutEffectOnce(next);  // and a tap bump beside it
    EXPECT_EQ(next->getNumberOfRunningActions(), 2u);
    stage.harness.step(0.2);
    expectScale(next, static_cast<float>(1.1), static_cast<float>(1.1 * 0.8f), "the bump's peak wins");
    stage.harness.step(0.2);
    expectScale(next, 1.f, 0.8f, "the bump's rest");
    EXPECT_EQ(next->getNumberOfRunningActions(), 1u) << "the endless pulse goes on";
    // From here the endless pulse alone drives the scale: its next peak is 1.5 s after it started.
    stage.harness.step(1.0);
    expectScale(next, static_cast<float>(1.1 * 1.2f), static_cast<float>(1.1), "endless peak");
}

TEST_F(SpriteKitTest, TheTapSoundPlaysWhateverTheSoundSwitchSays) {
    auto backend = std::make_unique<RecordingAudioBackend>();
    // Ownership of the backend moves to the audio engine below, so a plain pointer is kept to read
    // the recorded calls.
    RecordingAudioBackend* rec = backend.get();
    SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
    // With the switch off the effect must still reach the backend, and at full gain.
    effects = 0;
    TapSound();
    auto played = stage.harness.eventsOf("effect");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].get("file").asString(), "Other button.mp3");
    EXPECT_FALSE(played[0].get("loop").asBool());
    const RecordingAudioBackend::Call* play = nullptr;
    for (const auto& call : rec->calls())
        if (call.op == "playEffect") play = &call;
    ASSERT_NE(play, nullptr) << "Other button.mp3 from the asset pack";
    const EffectRequest& req = play->effect;
    EXPECT_EQ(req.pitch, 1.0f);
    EXPECT_EQ(req.pan, 0.0f);
    EXPECT_EQ(req.gain, 1.0f);
}
