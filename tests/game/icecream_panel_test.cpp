/*
 * Plays the ice-cream scene with simulated taps and a stepped clock, checking the category panel,
 * the stand that receives the picks, and the checklist. Categories are numbered 1 cone, 2 flavour
 * and 3 topping, and each one opens only once the one before it has a pick. The first topping
 * completes the ice cream and brings up the checklist by itself; before that its button opens it.
 * Tap helpers return the time of the tap and stepUntil moves to an offset from it, so many checks
 * sit just before and just after a scheduled moment.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/platform/Random.h"
#include "icecream_test_fixture.h"

using namespace engine;
using icecream_test::kEps;
using icecream_test::kStep;
using menus_test::centreOnScreen;
using menus_test::gateOpen;

namespace {

class IceCreamPanelTest : public icecream_test::IceCreamTest {
protected:
    // Compares texture pointers, relying on the cache to return the same texture for the same file
    // name. The first test keeps a sprite without a texture from matching a file that yields none.
    bool showsPicture(const Sprite* sprite, const std::string& file) const {
        return sprite->getTexture() && sprite->getTexture() == TextureCache::getInstance()->addImage(file);
    }
};

// One tap on a category button and its outcome. In the table a tap either opens the panel, with
// jumps at 0, or is refused, and then the category just before the tapped one hints.
struct OrderCase {
    const char* what;
    std::vector<int> doneBefore;  // categories picked (item 1) before the tap
    int tapped;
    bool opens;
    int jumps;  // the button that hints, 0 for none
};
// GoogleTest finds this overload by the argument's type and prints the sentence instead of the raw
// bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class IceCreamOrderTest : public IceCreamPanelTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(IceCreamOrderTest, ACategoryOpensOnlyAfterThePreviousOneHadAPick) {
    const OrderCase& c = GetParam();
    enterPastStory();
    for (int k : c.doneBefore) choose(k, 1);
    const double tap = tapNode(scene()->categoryButton[c.tapped]);
    // The gate shuts at the tap whether it is accepted or refused, and subPanelOpen changes at
    // once, before the panel has moved.
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(scene()->subPanelOpen, c.opens);
    // Halfway through the jump the hinting button is off its place.
    const float restY[4] = {0, 663, 472, 305};
    stepUntil(tap, 0.25);
    // All three buttons are checked, so a jump by the wrong one fails too. The cone button, for
    // example, must be above 668 when it hints and not above that otherwise. Slot 0 of restY is
    // unused because categories count from 1.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(scene()->categoryButton[k]->getPositionY() > restY[k] + 5.f, k == c.jumps);
    }
    stepUntil(tap, 0.55);
    EXPECT_TRUE(gateOpen());
    // An opened panel has slid in to x 0 by now, while a refused tap leaves it parked at -300.
    EXPECT_EQ(scene()->subPanelLayer->getPositionX(), c.opens ? 0.f : -300.f);
    if (c.opens) {
        EXPECT_EQ(scene()->currentCategory, c.tapped);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Order, IceCreamOrderTest,
    ::testing::Values(OrderCase{"flavour before the cone: the cone button jumps", {}, 2, false, 1},
                      OrderCase{"topping before the flavour: the flavour button jumps", {1}, 3, false, 2},
                      OrderCase{"the cone opens first", {}, 1, true, 0},
                      OrderCase{"the flavour opens after the cone", {1}, 2, true, 0},
                      OrderCase{"the topping opens after the flavour", {1, 2}, 3, true, 0}));

TEST_F(IceCreamPanelTest, TheStandLayerIsFlattenedAboutTheWindowCentreAndShiftedDownUnscaled) {
    enter();
    const Layer* stand = scene()->standLayer;
    // The shift is applied after the flattening, so it stays a full 44 and is not reduced to 35.2
    // by the 0.8 scale.
    EXPECT_EQ(stand->getPosition(), Vec2(0, -44));
    EXPECT_FLOAT_EQ(stand->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(stand->getScaleY(), 0.8f);
    // Every stand sprite: y' = 512 + (y - 512) x 0.8 - 44, x unchanged.
    const struct {
        const Sprite* sprite;
        Vec2 design;
    } parts[] = {{scene()->standBack, {416, 364}},
                 {scene()->standItemSprite[1], {420, 476}},
                 {scene()->standItemSprite[2], {426, 714}},
                 {scene()->standItemSprite[3], {430, 737}},
                 {scene()->standFront, {416, 364}}};
    // For the back part at y 364 this gives 512 - 148 x 0.8 - 44 = 349.6. Heights above the centre
    // come down towards it: 714 becomes 629.6.
    for (const auto& p : parts) {
        const Vec2 world = stand->convertToWorldSpace(p.sprite->getPosition());
        EXPECT_NEAR(world.x, p.design.x, 1e-3);
        EXPECT_NEAR(world.y, 512 + (p.design.y - 512) * 0.8f - 44, 1e-3);
    }
    for (int c = 1; c <= 3; ++c) EXPECT_FALSE(scene()->standItemSprite[c]->isVisible());
    // The front part covers the items.
    EXPECT_EQ(stand->getChildren().back(), scene()->standFront);
}

TEST_F(IceCreamPanelTest, APickFliesToTheUnconvertedStandPlaceAndAppliesAfterThreeTenths) {
    enterPastStory();
    openCategory(1);
    const double t = tapNode(scene()->thumbnail[1][3]);
    Sprite* flyer = scene()->flyingItemSprite[1];
    EXPECT_TRUE(showsPicture(flyer, "phase6_applyitem1_03.png"));
    EXPECT_EQ(selectedCone, 0);
    // One step before landing, the stand must still be empty; the pick takes effect on arrival and
    // not at the tap.
    stepUntil(t, 0.3 - kStep);
    EXPECT_FALSE(scene()->standItemSprite[1]->isVisible());
    stepUntil(t, 0.3 + kEps);
    // The flight ends at the sprite's own position, not where the stand shows it.
    EXPECT_EQ(flyer->getPosition(), scene()->standItemSprite[1]->getPosition());
    // The flyer has shrunk to nothing at the moment the stand's own sprite appears, so the item is
    // not seen twice.
    EXPECT_FLOAT_EQ(flyer->getScaleX(), 0.f);
    EXPECT_TRUE(scene()->standItemSprite[1]->isVisible());
    EXPECT_TRUE(showsPicture(scene()->standItemSprite[1], "phase6_applyitem1_03.png"));
    EXPECT_EQ(selectedCone, 3);
    // The sound is one of four, so the counts are added up: exactly one may have played, whichever
    // it was.
    EXPECT_EQ(effectsPlayed("Sparkle 1.mp3", t) + effectsPlayed("Sparkle 2.mp3", t) +
                  effectsPlayed("Sparkle 3.mp3", t) + effectsPlayed("Sparkle 4.mp3", t),
              1);

    // Item 10 of the topping, on its second page, carries the digits 010.
    stepUntil(t, 0.55);
    closePanel();
    // The topping opens only after a flavour has been picked, so this step cannot be left out.
    choose(2, 1);
    openCategory(3);
    const double last = pick(3, 10);
    stepUntil(last, 0.6);
    // The file name puts a fixed 0 before the item number: 3 becomes "03" and 10 becomes "010",
    // not "10".
    EXPECT_TRUE(showsPicture(scene()->standItemSprite[3], "phase6_applyitem3_010.png"));
    EXPECT_EQ(Selectedcandy, 10);
}

TEST_F(IceCreamPanelTest, TheFirstToppingCompletesAndTheChecklistShowsTwoSecondsLater) {
    setRandomSequence({1});  // closing line 2
    enterPastStory();
    chooseConeAndFlavour();
    // The topping's prompt holds the voice lock for 2.0 s.
    const double opened = openCategory(3);
    stepUntil(opened, 2.1);
    // The closing line checked further down needs the voice to be free, so the test stops here if
    // the prompt still holds it.
    ASSERT_FALSE(scene()->voiceBusy);
    const double t = tapNode(scene()->thumbnail[3][4]);
    // The state changes at the tap itself, while the checklist layer stays at scale 0 until 2.0 s.
    // In between it counts as open but cannot be seen.
    EXPECT_TRUE(scene()->iceCreamDone);
    EXPECT_TRUE(scene()->nextButton->isVisible());
    EXPECT_TRUE(scene()->checkListOpen);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 0.f);

    stepUntil(t, 0.1 + kEps);
    EXPECT_EQ(effectsPlayed("particle.mp3", t), 1);
    // Before it shows, the close button's place answers nothing, nor does the menu.
    stepUntil(t, 1.0);
    touch(centreOnScreen(scene()->menuButton));
    // The x is the close button's distance from the window centre times the layer's full scale:
    // 384 + 250 x 1 = 634.
    touch({384 + (634 - 384) * 1.f, 840});
    EXPECT_TRUE(scene()->checkListOpen);
    EXPECT_TRUE(scene()->subPanelOpen);

    stepUntil(t, 2.0 - kStep);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 0.f);
    EXPECT_EQ(effectsPlayed("pop up open.mp3", t), 0);
    stepUntil(t, 2.0 + kEps);
    EXPECT_EQ(effectsPlayed("pop up open.mp3", t), 1);
    EXPECT_EQ(effectsPlayed("Enjoy your ice cream.mp3", t), 1);
    stepUntil(t, 2.2 + kEps);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 1.f);
    // The parts light up one after another, each item before its back.
    stepUntil(t, 2.7 + kEps);
    // By now all three categories have a pick, so no part stays dimmed at 150.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(scene()->checkListItem[c]->getOpacity(), 255);
        EXPECT_EQ(scene()->checkListBack[c]->getOpacity(), 255);
    }
}

// The layer grows from 2.0 to 2.2 s and the tap comes at 2.05. Closing has to end the growth that
// is still running, or the layer would go on to full size after checkListOpen was cleared; the
// check at 3.0 s would catch that.
TEST_F(IceCreamPanelTest, ClosingTheCompletionChecklistWhileItScalesInLeavesItClosed) {
    enterPastStory();
    chooseConeAndFlavour();
    openCategory(3);
    const double t = tapNode(scene()->thumbnail[3][1]);
    stepUntil(t, 2.05);
    const float growing = scene()->checkListLayer->getScaleX();
    // Makes sure the tap really falls in mid-growth; at 0 or 1 the test would prove something
    // else.
    ASSERT_GT(growing, 0.f);
    ASSERT_LT(growing, 1.f);
    touch(centreOnScreen(scene()->checkListCloseButton));
    EXPECT_FALSE(scene()->checkListOpen);
    stepUntil(t, 3.0);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 0.f);
    EXPECT_EQ(effectsPlayed("pop up close.mp3", t), 1);
}

TEST_F(IceCreamPanelTest, TheChecklistButtonShowsDoneParts_TheCloseButtonHidesTheUndoneOnesForLater) {
    enterPastStory();
    choose(1, 1);
    const double open = tapNode(scene()->checkListButton);
    EXPECT_TRUE(scene()->checkListOpen);
    EXPECT_EQ(effectsPlayed("tap button.mp3", open), 1);
    EXPECT_EQ(effectsPlayed("pop up open.mp3", open), 1);
    stepUntil(open, 0.2 + kEps);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 1.f);  // (ScreenScaleX + ScreenScaleY) / 2
    stepUntil(open, 0.6);
    EXPECT_EQ(scene()->checkListItem[1]->getOpacity(), 255);
    EXPECT_EQ(scene()->checkListBack[1]->getOpacity(), 255);
    // Parts without a pick stop at 150 instead of 255, item and back alike.
    for (int c = 2; c <= 3; ++c) {
        EXPECT_EQ(scene()->checkListItem[c]->getOpacity(), 150);
        EXPECT_EQ(scene()->checkListBack[c]->getOpacity(), 150);
    }

    // While it is open only its close button answers.
    tapNode(scene()->menuButton);
    tapNode(scene()->cameraButton);
    tapNode(scene()->categoryButton[2]);
    // Each ignored tap would leave its own trace: a shut gate, an open sub-panel, or a file event
    // from the camera.
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(scene()->subPanelOpen);
    EXPECT_TRUE(harness.eventsOf("file").empty());

    const double close = tapNode(scene()->checkListCloseButton);
    EXPECT_FALSE(scene()->checkListOpen);
    EXPECT_EQ(effectsPlayed("tap button.mp3", close), 1);
    EXPECT_EQ(effectsPlayed("pop up close.mp3", close), 1);
    stepUntil(close, 0.25);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 0.f);
    // Closing by the button sets every item to 0 and every back to 150, the finished cone
    // included.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(scene()->checkListItem[c]->getOpacity(), 0);
        EXPECT_EQ(scene()->checkListBack[c]->getOpacity(), 150);
    }
    // The next opening lights the done cone again; the undone parts stay invisible.
    const double again = tapNode(scene()->checkListButton);
    stepUntil(again, 0.6);
    EXPECT_EQ(scene()->checkListItem[1]->getOpacity(), 255);
    EXPECT_EQ(scene()->checkListItem[2]->getOpacity(), 0);
    EXPECT_EQ(scene()->checkListBack[2]->getOpacity(), 150);
}

// The checklist counts as open from the tap, but the back key closes it only once it is fully
// scaled. Pressed 0.1 s into the 0.2 s growth, the key leaves for Levelscreen instead.
TEST_F(IceCreamPanelTest, TheBackKeyPassesOverTheChecklistWhileItScalesIn) {
    enterPastStory();
    choose(1, 1);
    at(3.1);
    const double open = tapNode(scene()->checkListButton);
    stepUntil(open, 0.1);
    ASSERT_GT(scene()->checkListLayer->getScaleX(), 0.f);
    ASSERT_LT(scene()->checkListLayer->getScaleX(), 1.f);
    const double key = harness.now();
    harness.key();
    harness.frame();
    // Comparing with the time of the key press rules out a Levelscreen that was started earlier.
    EXPECT_GE(startOf("Levelscreen"), key);
}

TEST_F(IceCreamPanelTest, TheBackKeyClosesTheOpenChecklistAndTintsEveryPicture) {
    enterPastStory();
    choose(1, 1);
    at(3.1);
    const double open = tapNode(scene()->checkListButton);
    stepUntil(open, 0.6);
    const double key = harness.now();
    harness.key();
    EXPECT_FALSE(scene()->checkListOpen);
    EXPECT_FALSE(gateOpen());
    ASSERT_FALSE(harness.eventsOf("effects_stop_all").empty());
    // Looks at the latest stop event, so one from before the key press does not satisfy the check.
    EXPECT_GE(harness.eventsOf("effects_stop_all").back().t, key - kEps);
    stepUntil(key, 0.7 + kEps);
    EXPECT_FLOAT_EQ(scene()->checkListLayer->getScaleX(), 0.f);
    EXPECT_EQ(effectsPlayed("Tool Entry & Exit 1.mp3", key), 1);
    stepUntil(key, 1.0 + kEps);
    EXPECT_TRUE(gateOpen());
    // The tint reaches all three items, picked or not. Unlike the close button, the back key does
    // not set them to 0: the cone keeps 255 and the other two keep 150.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(scene()->checkListItem[c]->getColor(), Color3B(100, 100, 100));
        // The tint leaves their opacity.
        EXPECT_EQ(scene()->checkListItem[c]->getOpacity(), c == 1 ? 255 : 150);
    }
    // The first press used itself up on closing the checklist, so no Levelscreen has begun since
    // start.
    EXPECT_LT(startOf("Levelscreen"), start);
    // The key is armed again: with nothing open it now leaves.
    harness.key();
    harness.frame();
    EXPECT_GE(startOf("Levelscreen"), key);
}

}  // namespace
