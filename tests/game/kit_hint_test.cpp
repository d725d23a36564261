/*
 * Checks the hint hand frame by frame: it slides from a start to an end point, hides for a moment
 * back at the start, and repeats. The calls give a delay, the two points, a number of cycles and
 * the slide's seconds, and the hand is drawn 50 design units to the right of the points.
 * Positions, visibility and opacity are compared at frame counts, with 60 frames to the second.
 */
#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/HintAnimation.h"
#include "kit_stage.h"

using namespace engine;
using kittest::KitStage;

namespace {

class HintTest : public ::testing::Test {
protected:
    void SetUp() override {
        hint = HintAnimation::create();
        ASSERT_NE(hint, nullptr);
        stage.layer->addChild(hint, 101);
        hand = hint->hand;
        ASSERT_NE(hand, nullptr);
    }

    // The hand's state: where it is, whether it shows, its opacity.
    void expectHand(Vec2 at, bool visible, int opacity, const char* when) const {
        EXPECT_NEAR(hand->getPositionX(), at.x, 1e-3) << when;
        EXPECT_NEAR(hand->getPositionY(), at.y, 1e-3) << when;
        EXPECT_EQ(hand->isVisible(), visible) << when;
        EXPECT_EQ(hand->getOpacity(), opacity) << when;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) stage.harness.frame();
    }

    KitStage stage;
    HintAnimation* hint = nullptr;
    Sprite* hand = nullptr;
};

}  // namespace

TEST_F(HintTest, TheHandStartsParkedAndInvisible) {
    EXPECT_GT(hand->getContentSize().width, 0.f) << "Indication_Hand.png from the asset pack";
    // The hand counts as visible here; only its opacity of 0 keeps it from being seen.
    expectHand({1000000, 1000000}, true, 0, "after create");
    EXPECT_EQ(hand->getScaleX(), 1.f);
    EXPECT_EQ(hand->getScaleY(), 1.f);
}

TEST_F(HintTest, TwoSlidesThenTheHandRestsVisibleAtTheStart) {
    hint->OneWayHintAnimation(0, 100, 200, 300, 400, 2, 1);
    const Vec2 start(150, 200), end(350, 400), middle(250, 300);
    // Frame counts from the call: a 1 s slide, then 0.2 s hidden, twice.
    struct Step {
        int frame;
        Vec2 at;
        bool visible;
    };
    // A cycle is 60 frames of slide and 12 of pause, 72 in all. The second slide therefore runs
    // from frame 72 to 132, and the hand reappears at 144. Frame 300 shows that no third cycle
    // follows.
    const Step steps[] = {{1, start + (end - start) * (1.f / 60.f), true},
                          {30, middle, true},
                          {59, start + (end - start) * (59.f / 60.f), true},
                          {60, start, false},
                          {71, start, false},
                          {72, start, true},
                          {102, middle, true},
                          {132, start, false},
                          {144, start, true},
                          {300, start, true}};
    int at = 0;
    for (const Step& s : steps) {
        frames(s.frame - at);
        at = s.frame;
        const std::string when = "frame " + std::to_string(s.frame);
        expectHand(s.at, s.visible, 255, when.c_str());
    }
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u) << "done after the second cycle";
}

TEST_F(HintTest, DuringTheDelayTheHandKeepsItsOpacityAndVisibility) {
    // Hidden by the pause of a running hint, then hidden away: it stays hidden.
    hint->OneWayHintAnimation(0, 100, 200, 300, 400, 1000, 1);
    frames(65);
    ASSERT_FALSE(hand->isVisible());
    hint->HideHint();
    expectHand({10000, 100000}, false, 0, "hidden during the pause");
    // The old hint would have shown the hand again at frame 72. These frames lead up to 125, so a
    // leftover action would be noticed.
    frames(60);
    expectHand({10000, 100000}, false, 0, "nothing of the first hint goes on");

    hint->OneWayHintAnimation(2.3f, 453, 295, 658, 295, 1000, 2);
    expectHand({503, 295}, false, 0, "at the start point at once");
    // The delay is 2.3 x 60 = 138 frames: after 137 the hand must still be hidden, and one more
    // shows it.
    frames(137);
    expectHand({503, 295}, false, 0, "2.3 s less a frame");
    frames(1);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getOpacity(), 255);
}

TEST_F(HintTest, ASecondHintRestartsFromItsOwnStart) {
    hint->OneWayHintAnimation(0, 100, 200, 300, 400, 1000, 1);
    frames(30);
    hand->setRotation(30.f);
    hint->OneWayHintAnimation(0, 0, 0, 0, 100, 1000, 2);
    EXPECT_EQ(hand->getRotation(), 0.f);
    EXPECT_EQ(hand->getNumberOfRunningActions(), 2u);
    // At the first hint's end of slide the second one is still half way.
    frames(60);
    // The new slide takes 2 s from (50, 0) to (50, 100), so 60 frames bring it to y 50.
    expectHand({50, 50}, true, 255, "second hint half way");
    frames(60);
    expectHand({50, 0}, false, 255, "second hint's first slide over");
}

TEST_F(HintTest, AnEndlessCountRunsWithoutUnrolling) {
    // The count is the largest int, so building every cycle in advance is out of the question.
    // Start and end are the same point, which leaves only the visibility to change.
    hint->OneWayHintAnimation(0, 620, -100, 620, -100, 2147483647, 1);
    // 100 cycles of 1.2 s later the hand still cycles.
    frames(100 * 72 + 30);
    expectHand({670, -100}, true, 255, "mid slide of cycle 101");
    // From frame 30 of the cycle this leads to frame 66, inside the pause that lasts from 60 to
    // 72.
    frames(36);
    expectHand({670, -100}, false, 255, "in the pause");
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
}

TEST_F(HintTest, TheShiftAndTheHandScaleFollowTheWindow) {
    // The window is set before the hint is created, because the hand's scale is checked straight
    // after creation. Both sides are twice 768 x 1024, hence the scale of 2.
    KitStage::setWindow(1536, 2048);
    auto* big = HintAnimation::create();
    stage.layer->addChild(big);
    EXPECT_EQ(big->hand->getScaleX(), 2.f);
    EXPECT_EQ(big->hand->getScaleY(), 2.f);
    big->OneWayHintAnimation(0, 100, 200, 300, 400, 1, 1);
    // Only the shift grows with the window: 100 + 50 x 2 = 200, while y stays at the 200 that was
    // passed in.
    EXPECT_EQ(big->hand->getPosition(), Vec2(200, 200)) << "50 design units right: 100 window points";
}
