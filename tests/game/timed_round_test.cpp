// The timed-round frame (story card, countdown, bar, deadline, result popup,
// menu, exits, back key), driven through the catch scene, the first scene
// built on it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "catch_test_fixture.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "kit/KitCreate.h"
#include "kit/SceneKit.h"
#include "no_level_map.h"
#include "road/Road.h"

using namespace engine;
using catch_test::kChiliInZone;
using catch_test::kFrame;
using catch_test::kIngredientInZone;
using menus_test::centreOnScreen;
using menus_test::gateOpen;
using menus_test::PhaseRow;

namespace {

// Times passed to at() count from the scene's start, and those passed to inRound() from the
// countdown's first image, so inRound(x) is at(kCountdown + x). Most checks look one frame before
// and one frame after an expected moment, which pins it to that frame.
class TimedRoundTest : public catch_test::CatchTest {
protected:
    // Ends the first round by its play: fifteen ingredients, or three chilies.
    // Returns the time of the frame that ended it.
    double endFirstRound(bool won) {
        // 2.6 s is just past the 2.5 s at which the progress bar starts to fill, so the round is
        // in play.
        inRound(2.6);
        const int lastCatch = won ? Phase4_fruitCollect::kWinningScore : Phase4_fruitCollect::kLives;
        // The spawning timer is cancelled when the round ends, so its absence stops the loop early
        // and no item is put into a finished round.
        for (int n = 0; n < lastCatch && game()->isScheduled(&Phase4_fruitCollect::fruitGenrate); ++n) {
            itemInZone(won ? kIngredientInZone : kChiliInZone);
            harness.frame();
        }
        setRandomSequence({catch_test::kIngredientAside});
        return harness.now();
    }
    // The same, and waits for the popup to be open at full scale.
    void toPopup(bool won) {
        endFirstRound(won);
        // The popup does not open in the frame that ends the round: a lost round's voice comes 0.1
        // s later and the popup then has to grow. 1.25 s covers both.
        harness.step(1.25);
        // A failed ASSERT returns from this helper only, so the calling test runs on after the
        // failure is recorded.
        ASSERT_TRUE(game()->resultShown);
        ASSERT_FLOAT_EQ(game()->resultPopupLayer->getScaleX(), 1.f);
    }
    // A map that started before t counts as none and gives -1, so callers test for "not left yet"
    // with a result below zero.
    double levelscreenSince(double t) const {
        const double s = startOf("Levelscreen");
        return s >= t ? s : -1.0;
    }
    // Both ends are inclusive with a tiny slack for rounding, so passing the same time twice asks
    // for a stop in exactly that frame.
    bool effectsStoppedWithin(double from, double to) const {
        for (const auto& e : harness.eventsOf("effects_stop_all"))
            if (e.t >= from - 1e-9 && e.t <= to + 1e-9) return true;
        return false;
    }
};

TEST_F(TimedRoundTest, TheStoryCardSlidesInSpeaksAndLeavesOnItsOwn) {
    // Taken before the scene is built, because the stop happens during the build and may carry an
    // earlier time than start().
    const double built = harness.now();
    enterCatch();
    // Effects of the scene before are stopped while the card is built.
    EXPECT_TRUE(effectsStoppedWithin(built, start()));

    // The card waits at 1300, to the right, until 0.5 s, then takes one second to reach 0 at 1.5
    // s.
    at(0.5 - kFrame);
    EXPECT_FLOAT_EQ(game()->storyLayer->getPositionX(), 1300.f);
    at(1.0 - 2 * kFrame);
    EXPECT_FALSE(gateOpen());
    at(1.0 + kFrame);
    EXPECT_TRUE(gateOpen()) << "the transition opens input before the scene's own 2.5 s lock";

    at(1.5 - kFrame);
    EXPECT_NE(game()->storyLayer->getPositionX(), 0.f);
    at(1.5 + kFrame);
    EXPECT_EQ(game()->storyLayer->getPositionX(), 0.f);
    EXPECT_EQ(game()->storyLayer->getLocalZOrder(), 100);

    EXPECT_NEAR(effectTime("Panel Entry.mp3"), start() + 0.5, kFrame);
    // The effect is looked up by its file name, whose spelling differs from the caption checked
    // below. The two strings must not be made alike.
    EXPECT_NEAR(effectTime("Let's gether some ingredients for the ice cream,dont take chilies!.mp3"),
                start() + 1.2, kFrame);
    EXPECT_EQ(game()->storyCaption->getString(),
              "Let's gather some ingredients for the ice cream, don't take chilies!");

    // The slide-out starts with its sound at 6.0 s and also lasts one second, ending at -1300 on
    // the left.
    at(7.0 + kFrame);
    EXPECT_NEAR(effectTime("Panel Exit.mp3"), start() + 6.0, kFrame);
    EXPECT_FLOAT_EQ(game()->storyLayer->getPositionX(), -1300.f);
}

// from and grow are seconds, with from counted from the start of the countdown. digit is the index
// into countdownImages, where 0 is the "Go" image.
struct CountdownCase {
    int digit;
    double from;
    double grow;
    const char* voice;
};
// GoogleTest finds this by argument-dependent lookup and prints the digit in failure messages
// instead of the struct's raw bytes.
void PrintTo(const CountdownCase& c, std::ostream* os) { *os << "digit " << c.digit; }

class CountdownTest : public TimedRoundTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, EachImageGrowsWhileItsNumberIsSaidThenVanishes) {
    const CountdownCase c = GetParam();
    enterCatch();
    inRound(0.0);
    // The images are created when the countdown begins and their pointers are null before that, so
    // a frame must run before one is read.
    harness.frame();
    Sprite* image = game()->countdownImages[c.digit];
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getLocalZOrder(), 2);
    // The first image starts at 0.0, so it has no earlier moment at which to be seen unscaled.
    if (c.from > 0) {
        inRound(c.from - kFrame);
        EXPECT_EQ(image->getScaleX(), 0.f);
    }
    // Halfway through its growth an image is at half of a full scale of about 0.7. For digit 2
    // that is 0.83 + 0.78 / 2 = 1.22 s.
    inRound(c.from + c.grow / 2);
    EXPECT_NEAR(image->getScaleX(), 0.35f, 0.03f);
    EXPECT_NEAR(image->getScaleY(), 0.35f, 0.03f);
    inRound(c.from + c.grow - 2 * kFrame);
    EXPECT_GT(image->getScaleX(), 0.6f);
    // The image drops to scale 0 at the end of its growth but stays in the scene, so its pointer
    // can still be read.
    inRound(c.from + c.grow + kFrame);
    EXPECT_EQ(image->getScaleX(), 0.f);
    EXPECT_NEAR(effectTime(c.voice), start() + catch_test::kCountdown + c.from, kFrame);
}

