/*
 * Runs the engine's actions through the Director's main loop in fixed steps of 1/60 s and checks
 * the node after an exact number of frames. Most expectations come in pairs: one frame before an
 * action should end, and on the frame where it should. The fixture gives each test a fresh scene
 * with one node in it, because the Director is shared by the whole process. End values are mostly
 * compared exactly, since an action has to land on its target and not merely near it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"

using namespace engine;

namespace {

// 1/60 has no exact float form, so 60 added steps need not make exactly 1. The exact checks below
// hold only while the actions allow for that error.
constexpr float kStep = 1.f / 60.f;

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears whatever an earlier test left in the shared Director before the new scene starts.
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kStep);
    }
    // Plain pointers that own nothing: the running scene belongs to the Director and the node to
    // the scene, so neither may be used after the reset in TearDown.
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST(Easing, EveryCurveIsExactAtTheEnds) {
    struct Curve {
        const char* name;
        float (*f)(float);
    };
    const Curve curves[] = {
        {"elasticIn", [](float t) { return easing::elasticIn(t, 0.3f); }},
        {"elasticOut", [](float t) { return easing::elasticOut(t, 1.0f); }},
        {"elasticInOut", [](float t) { return easing::elasticInOut(t, 0.3f); }},
        {"backIn", easing::backIn},
        {"backOut", easing::backOut},
        {"backInOut", easing::backInOut},
        {"easeIn", [](float t) { return easing::easeIn(t, 2.f); }},
        {"easeOut", [](float t) { return easing::easeOut(t, 2.f); }},
        {"easeInOut", [](float t) { return easing::easeInOut(t, 2.f); }},
    };
    for (const auto& c : curves) {
        // Exact on purpose: an eased action scales its whole way by this value, so a curve that
        // ends a hair off 1 would stop the node beside its target.
        EXPECT_EQ(c.f(0.f), 0.f) << c.name;
        EXPECT_EQ(c.f(1.f), 1.f) << c.name;
    }
}

TEST(Easing, KnownMidpoints) {
    // With rate 2 the ease-in squares the time, 0.5 to 0.25, and the ease-out takes the root, 0.25
    // to 0.5.
    EXPECT_NEAR(easing::easeIn(0.5f, 2.f), 0.25f, 1e-6);
    EXPECT_NEAR(easing::easeOut(0.25f, 2.f), 0.5f, 1e-6);
    EXPECT_NEAR(easing::easeInOut(0.5f, 2.f), 0.5f, 1e-6);
    EXPECT_NEAR(easing::elasticInOut(0.5f, 0.3f), 0.5f, 1e-6);
    // Back eases overshoot below 0 early on (and above 1 late).
    EXPECT_LT(easing::backIn(0.2f), 0.f);
    EXPECT_GT(easing::backOut(0.8f), 1.f);
    EXPECT_NEAR(easing::backInOut(0.5f), 0.5f, 1e-6);
    EXPECT_GT(easing::elasticOut(0.1f, 0.3f), 1.f);
}

TEST_F(ActionsTest, AbsoluteActionsLandExactlyAt60Fps) {
    // The odd start values make it likely that start plus difference misses the end value in
    // float, which an action that merely adds up would show.
    node->setPosition(0.1f, 0.7f);
    node->runAction(EaseElasticInOut::create(MoveTo::create(1.0f, Vec2(-1300.3f, 0.f)), 0.3f));
    node->runAction(ScaleTo::create(0.5f, 1.1f, 0.88f));
    node->runAction(RotateTo::create(0.7f, 126.f));
    // The scaling lasts 0.5 s, or 30 frames: unfinished after 29 and exact after one more. The
    // rotation ends at frame 42 and the move at frame 60.
    frames(29);
    EXPECT_NE(node->getScaleX(), 1.1f);
    frames(1);
    EXPECT_EQ(node->getScaleX(), 1.1f);
    EXPECT_EQ(node->getScaleY(), 0.88f);
    frames(30);
    EXPECT_EQ(node->getPositionX(), -1300.3f);
    EXPECT_EQ(node->getPositionY(), 0.f);
    EXPECT_EQ(node->getRotation(), 126.f);
    // Finished actions must also leave the node, not just stop changing it.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RotationsAndJumpsEndOnTheGivenValues) {
    // A gauge needle resting at 313 swings to 126 the short way and comes back.
    node->setRotation(313.f);
    node->runAction(Sequence::create(RotateTo::create(2.f, 126.f), DelayTime::create(0.5f),
                                     RotateTo::create(1.f, 313.f)));
    frames(60);
    // From 313 to 126 is 187 degrees down but only 173 up, since 126 + 360 = 486. Halfway the
    // needle stands at 399.5, so the angle is not wrapped while it turns.
    EXPECT_NEAR(node->getRotation(), 313.f + 173.f / 2.f, 0.01f);  // up through 360, not down through 180
    frames(60);
    // The end is written as the given 126 and not as 486.
    EXPECT_EQ(node->getRotation(), 126.f);
    // The delay takes 30 of these frames and the way back 60.
    frames(90);
    EXPECT_EQ(node->getRotation(), 313.f);
    // An end point that the start plus the difference misses in float.
    node->setPosition(33.3f, -1300.3f);
    node->runAction(JumpTo::create(0.5f, Vec2(0.2f, 7.77f), 30.f, 2));
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(0.2f, 7.77f));
}

TEST_F(ActionsTest, RotateToTakesTheShorterWay) {
    node->setRotation(350.f);
    node->runAction(RotateTo::create(1.f, 10.f));
    frames(30);
    EXPECT_NEAR(node->getRotation(), 360.f, 0.01f);  // via 360, not back through 180
    // The first turn is only half done; left running, it would keep writing the angle beside the
    // next one.
    node->stopAllActions();
    node->setRotation(0.f);
    node->runAction(RotateTo::create(1.f, 360.f));
    frames(30);
    EXPECT_EQ(node->getRotation(), 0.f);  // already there the short way
}

TEST_F(ActionsTest, FadesTruncateTowardZero) {
    node->setOpacity(254);
    node->runAction(FadeIn::create(1.f));
    frames(59);
    // At frame 59 the opacity is 254 + 59/60, about 254.98. Rounding would give 255 one frame
    // early.
    EXPECT_EQ(node->getOpacity(), 254);
    frames(1);
    EXPECT_EQ(node->getOpacity(), 255);
    node->runAction(FadeTo::create(1.f, 0));
    frames(30);
    EXPECT_EQ(node->getOpacity(), 127);  // 127.5 truncated
}

TEST_F(ActionsTest, SequenceEndsEachMemberInTime) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { log.push_back("a"); }),
                                     Hide::create(), MoveTo::create(0.5f, Vec2(10, 0)),
                                     CallFunc::create([&] { log.push_back("b"); })));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);  // busy during its first delay
    // The delay ends on frame 30, so nothing has happened after 29. On frame 30 the callback and
    // the hiding both run, and the move starts without losing a frame, which lets it end on frame
    // 60 together with the second callback.
    frames(29);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(node->isVisible());
    frames(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(node->isVisible());  // instant members fire in the same frame
    frames(29);
    EXPECT_EQ(log.size(), 1u);
    frames(1);
    EXPECT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(log.size(), 2u);
}

namespace {
// Counts starts and stops, so tests see when a composite ends its members.
class Probe : public ActionInterval {
public:
    // The counters belong to the test and are written through these pointers, so they must outlive
    // the last start or stop of the action.
    static Probe* create(float d, int* starts, int* stops, double* stoppedAt) {
        auto* p = new Probe();
        p->autorelease();
        p->initWithDuration(d);
        p->starts_ = starts;
        p->stops_ = stops;
        p->stoppedAt_ = stoppedAt;
        return p;
    }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        ++*starts_;
    }
    void stop() override {
        // Counting happens here and not in the callers, so a composite that drops a member without
        // calling stop() leaves the count unchanged.
        ++*stops_;
        *stoppedAt_ = Director::getInstance()->getTotalFrames() / 60.0;
        ActionInterval::stop();
    }

private:
    int* starts_ = nullptr;
    int* stops_ = nullptr;
    double* stoppedAt_ = nullptr;
};
}  // namespace

TEST_F(ActionsTest, SpawnStopsAShortMemberAtItsOwnEnd) {
    int starts = 0, stops = 0;
    double at = -1;
    node->runAction(Spawn::create(Probe::create(0.42f, &starts, &stops, &at), MoveTo::create(1.f, Vec2(5, 5))));
    // No frame has run yet: the members start inside runAction.
    EXPECT_EQ(starts, 1);
    frames(60);
    EXPECT_EQ(stops, 1);
    // 0.42 s are 25.2 frames, so the member ends on the first whole frame after that. A spawn that
    // stopped its members together would report 60/60 here.
    EXPECT_NEAR(at, 26.0 / 60.0, 1e-9);  // 0.42 s rounds up to frame 26
}

TEST_F(ActionsTest, StopAllActionsSkipsEndHooks) {
    int starts = 0, stops = 0;
    double at = -1;
    node->runAction(Sequence::create(Probe::create(1.f, &starts, &stops, &at)));
    frames(6);
    EXPECT_EQ(starts, 1);
    node->stopAllActions();
    frames(60);
    // stopAllActions discards the running action without calling stop(), so work placed in an end
    // hook does not happen.
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatTakesIntMaxWithoutUnrolling) {
    int starts = 0, stops = 0;
    double at = -1;
    // A repeat that made one copy per cycle would run out of memory with this count.
    auto* r = Repeat::create(Probe::create(0.5f, &starts, &stops, &at), INT_MAX);
    node->runAction(r);
    frames(600);  // 10 s = 20 cycles
    EXPECT_EQ(stops, 20);
    // The 21st cycle starts in the same frame in which the 20th ends, hence one start more than
    // stops.
    EXPECT_EQ(starts, 21);
    EXPECT_EQ(r->getCompletedCycles(), 20u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatCountAndHintLikeCycle) {
    node->setPosition(150, 200);
    auto* cycle = Sequence::create(MoveTo::create(1.f, Vec2(350, 400)), Hide::create(),
                                   MoveTo::create(0.f, Vec2(150, 200)), DelayTime::create(0.2f), Show::create());
    node->runAction(Repeat::create(cycle, 2));
    // On frame 60 the move ends, the node hides, and the zero-length move takes it back, all in
    // one frame; the position (350, 400) is therefore not seen here.
    frames(60);
    EXPECT_EQ(node->getPosition(), Vec2(150, 200));
    EXPECT_FALSE(node->isVisible());
    frames(12);
    EXPECT_TRUE(node->isVisible());
    // A cycle is 60 frames of moving and 12 of waiting. The second one takes these 72 and finishes
    // the action.
    frames(72);
    EXPECT_EQ(node->getPosition(), Vec2(150, 200));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverPulsesBetweenScales) {
    node->setScale(1.f);
    node->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.f))));
    frames(30);
    EXPECT_EQ(node->getScaleX(), 1.1f);
    frames(30);
    EXPECT_EQ(node->getScaleX(), 1.f);
    // The third half-cycle shows that the sequence really starts over after its end.
    frames(30);
    EXPECT_EQ(node->getScaleX(), 1.1f);
}

TEST_F(ActionsTest, SideBySideActionsRunInOrderOfStart) {
    node->setScale(1.f);
    node->runAction(ScaleTo::create(0.4f, 2.f));
    node->runAction(ScaleTo::create(0.4f, 3.f));
    frames(24);
    EXPECT_EQ(node->getScaleX(), 3.f);  // the later one writes last
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheSceneWaitUntilItEnters) {
    auto* loose = Node::create();
    loose->runAction(MoveTo::create(0.5f, Vec2(10, 10)));
    // Twice the length of the move passes without effect. The 30 frames after entering then play
    // it in full, so its time counts from the entry and not from runAction.
    frames(60);
    EXPECT_EQ(loose->getPosition(), Vec2::ZERO);
    scene->addChild(loose);
    frames(30);
    EXPECT_EQ(loose->getPosition(), Vec2(10, 10));
}

TEST_F(ActionsTest, CallbackRemovingItsOwnNodeIsSafe) {
    auto* child = Node::create();
    scene->addChild(child);
    // The node leaves the scene on frame 6 while its own sequence still has a move to come. The
    // remaining frames check that running on after this does no harm.
    child->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), MoveTo::create(1.f, Vec2(1, 1))));
    frames(10);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only `node` is left
}

TEST_F(ActionsTest, TintBlinkAndJump) {
    // An action of zero length still needs one frame to take effect.
    node->runAction(TintTo::create(0.f, 100, 100, 100));
    frames(1);
    EXPECT_EQ(node->getColor(), Color3B(100, 100, 100));
    node->runAction(Sequence::create(Show::create(), Blink::create(0.6f, 3), Hide::create()));
    frames(36);
    EXPECT_FALSE(node->isVisible());
    node->setPosition(0, 0);
    node->runAction(JumpTo::create(1.f, Vec2(100, 0), 30.f, 2));
    // Two jumps in one second take 30 frames each, so the first reaches its height of 30 after 15.
    frames(15);
    EXPECT_NEAR(node->getPositionY(), 30.f, 0.01f);  // top of the first jump
    frames(45);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

}  // namespace
