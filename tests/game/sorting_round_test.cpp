/*
 * Steps the sorting scene along its clock and checks what happens when: the story card, the
 * countdown, the progress bar, the result popup and the ways out to the map or the final scene.
 * Times are measured from the scene's start with at(), from the round's start with inRound(), or
 * from a chosen moment with stepUntil(). A round's popup comes 34.0 s after its countdown begins,
 * and the first 3.0 s of that are locked. Checks just before and just after a moment bracket it,
 * and one frame, 1/60 s, is the usual tolerance.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ProgressTimer.h"
#include "menus/Levelscreen.h"
#include "sorting_test_fixture.h"

using namespace engine;
using namespace sorting_test;
using menus_test::centreOnScreen;
using menus_test::gateOpen;

namespace {

constexpr const char* kWinVoice = "I enjoyed so much in the food fest,let me capture some moments.mp3";
constexpr const char* kStoryVoice = "Keep the ice creams in their appropriate places.mp3";

class SortingRoundTest : public SortingTest {
protected:
    // The first effect of `file` at or after `from`; -1 when none.
    double firstEffect(const std::string& file, double from = 0.0) const {
        // kEps lets an effect that falls on the very moment asked for count in spite of rounding.
        // The -1 for none lets callers test for presence with >= 0.0.
        for (const auto& e : harness.eventsOf("effect"))
            if (e.t >= from - kEps && e.get("file").asString() == file) return e.t;
        return -1.0;
    }
    Vec2 tagOnScreen() const { return centreOnScreen(sorting()->storyTag); }

    void tapButton(Sprite* button) { tapAt(centreOnScreen(button)); }
};

TEST_F(SortingRoundTest, TheCardEntersAt0_1SpeaksOnceAt0_6AndTheCountdownComesAt7_8) {
    enterSorting();
    Scene7* s = sorting();
    EXPECT_FALSE(gateOpen());
    at(0.95);
    EXPECT_NEAR(firstEffect("Panel Exit.mp3", start) - start, 0.1, 1.0 / 60 + kEps);
    EXPECT_NEAR(firstEffect(kStoryVoice, start) - start, 0.6, 1.0 / 60 + kEps);
    EXPECT_FALSE(gateOpen());
    at(1.05);
    EXPECT_TRUE(gateOpen());  // the transition's end, before the scene's own 3.0 s
    // The gate opens while the card is still sliding in; it reaches x = 0 within the next 0.05 s.
    EXPECT_NE(s->storyLayer->getPositionX(), 0.f);
    at(1.1);
    EXPECT_EQ(s->storyLayer->getPositionX(), 0.f);
    at(7.75);
    // Slot 3 stays null until the countdown begins, so these tests use it as the sign that it has
    // started.
    EXPECT_EQ(s->countdownImages[3], nullptr);
    EXPECT_EQ(effectsPlayed(kStoryVoice, start), 1);  // not again at 1.2 s
    at(7.8);
    ASSERT_NE(s->countdownImages[3], nullptr);
    EXPECT_EQ(s->countdownImages[3]->getLocalZOrder(), 20);
    // Full countdown scale is the flat one.
    at(7.8 + 0.83 - 1.0 / 60);
    EXPECT_NEAR(s->countdownImages[3]->getScaleY(), 0.7f * 0.8f, 0.02f);
    // The popup is due 34.0 s after the countdown: 7.8 + 34.0 = 41.8.
    at(41.75);
    EXPECT_FALSE(s->resultShown);
    at(41.8);
    EXPECT_TRUE(s->resultShown);
    EXPECT_EQ(s->resultPopupLayer->getLocalZOrder(), 160);
}

TEST_F(SortingRoundTest, ATagTapAt4StartsTheCountdownAt5AndEarlierSwipesCount) {
    enterSorting();
    at(4.0);
    const double tag = tapAt(tagOnScreen());
    // The card is leaving: the first board takes swipes before the countdown.
    at(4.3);
    swipeRight();
    EXPECT_EQ(sorting()->score, 1);
    // A timer started by a touch counts the frame that delivered it.
    stepUntil(tag, 1.0 - 2.0 / 60);
    EXPECT_EQ(sorting()->countdownImages[3], nullptr);
    stepUntil(tag, 1.0);
    EXPECT_NE(sorting()->countdownImages[3], nullptr);
    // The countdown began at about 5.0, so this is two seconds into its lock, which runs out at
    // about 8.0.
    at(7.0);
    // The countdown locks swipes for 3.0 s, and keeps the score.
    harness.touchDown(kPlace[1]);
    EXPECT_FALSE(sorting()->dragging);
    harness.touchUp(kPlace[1]);
    EXPECT_EQ(sorting()->score, 1);
    at(8.05 + 1.0 / 60);
    harness.touchDown(kPlace[1]);
    EXPECT_TRUE(sorting()->dragging);
}

// In both rounds the bar takes 30 s, but it starts at 3.0 in the first and at 4.0 after a replay.
// Half full is therefore (18 - 3) / 30 in one and (19 - 4) / 30 in the other. The first round's
// bar is full a second before its popup.
TEST_F(SortingRoundTest, TheBarFillsFrom3To33InTheFirstRoundAndFrom4To34AfterAReplay) {
    toRound();
    ProgressTimer* bar = sorting()->progressBar;
    inRound(3.0);
    EXPECT_NEAR(bar->getPercentage(), 0.f, 0.001f);
    inRound(18.0);
    EXPECT_NEAR(bar->getPercentage(), 50.f, 0.1f);
    inRound(33.0);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.f);
    inRound(34.3);
    ASSERT_TRUE(sorting()->resultShown);

    // The replay's countdown empties the bar; the new board, 3.0 s in,
    // starts it again 1.0 s later for 30 s, so it is full at the deadline.
    const double replay = tapAt(centreOnScreen(sorting()->resultReplayButton));
    EXPECT_TRUE(sorting()->replayRound);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.f);
    stepUntil(replay, 3.95);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.f);
    stepUntil(replay, 19.0);
    EXPECT_NEAR(bar->getPercentage(), 50.f, 0.1f);
    stepUntil(replay, 33.9);
    EXPECT_LT(bar->getPercentage(), 100.f);
    EXPECT_FALSE(sorting()->resultShown);
    stepUntil(replay, 34.0);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100.f);
    EXPECT_TRUE(sorting()->resultShown);
}

TEST_F(SortingRoundTest, ThirtyCorrectSwipesWinAtTheDeadlineAndTheScoreGoesOn) {
    toRound();
    inRound(3.0);
    sortCorrectly(30);
    EXPECT_FALSE(sorting()->resultShown);  // thirty do not end the round
    sortCorrectly(1);
    EXPECT_EQ(scoreText(), "31");
    inRound(34.05);
    ASSERT_TRUE(sorting()->resultShown);
    EXPECT_TRUE(sorting()->roundWon);
    EXPECT_EQ(sorting()->resultTitle->getString(), "Congratulations!");
    ASSERT_NE(sorting()->resultNextButton, nullptr);
    // The search starts at the deadline, so a clip of the same name played earlier in the round
    // could not be taken for the popup's. The time found is then the base for the win voice, due
    // 2.0 s later.
    const double popup = firstEffect("Congratulations.mp3", round + 34.0);
    EXPECT_NEAR(popup - round, 34.0, 1.0 / 60 + kEps);
    stepUntil(popup, 1.95);
    EXPECT_EQ(effectsPlayed(kWinVoice), 0);
    stepUntil(popup, 2.05);
    EXPECT_NEAR(firstEffect(kWinVoice) - popup, 2.0, 1.0 / 60 + kEps);
}

TEST_F(SortingRoundTest, TwentyNineLose) {
    toRound();
    inRound(3.0);
    sortCorrectly(29);
    inRound(34.05);
    ASSERT_TRUE(sorting()->resultShown);
    EXPECT_FALSE(sorting()->roundWon);
    EXPECT_EQ(sorting()->resultTitle->getString(), "Try Again!");
    EXPECT_GE(firstEffect("TRY AGAIN .mp3", round + 34.0), 0.0);
    // A win voice would have come at 36.0, two seconds after the popup, so waiting until 37.0
    // proves its absence.
    stepUntil(round, 37.0);
    EXPECT_EQ(effectsPlayed(kWinVoice), 0);
}

TEST_F(SortingRoundTest, ASwipeUnderWayWhenThePopupOpensIsStillJudged) {
    toRound();
    inRound(3.0);
    sortCorrectly(2);
    // The lock of the last correct swipe must be gone, or the touch below would be refused and
    // there would be no swipe under way to judge.
    waitForLock();
    // Two frames before the deadline leaves room for the touch to land while the round still runs
    // and for the next frame to open the popup.
    inRound(34.0 - 2.0 / 60);
    harness.touchDown(kPlace[1]);
    ASSERT_TRUE(sorting()->dragging);
    harness.frame();
    ASSERT_TRUE(sorting()->resultShown);
    EXPECT_FALSE(sorting()->roundWon);
    Node* top = column(3);
    // Both targets lie well past the line on their side, 310 on the left and 460 on the right, so
    // this single move is enough for a correct verdict. The score rises from 2 to 3, but the
    // result was settled when the popup opened and stays as it was.
    harness.touchMove(bottomGoesLeft() ? Vec2{250, 290} : Vec2{520, 290});
    EXPECT_EQ(sorting()->score, 3);
    EXPECT_EQ(scoreText(), "3");
    EXPECT_EQ(column(2), top);  // the column moved on behind the popup
    EXPECT_FALSE(sorting()->roundWon);
    EXPECT_EQ(sorting()->resultTitle->getString(), "Try Again!");
    harness.touchUp({250, 290});
    // No new swipe starts while the popup shows.
    harness.touchDown(kPlace[1]);
    EXPECT_FALSE(sorting()->dragging);
}

TEST_F(SortingRoundTest, AReplayBuildsANewBoard3SecondsLaterAndFreesTheVoiceLock) {
    toRound();
    inRound(3.0);
    sortCorrectly(12);
    // The voice lock lasts about 2.0 s. Praise at about 33.5 therefore still holds it when the
    // popup opens at 34.0 and when the replay button is tapped, which is the state this test
    // needs. This swipe also brings the score to 12 + 1 = 13.
    inRound(34.0 - 0.5);
    waitForLock();
    swipeRight();  // praise takes the voice lock across the popup
    inRound(34.3);
    ASSERT_TRUE(sorting()->resultShown);
    ASSERT_TRUE(sorting()->voiceBusy);
    // Held here, so that they can be asked after the scene lets them go.
    RefPtr<Sprite> oldStand(sorting()->standSprites[1]);
    RefPtr<Node> oldBottom(column(1));

    const double replay = tapAt(centreOnScreen(sorting()->resultReplayButton));
    EXPECT_FALSE(sorting()->voiceBusy);
    EXPECT_FALSE(sorting()->resultShown);
    stepUntil(replay, 2.95);
    // The old board stays, locked, with its score.
    EXPECT_EQ(sorting()->standSprites[1], oldStand.get());
    EXPECT_EQ(column(1), oldBottom.get());
    EXPECT_EQ(sorting()->score, 13);
    harness.touchDown(kPlace[1]);
    EXPECT_FALSE(sorting()->dragging);
    harness.touchUp(kPlace[1]);
    stepUntil(replay, 3.05);
    EXPECT_NE(sorting()->standSprites[1], oldStand.get());
    EXPECT_EQ(oldStand->getParent(), nullptr);
    EXPECT_EQ(oldBottom->getParent(), nullptr);
    EXPECT_EQ(sorting()->score, 0);
    EXPECT_EQ(scoreText(), "0");
    int hidden = 0;
    for (int i = 1; i <= 4; ++i) hidden += !sorting()->standSprites[i]->isVisible();
    EXPECT_EQ(hidden, 2);
    // The children found by tag and the scene's own queue must name the same new sprites; a stale
    // pointer here would leave the queue on the old column.
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(column(tag), sorting()->queueSprites[tag]);
    // Praise is heard again in the replayed round.
    const double from = harness.now();
    // Exactly one clip must be heard: had the replay left the voice lock held, this swipe would
    // score in silence.
    sortCorrectly(1);
    int praise = 0;
    for (const char* clip :
         {"Amazing.mp3", "Good Job.mp3", "Fantastic.mp3", "Perfect.mp3", "Superb.mp3", "Wow.mp3"})
        praise += effectsPlayed(clip, from);
    EXPECT_EQ(praise, 1);
}

TEST_F(SortingRoundTest, APopupButtonWithinTwoSecondsCancelsTheWinVoice) {
    toRound();
    inRound(3.0);
    sortCorrectly(30);
    inRound(34.05);
    ASSERT_TRUE(sorting()->roundWon);
    // This is 1.5 s after the popup, half a second before the win voice is due. The wait until
    // 40.0 goes well past that time.
    inRound(35.5);
    tapButton(sorting()->resultReplayButton);
    inRound(40.0);
    EXPECT_EQ(effectsPlayed(kWinVoice), 0);
}

TEST_F(SortingRoundTest, TheNextButtonOpensTheFinalSceneHalfASecondLater) {
    toRound();
    inRound(3.0);
    sortCorrectly(30);
    inRound(34.3);
    ASSERT_TRUE(sorting()->roundWon);
    const double t = tapAt(centreOnScreen(sorting()->resultNextButton));
    EXPECT_FALSE(gateOpen());
    EXPECT_FALSE(sorting()->resultShown);
    stepUntil(t, 0.45);
    // A start time before the tap means that the scene has not been opened since; once it is, the
    // value moves to about half a second after the tap.
    EXPECT_LT(startOf("Phase_8"), t);
    stepUntil(t, 0.55);
    EXPECT_NEAR(startOf("Phase_8") - t, 0.5, 1.0 / 60 + kEps);
    EXPECT_EQ(effectsPlayed(kWinVoice), 0);  // cancelled with every timer
}

TEST_F(SortingRoundTest, TheLevelButtonLeavesToTheMap) {
    toRound();
    inRound(34.3);
    ASSERT_TRUE(sorting()->resultShown);
    const double t = tapAt(centreOnScreen(sorting()->resultLevelButton));
    EXPECT_FALSE(gateOpen());
    stepUntil(t, 0.45);
    EXPECT_LT(startOf("Levelscreen"), t);
    stepUntil(t, 0.55);
    EXPECT_NEAR(startOf("Levelscreen") - t, 0.5, 1.0 / 60 + kEps);
}

TEST_F(SortingRoundTest, TheMenuButtonLeavesToTheMapHalfASecondLater) {
    toRound();
    inRound(3.0);
    // The menu button works during play, with no popup open, and takes the same half second to
    // leave as the popup's buttons.
    const double t = tapAt(centreOnScreen(sorting()->menuButton));
    stepUntil(t, 0.55);
    EXPECT_NEAR(startOf("Levelscreen") - t, 0.5, 1.0 / 60 + kEps);
    EXPECT_FALSE(gateOpen());
}

TEST_F(SortingRoundTest, TheBackKeyClosesTheShownCardThenLeavesFromAnywhereElse) {
    enterSorting();
    at(3.5);
    ASSERT_EQ(sorting()->storyLayer->getPositionX(), 0.f);
    // With the card in place the key closes it instead of leaving. It plays the panel sound and
    // shuts the gate for 4.0 s, from 3.5 to 7.5, but does not bring the countdown forward as a tap
    // on the tag does.
    harness.key();
    EXPECT_FALSE(gateOpen());
    // Searching from 3.4 keeps out the same sound from the card's entry at 0.1.
    EXPECT_GE(firstEffect("Panel Exit.mp3", start + 3.4), 0.0);
    at(3.5 + 3.95);
    EXPECT_FALSE(gateOpen());
    at(3.5 + 4.05);
    EXPECT_TRUE(gateOpen());
    // The countdown kept its time.
    at(7.75);
    EXPECT_EQ(sorting()->countdownImages[3], nullptr);
    at(7.8);
    EXPECT_NE(sorting()->countdownImages[3], nullptr);
    const double key = harness.now();
    // With the card gone the key leaves at once: the map starts within a frame, without the half
    // second that the buttons take.
    harness.key();
    EXPECT_FALSE(gateOpen());
    EXPECT_NEAR(startOf("Levelscreen"), key, 1.0 / 60 + kEps);
}

}  // namespace