// Each image starts when the one before it ends: 0.83, then 0.83 + 0.78 = 1.61, then 1.61 + 0.83 =
// 2.44. A changed duration shifts every later start.
INSTANTIATE_TEST_SUITE_P(Images, CountdownTest,
                         ::testing::Values(CountdownCase{3, 0.0, 0.83, "Three.mp3"},
                                           CountdownCase{2, 0.83, 0.78, "Two.mp3"},
                                           CountdownCase{1, 1.61, 0.83, "One.mp3"},
                                           CountdownCase{0, 2.44, 1.04, "Go.mp3"}));

TEST_F(TimedRoundTest, WithoutATagTapTheRoundRunsFromSixSecondsToItsDeadline) {
    enterCatch();
    at(catch_test::kCountdown - kFrame);
    EXPECT_EQ(game()->countdownImages[3], nullptr);
    inRound(kFrame);
    ASSERT_NE(game()->countdownImages[3], nullptr);
    EXPECT_GT(game()->background->getNumberOfRunningActions(), 0u) << "the background carries the voices";

    // The bar fills evenly over 20 s, from 2.5 to 22.5, so at 12.5 it stands at (12.5 - 2.5) / 20
    // = 50%. It moves 5% a second, which makes the 0.5 tolerance a tenth of a second.
    inRound(2.5 - kFrame);
    EXPECT_FLOAT_EQ(game()->progressBar->getPercentage(), 0.f);
    inRound(12.5);
    EXPECT_NEAR(game()->progressBar->getPercentage(), 50.f, 0.5f);
    inRound(22.5 + kFrame);
    EXPECT_FLOAT_EQ(game()->progressBar->getPercentage(), 100.f);

    // The deadline comes half a second after the bar is full. Reaching it without a win opens the
    // "lost" popup.
    inRound(23.0 - kFrame);
    EXPECT_TRUE(popupsSince(0).empty());
    EXPECT_FALSE(game()->resultShown);
    inRound(23.0 + kFrame);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"lost"});
    EXPECT_TRUE(game()->resultShown);
}

TEST_F(TimedRoundTest, ATagTapClosesTheCardButCannotBringTheCountdownForward) {
    enterCatch();
    at(4.0);
    const double tap = tapAt(centreOnScreen(game()->storyTag));
    EXPECT_TRUE(effectsStoppedWithin(tap, tap));
    // The search starts shortly before the tap, and the tolerance is far below a frame, so the
    // sound must come in the tap's own frame.
    EXPECT_NEAR(effectTime("Panel Exit.mp3", start() + 3.9), tap, 1e-9);
    at(5.1);
    EXPECT_FLOAT_EQ(game()->storyLayer->getPositionX(), -1300.f);

    // Between the tap and the countdown the girl can be dragged; nothing falls.
    const Vec2 girl = game()->girlSkeleton->getPosition() + Vec2(0, 100);
    harness.drag({girl, girl + Vec2(120, 0)}, 0.3);
    EXPECT_NEAR(game()->girlSkeleton->getPositionX(), girl.x + 120, 0.5f);

    // The tap at 4.0 s closed the card early, yet the countdown still waits for its fixed time and
    // no item has spawned.
    at(catch_test::kCountdown - kFrame);
    EXPECT_EQ(game()->countdownImages[3], nullptr);
    EXPECT_EQ(game()->spawnCount, 0);
    inRound(kFrame);
    EXPECT_NE(game()->countdownImages[3], nullptr);
    // The card's own slide-out still comes due and sounds once more.
    EXPECT_NEAR(effectTime("Panel Exit.mp3", start() + 5.5), start() + 6.0, kFrame);
}

TEST_F(TimedRoundTest, WhileTheCardIsShownTouchesReachNothing) {
    enterCatch();
    // Sliding in, a tap where the tag is is not a tag tap.
    at(1.2);
    tapAt(centreOnScreen(game()->storyTag));
    at(1.5 + kFrame);
    EXPECT_EQ(game()->storyLayer->getPositionX(), 0.f);
    // A negative time means the effect has not been played.
    EXPECT_LT(effectTime("Panel Exit.mp3"), 0.0);

    // By now the card is fully in and the 2.5 s lock is over, so the card itself is what keeps
    // these touches from the girl and the menu button.
    at(3.0);
    harness.touchDown(centreOnScreen(game()->girlSkeleton));
    EXPECT_FALSE(game()->dragging);
    harness.touchUp(centreOnScreen(game()->girlSkeleton));
    tapAt(centreOnScreen(game()->menuButton));
    // One second is twice the half second a menu exit takes, so an accepted tap would have reached
    // the map by now.
    at(4.0);
    EXPECT_LT(levelscreenSince(start()), 0.0);
    EXPECT_TRUE(gateOpen());
}

TEST_F(TimedRoundTest, AMenuTapWhileTheCardSlidesInLeavesAndTheEntryLockNeverReopensInput) {
    enterCatch();
    // Input opened at about 1.0 s and the card arrives at 1.5 s, so at 1.2 s the menu button still
    // answers.
    at(1.2);
    const double tap = tapAt(centreOnScreen(game()->menuButton));
    EXPECT_FALSE(gateOpen());
    at(1.2 + 0.5 + 2 * kFrame);
    EXPECT_NEAR(levelscreenSince(tap), tap + 0.5, kFrame);
    // The catch's 2.5 s lock would open the gate in the middle of the fade.
    at(2.6);
    EXPECT_FALSE(gateOpen());
    // The map started at about 1.7 s and its transition opens input a second later, at about 2.7
    // s. The check at 2.6 s therefore falls after the catch's own lock time but before this
    // opening.
    at(2.75);
    EXPECT_TRUE(gateOpen());
}

TEST_F(TimedRoundTest, TheMenuStopsTheCountdownVoicesAndASecondExitTapKeepsTheFirstsTime) {
    enterCatch();
    // At 1.0 s "Two" is being said and "One" is due at 1.61 s, so a voice is still pending for the
    // menu to cancel.
    inRound(1.0);
    const double tap = tapAt(centreOnScreen(game()->menuButton));
    EXPECT_EQ(game()->background->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(effectsStoppedWithin(tap, tap));
    EXPECT_FALSE(gateOpen());

    // Whatever opens the gate meanwhile, a second tap does not move the leave.
    harness.step(0.2);
    // Opens the gate by hand so that the second tap gets through. If it restarted the wait, the
    // map would come about 0.7 s after the first tap instead of 0.5 s.
    game()->Touch_Enable();
    tapAt(centreOnScreen(game()->menuButton));
    harness.step(0.5);
    EXPECT_NEAR(levelscreenSince(tap), tap + 0.5, kFrame);
    EXPECT_LT(effectTime("One.mp3", tap), 0.0);
}

TEST_F(TimedRoundTest, TheBackKeyOnTheShownCardClosesItAndGivesInputBackAfterOneSecond) {
    enterCatch();
    at(2.9);
    harness.key();
    EXPECT_EQ(game()->storyLayer->getPositionX(), 0.f) << "not armed before 3.0 s";

    at(3.5);
    harness.key();
    const double key = harness.now();
    EXPECT_TRUE(effectsStoppedWithin(key, key));
    EXPECT_NEAR(effectTime("Panel Exit.mp3"), key, 1e-9);
    EXPECT_FALSE(gateOpen());
    // Input comes back after the same second that the card needs to slide out.
    at(3.5 + 1.0 - kFrame);
    EXPECT_FALSE(gateOpen());
    at(3.5 + 1.0 + kFrame);
    EXPECT_TRUE(gateOpen());
    EXPECT_FLOAT_EQ(game()->storyLayer->getPositionX(), -1300.f);
    EXPECT_LT(levelscreenSince(start()), 0.0);

    // The countdown keeps its time, and the key leaves from the round.
    at(catch_test::kCountdown + kFrame);
    EXPECT_NE(game()->countdownImages[3], nullptr);
    inRound(5.0);
    const int spawned = game()->spawnCount;
    harness.key();
    const double leave = harness.now();
    // The key leaves in its own frame, without the half-second wait of the menu button. The search
    // starts one frame early because the map may start within that frame.
    EXPECT_NEAR(levelscreenSince(leave - kFrame), leave, kFrame);
    EXPECT_TRUE(effectsStoppedWithin(leave, leave));
    harness.step(0.6);
    EXPECT_EQ(game()->spawnCount, spawned) << "the scene's timers are cancelled";
}

TEST_F(TimedRoundTest, ABackKeyWhoseMapCannotBeBuiltLeavesTheRoundRunningToItsDeadline) {
    enterCatch();
    inRound(5.0);
    const int spawned = game()->spawnCount;
    {
        // The map cannot be built while this object lives. The block ends before the deadline, so
        // the last key press below can leave.
        NoLevelMap noMap;
        harness.key();
        EXPECT_TRUE(harness.logged("Phase4_fruitCollect: the level map could not be built; staying"));
        EXPECT_TRUE(gateOpen());
        harness.step(1.0);
        EXPECT_GT(game()->spawnCount, spawned) << "the round's timers were kept";
        // The menu button's way out fails the same way and reopens input.
        tapAt(centreOnScreen(game()->menuButton));
        // The button's exit is tried only after its half-second wait, so the check must come later
        // than that.
        harness.step(0.6);
        EXPECT_TRUE(gateOpen());
    }
    inRound(23.0 + kFrame);
    EXPECT_TRUE(game()->resultShown);
    harness.key();
    EXPECT_NEAR(levelscreenSince(harness.now() - kFrame), harness.now(), kFrame);
}

TEST_F(TimedRoundTest, TheBackKeyWithThePopupOpenLeavesStraightToTheMap) {
    enterCatch();
    toPopup(false);
    harness.key();
    EXPECT_NEAR(levelscreenSince(harness.now() - kFrame), harness.now(), kFrame);
}

struct PopupCase {
    bool won;
    const char* title;
    Vec2 titleAt;
    float titleScaleY;
    Vec2 levelAt;
    Vec2 replayAt;
    const char* voice;
};
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.title; }

class PopupLayoutTest : public TimedRoundTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupLayoutTest, ThePopupShowsTheOutcome) {
    const PopupCase c = GetParam();
    enterCatch();
    toPopup(c.won);
    Phase4_fruitCollect* g = game();
    EXPECT_EQ(g->resultPopupLayer->getLocalZOrder(), 60);
    EXPECT_EQ(g->resultTitle->getString(), c.title);
    EXPECT_EQ(g->resultTitle->getPosition(), c.titleAt);
    EXPECT_FLOAT_EQ(g->resultTitle->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(g->resultTitle->getScaleY(), c.titleScaleY);
    EXPECT_EQ(g->resultLevelButton->getPosition(), c.levelAt);
    EXPECT_EQ(g->resultReplayButton->getPosition(), c.replayAt);
    EXPECT_EQ(g->roundWon, c.won);
    // Only a won round has a next button; after a loss the pointer is null and must not be used.
    EXPECT_EQ(g->resultNextButton != nullptr, c.won);
    if (c.won) {
        EXPECT_GT(g->resultNextButton->getNumberOfRunningActions(), 0u);
    }
    EXPECT_GE(effectTime(c.voice), 0.0);
}

// The space before the extension in the losing voice belongs to the file name.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PopupLayoutTest,
    ::testing::Values(
        PopupCase{true, "Congratulations!", {384, 580}, 0.8f, {249, 412}, {384, 412}, "Congratulations.mp3"},
        PopupCase{false, "Try Again!", {450, 580}, 1.f, {284, 412}, {484, 412}, "TRY AGAIN .mp3"}));

TEST_F(TimedRoundTest, ALostRoundStopsEveryEffectBeforeItsVoice) {
    enterCatch();
    const double ended = endFirstRound(false);
    harness.step(0.2);
    const double lost = effectTime("TRY AGAIN .mp3");
    EXPECT_NEAR(lost, ended + 0.1, kFrame);
    EXPECT_TRUE(effectsStoppedWithin(lost, lost));
    EXPECT_EQ(game()->resultNextButton, nullptr);
}

TEST_F(TimedRoundTest, TheLevelButtonClosesThePopupAndInputAndLeavesHalfASecondLater) {
    enterCatch();
    toPopup(true);
    const double tap = tapAt(centreOnScreen(game()->resultLevelButton));
    // The flag clears in the tap's frame, while the popup itself is only checked for scale 0
    // later, once it has had time to shrink.
    EXPECT_FALSE(game()->resultShown);
    EXPECT_FALSE(gateOpen());
    harness.step(0.6);
    EXPECT_EQ(game()->resultPopupLayer->getScaleX(), 0.f);
    EXPECT_NEAR(levelscreenSince(tap), tap + 0.5, kFrame);
}

TEST_F(TimedRoundTest, TheReplayButtonStartsANewRoundAtOnce) {
    enterCatch();
    toPopup(false);
    // A replay overwrites these fields, so the old pointers are kept first. They stay valid
    // because the old nodes remain children of the scene.
    Sprite* oldGo = game()->countdownImages[0];
    Layer* oldPopup = game()->resultPopupLayer;
    const double tap = tapAt(centreOnScreen(game()->resultReplayButton));
    EXPECT_FALSE(game()->resultShown);
    EXPECT_NE(game()->countdownImages[0], oldGo);
    EXPECT_EQ(oldGo->getParent(), game()) << "earlier countdown images stay";
    // A replay skips the story card and starts with the countdown.
    EXPECT_NEAR(effectTime("Three.mp3", tap), tap, kFrame);
    EXPECT_TRUE(gateOpen());
    harness.step(0.3);
    EXPECT_EQ(oldPopup->getScaleX(), 0.f);
    EXPECT_EQ(oldPopup->getParent(), game());
    // The new round's deadline is its own.
    harness.step(23.0);
    EXPECT_EQ(popupsSince(tap), std::vector<std::string>{"lost"});
}

TEST_F(TimedRoundTest, AfterAWonRoundsReplayItsClosedPopupRunsNothing) {
    enterCatch();
    toPopup(true);
    // The closed popup stays in the scene at scale 0, so an endless action on its button would go
    // on running unseen unless it is stopped.
    Sprite* next = game()->resultNextButton;
    ASSERT_GT(next->getNumberOfRunningActions(), 0u);
    tapAt(centreOnScreen(game()->resultReplayButton));
    harness.step(0.5);
    EXPECT_EQ(game()->resultPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(next->getNumberOfRunningActions(), 0u);
}

// The start event carries the class name, so the test looks for "ProbePhase" and not for the
// "probe" given to the scene.
class ProbePhase : public Layer {};
Scene* buildProbePhase() { return sceneHolding(createInitialised<ProbePhase>(), "probe"); }

TEST_F(TimedRoundTest, NextLeadsThroughThePhaseTableToTheMaze) {
    // The next button looks up row 5 of the phase table, so the row is set before the button is
    // tapped.
    PhaseRow maze(5, &buildProbePhase);
    enterCatch();
    toPopup(true);
    const double tap = tapAt(centreOnScreen(game()->resultNextButton));
    EXPECT_FALSE(gateOpen());
    harness.step(0.6);
    EXPECT_NEAR(startOf("ProbePhase"), tap + 0.5, kFrame);
}

TEST_F(TimedRoundTest, NextWithoutAMazeYetStaysWithThePopupAnsweringAndInputOpen) {
    // A row with a null builder makes the exit fail when its half second is over. The scene must
    // then undo the closed input and let the buttons be used again.
    PhaseRow maze(5, nullptr);
    enterCatch();
    toPopup(true);
    tapAt(centreOnScreen(game()->resultNextButton));
    harness.step(0.6);
    EXPECT_TRUE(harness.logged("Phase4_fruitCollect: the next phase is not built yet"));
    EXPECT_TRUE(gateOpen());
    EXPECT_TRUE(game()->resultShown);
    // The popup's buttons answer again.
    const double tap = tapAt(centreOnScreen(game()->resultLevelButton));
    harness.step(0.6);
    EXPECT_NEAR(levelscreenSince(tap), tap + 0.5, kFrame);
}

}  // namespace
