// The catch's play: the spawner, the catch zone, the two early ends, the
// round start, the drag and the girl's facing, her animations and the praise.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "catch_test_fixture.h"
#include "engine/input/EventDispatcher.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/TrackEntry.h"

using namespace engine;
using catch_test::kChiliInZone;
using catch_test::kFrame;
using catch_test::kIngredientAside;
using catch_test::kIngredientInZone;

namespace {

// Shared moves for the play tests. Each test starts from a scene of its own and drives the game
// either through the harness (frames, touches) or by making items directly, then reads the game's
// public fields.
class CatchPlayTest : public catch_test::CatchTest {
protected:
    // Into the first round's play, spawner and catch test running.
    void toPlay() {
        enterCatch();
        // 2.6 s lies just after the round start at 2.5 s and before the first spawn at 3.0 s, so a
        // test has about 0.4 s in which the only items are those it makes itself.
        inRound(2.6);
    }
    // One good catch or one chili now, in this frame's catch test.
    void catchOne(uint32_t draw) {
        // Each call costs one frame, so fourteen catches in a row take about 0.23 s and still end
        // before the spawner's first item.
        itemInZone(draw);
        harness.frame();
    }
    int effectsSince(const std::string& file, double from) const { return effectsPlayed(file, from); }
    std::string trackAnimation() const {
        // The idle and run picks play on track 1. An empty string means that nothing has been
        // picked yet.
        auto* entry = game()->girlSkeleton->getCurrent(1);
        return entry && entry->getAnimation() ? entry->getAnimation()->getName() : "";
    }
};

// Two raw draws and the item they must give: the kind is kindDraw % 11 + 1 and x is xDraw % 401 +
// 150. Opacity tells the chili (254) from the ingredients (255).
struct SpawnCase {
    uint32_t kindDraw;
    uint32_t xDraw;
    float x;
    uint8_t opacity;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const SpawnCase& c, std::ostream* os) { *os << "draws " << c.kindDraw << ", " << c.xDraw; }

class SpawnTest : public CatchPlayTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnTest, AnItemTakesItsKindThenItsPlaceAndFallsInFourSeconds) {
    const SpawnCase c = GetParam();
    enterCatch();
    at(2.0);
    // The order of the two draws is part of the test. With {0, 400}, a spawner that drew the place
    // first would make kind 5 at x 150 instead of a chili at x 550.
    setRandomSequence({c.kindDraw, c.xDraw});
    game()->fruitGenrate();
    Sprite* made = game()->newestItem;
    ASSERT_EQ(made, item(1));
    EXPECT_EQ(game()->spawnCount, 1);
    EXPECT_EQ(made->getLocalZOrder(), 0);
    EXPECT_EQ(made->getOpacity(), c.opacity);
    EXPECT_EQ(made->getPosition(), Vec2(c.x, 1500));
    EXPECT_FLOAT_EQ(made->getScaleY(), 0.8f);
    harness.step(2.0);
    // Falling from 1500 to -300 in 4 s is 450 units a second, which gives 600 at half time. The
    // tolerance of 8 is a little more than one frame's fall of 7.5.
    EXPECT_NEAR(made->getPositionY(), 600.f, 8.f);
    harness.step(2.0 + kFrame);
    EXPECT_EQ(made->getPosition(), Vec2(c.x, -300));
    EXPECT_EQ(made->getParent(), game()) << "items stay in the scene";
}

// The third case goes through the remainder: 1202 % 401 is 400, the largest possible, so x is 550,
// the right end of the range, and 10 % 11 + 1 is 11, the highest kind.
INSTANTIATE_TEST_SUITE_P(Draws, SpawnTest,
                         ::testing::Values(SpawnCase{0, 400, 550, 254},   // kind 1: the chili
                                           SpawnCase{400, 0, 150, 255},   // kind 5
                                           SpawnCase{10, 1202, 550, 255}  // kind 11
                                           ));

TEST_F(CatchPlayTest, ItemsComeEveryHalfSecondFromThreeSecondsAndTagsRunOnAcrossRounds) {
    enterCatch();
    inRound(3.0 - kFrame);
    EXPECT_EQ(game()->spawnCount, 0);
    inRound(3.0 + kFrame);
    EXPECT_EQ(game()->spawnCount, 1);
    inRound(5.0 + kFrame);
    // Spawns at 3.0, 3.5, 4.0, 4.5 and 5.0 s make five.
    EXPECT_EQ(game()->spawnCount, 5);

    inRound(23.5);
    const int firstRound = game()->spawnCount;
    ASSERT_TRUE(game()->popupOpen() && game()->resultReplayButton) << "the round's result popup is not up";
    tapAt(menus_test::centreOnScreen(game()->resultReplayButton));
    // A replayed round is timed from the tap on the replay button and not from the scene's start,
    // so inRound() no longer fits here.
    stepUntil(harness.now(), 3.0 + kFrame);
    // The count is not reset between rounds. Since it also gives the tags, a first-round item
    // keeps its tag to itself, and item(1) still finds it.
    EXPECT_EQ(game()->spawnCount, firstRound + 1);
    EXPECT_EQ(game()->newestItem, item(firstRound + 1));
    EXPECT_NE(item(1), nullptr);
}

TEST_F(CatchPlayTest, OnlyTheZoneCatchesAndEachItemCountsOnce) {
    toPlay();
    Sprite* beside = itemInZone(kIngredientInZone);
    // 140 units to the side is enough to miss the zone, while the height stays the same, so only
    // the horizontal distance decides.
    beside->setPositionX(game()->catchZone->getPositionX() + 140);
    Sprite* caught = itemInZone(kIngredientInZone);
    harness.step(0.5);  // the caught item would still be in the zone all this time
    EXPECT_EQ(game()->score, 1);
    EXPECT_EQ(game()->scoreLabel->getString(), "1");
    // A caught item changes its z-order and shrinks to nothing; the z-order is what tells caught
    // from uncaught in these tests.
    EXPECT_EQ(caught->getLocalZOrder(), Phase4_fruitCollect::kCaughtZ);
    EXPECT_EQ(caught->getScaleX(), 0.f);
    EXPECT_EQ(beside->getLocalZOrder(), 0);
}

TEST_F(CatchPlayTest, SeveralItemsAreCaughtInOneFrame) {
    toPlay();
    itemInZone(kIngredientInZone);
    itemInZone(kIngredientInZone);
    itemInZone(kChiliInZone);
    harness.frame();
    EXPECT_EQ(game()->score, 2);
    EXPECT_EQ(game()->lives, 2);
    // Hearts go from the highest index down: the loss that takes lives from 3 to 2 shrinks heart 3
    // and leaves heart 2 alone.
    EXPECT_EQ(game()->lifeHeart[3]->getScaleX(), 0.f);
    EXPECT_GT(game()->lifeHeart[2]->getScaleX(), 0.f);
}

TEST_F(CatchPlayTest, FifteenCatchesWinOneSecondLaterWithTheBarFrozen) {
    toPlay();
    // Starting at 1 makes this fourteen catches, one short of the win, so that the deciding catch
    // can be timed on its own.
    for (int n = 1; n < Phase4_fruitCollect::kWinningScore; ++n) catchOne(kIngredientInZone);
    const int spawned = game()->spawnCount;
    catchOne(kIngredientInZone);
    const double won = harness.now();
    const float fill = game()->progressBar->getPercentage();
    // Opacity 250 on the girl marks a round that has ended early, by a win or by a loss. During
    // play she has 255 or 254, depending on the way she faces.
    EXPECT_EQ(game()->girlSkeleton->getOpacity(), 250);

    stepUntil(won, 1.0 - kFrame);
    EXPECT_TRUE(popupsSince(0).empty());
    stepUntil(won, 1.0 + kFrame);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"won"});
    EXPECT_EQ(game()->progressBar->getPercentage(), fill);
    // The one extra item is the fifteenth, which catchOne makes itself. The win comes at about
    // 2.85 s of the round, so a spawner still running would have added items at 3.0 and 3.5 s
    // before this check.
    EXPECT_EQ(game()->spawnCount, spawned + 1) << "spawning stopped with the fifteenth catch";
    // The phase burst replaces the tool burst of the same catch.
    EXPECT_EQ(effectsSince("particle.mp3", won), 1);
    EXPECT_EQ(effectsSince("particle 1.mp3", won), 0);
    // The deadline was cancelled.
    inRound(30.0);
    // 30 s is well beyond the deadline at 23 s, which would have added a "lost" had it still been
    // pending.
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"won"});
}

TEST_F(CatchPlayTest, TheLastChiliLosesATenthOfASecondLater) {
    toPlay();
    catchOne(kChiliInZone);
    catchOne(kChiliInZone);
    EXPECT_EQ(game()->lifeHeart[3]->getScaleX(), 0.f);
    EXPECT_EQ(game()->lifeHeart[2]->getScaleX(), 0.f);
    EXPECT_GT(game()->lifeHeart[1]->getScaleX(), 0.f);
    catchOne(kChiliInZone);
    const double lost = harness.now();
    EXPECT_EQ(game()->lives, 0);
    EXPECT_EQ(game()->girlSkeleton->getOpacity(), 250);
    EXPECT_EQ(effectsSince("Ingredients Collect.mp3", 0), 3) << "a chili sounds like an ingredient";
    // A loss shows its popup after 0.1 s, where a win waits a full second.
    stepUntil(lost, 0.1 + kFrame);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"lost"});
}

TEST_F(CatchPlayTest, FourteenCatchesAtTheDeadlineLose) {
    toPlay();
    for (int n = 0; n < Phase4_fruitCollect::kWinningScore - 1; ++n) catchOne(kIngredientInZone);
    // No chili was caught, so nothing but the deadline at 23.0 s can end this round.
    inRound(23.0 + kFrame);
    EXPECT_EQ(game()->score, 14);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"lost"});
}

TEST_F(CatchPlayTest, TheFifteenthCatchJustBeforeTheDeadlineOpensOnePopup) {
    toPlay();
    for (int n = 1; n < Phase4_fruitCollect::kWinningScore; ++n) catchOne(kIngredientInZone);
    // A catch at 22.8 s puts the win popup at 23.8 s, after the deadline at 23.0 s. The catch
    // therefore has to cancel the deadline, or "lost" would come first.
    inRound(22.8);
    catchOne(kIngredientInZone);
    inRound(25.0);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"won"});
    EXPECT_NEAR(effectTime("Congratulations.mp3"), start() + catch_test::kCountdown + 23.8, 2 * kFrame);
}

TEST_F(CatchPlayTest, TwoChiliesInTheFrameOfTheLastLifeEndTheRoundOnce) {
    toPlay();
    catchOne(kChiliInZone);
    catchOne(kChiliInZone);
    Sprite* last = itemInZone(kChiliInZone);
    Sprite* after = itemInZone(kChiliInZone);
    // Items are judged in tag order, so the chili made first takes the last life and ends the
    // round. The pass must stop there; going on would take lives below zero and end the round
    // twice.
    harness.frame();
    EXPECT_EQ(game()->lives, 0);
    EXPECT_EQ(last->getLocalZOrder(), Phase4_fruitCollect::kCaughtZ);
    EXPECT_EQ(after->getLocalZOrder(), 0) << "judged after the round ended";
    harness.step(0.5);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{"lost"});
}

struct LastFrameCase {
    bool ingredientFirst;
    const char* outcome;
    int score;
    int lives;
};
void PrintTo(const LastFrameCase& c, std::ostream* os) {
    *os << (c.ingredientFirst ? "ingredient" : "chili") << " first";
}

class LastFrameTest : public CatchPlayTest, public ::testing::WithParamInterface<LastFrameCase> {};

// Brings the round to 14 catches and one life, then puts the deciding ingredient and the deciding
// chili into the same frame. Whichever has the lower tag ends the round, and the other is not
// judged: ingredient first gives 15 and 1, chili first gives 14 and 0.
TEST_P(LastFrameTest, TheFifteenthIngredientAndTheLastChiliTogetherGoByTagOrder) {
    const LastFrameCase c = GetParam();
    toPlay();
    for (int n = 1; n < Phase4_fruitCollect::kWinningScore; ++n) catchOne(kIngredientInZone);
    catchOne(kChiliInZone);
    catchOne(kChiliInZone);
    itemInZone(c.ingredientFirst ? kIngredientInZone : kChiliInZone);
    itemInZone(c.ingredientFirst ? kChiliInZone : kIngredientInZone);
    harness.frame();
    EXPECT_EQ(game()->score, c.score);
    EXPECT_EQ(game()->lives, c.lives);
    // 1.2 s covers both the loss's 0.1 s and the win's 1 s, so a second popup from the other item
    // would show up too.
    harness.step(1.2);
    EXPECT_EQ(popupsSince(0), std::vector<std::string>{c.outcome});
}

INSTANTIATE_TEST_SUITE_P(Orders, LastFrameTest,
                         ::testing::Values(LastFrameCase{true, "won", 15, 1},
                                           LastFrameCase{false, "lost", 14, 0}));

TEST_F(CatchPlayTest, TheRoundStartPutsTheGirlAndTheRoundBackButKeepsTheTags) {
    toPlay();
    for (int n = 0; n < 3; ++n) catchOne(kChiliInZone);
    harness.step(0.5);
    const int spawned = game()->spawnCount;
    ASSERT_TRUE(game()->popupOpen() && game()->resultReplayButton) << "the round's result popup is not up";
    tapAt(menus_test::centreOnScreen(game()->resultReplayButton));
    const double replay = harness.now();

    // A drag begun in the countdown is snapped back by the round start.
    const Vec2 girl = game()->girlSkeleton->getPosition() + Vec2(0, 100);
    harness.touchDown(girl);
    harness.touchMove(girl + Vec2(200, 0));
    ASSERT_TRUE(game()->dragging);
    ASSERT_NE(game()->girlShadow->getPosition(), Vec2(170, 46));
    // The round start falls 2.5 s after the replay. The first spawn is due at 3.0 s, which is why
    // spawnCount can still be compared with its old value below.
    stepUntil(replay, 2.5 + kFrame);
    Phase4_fruitCollect* g = game();
    EXPECT_EQ(g->girlSkeleton->getPosition(), Vec2(209, 46));
    EXPECT_FLOAT_EQ(g->girlSkeleton->getScaleX(), 0.7f);
    // With the girl at x 209 facing right, the zone's rest place is 209 + 78 = 287.
    EXPECT_EQ(g->catchZone->getPosition(), Vec2(287, 351));
    EXPECT_EQ(g->girlShadow->getPosition(), Vec2(170, 46)) << "the shadow goes back under the girl";
    for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(g->lifeHeart[n]->getScaleY(), 0.8f) << "heart " << n;
    EXPECT_EQ(g->lives, 3);
    EXPECT_EQ(g->score, 0);
    EXPECT_EQ(g->scoreLabel->getString(), "0");
    EXPECT_FALSE(g->resultShown);
    EXPECT_EQ(g->spawnCount, spawned);
    // The next move brings her under the finger again.
    harness.touchMove(girl + Vec2(220, 0));
    EXPECT_FLOAT_EQ(g->girlSkeleton->getPositionX(), girl.x + 220);
    harness.touchUp(girl + Vec2(220, 0));
}

TEST_F(CatchPlayTest, AfterAnEarlyEndADragUnderWayFollowsButNoNewOneStarts) {
    toPlay();
    const Vec2 girl = game()->girlSkeleton->getPosition() + Vec2(0, 100);
    harness.touchDown(girl);
    harness.touchMove(girl + Vec2(10, 0));
    // The third chili ends the round while the finger is still down. The drag that is already held
    // must go on following.
    for (int n = 0; n < 3; ++n) catchOne(kChiliInZone);
    harness.touchMove(girl + Vec2(60, 0));
    EXPECT_FLOAT_EQ(game()->girlSkeleton->getPositionX(), girl.x + 60);
    harness.touchUp(girl + Vec2(60, 0));

    const Vec2 again = game()->girlSkeleton->getPosition() + Vec2(0, 100);
    harness.touchDown(again);
    // The end of the round refuses new touches on the girl, so the move that follows has nothing
    // to drag.
    EXPECT_FALSE(game()->dragging);
    harness.touchMove(again + Vec2(50, 0));
    EXPECT_FLOAT_EQ(game()->girlSkeleton->getPositionX(), again.x);
    harness.touchUp(again + Vec2(50, 0));
}

TEST_F(CatchPlayTest, ASecondFingerIsIgnoredWhileTheGirlIsDragged) {
    toPlay();
    const Vec2 girl = game()->girlSkeleton->getPosition() + Vec2(0, 100);
    harness.touchDown(girl);
    auto* director = Director::getInstance();
    // The second finger is queued by hand under its own id, since a full press and release on the
    // menu button has to happen during the drag.
    director->queueTouch(EventDispatcher::TouchPhase::BEGAN, 1,
                         menus_test::centreOnScreen(game()->menuButton));
    harness.frame();
    director->queueTouch(EventDispatcher::TouchPhase::ENDED, 1,
                         menus_test::centreOnScreen(game()->menuButton));
    harness.touchMove(girl + Vec2(40, 0));
    EXPECT_FLOAT_EQ(game()->girlSkeleton->getPositionX(), girl.x + 40);
    harness.touchUp(girl + Vec2(40, 0));
    harness.step(0.6);
    EXPECT_TRUE(menus_test::gateOpen());
    // A latest level map start that is older than this scene means the menu button did not leave
    // the catch.
    EXPECT_LT(startOf("Levelscreen"), start());
}

TEST_F(CatchPlayTest, TwoCatchesWithinATenthOfASecondGiveOneBurst) {
    toPlay();
    const double from = harness.now();
    catchOne(kIngredientInZone);
    // The second catch comes about 0.07 s after the first, inside the tenth of a second, and its
    // burst is dropped. The third comes later than that and gets its own.
    harness.step(0.05);
    catchOne(kIngredientInZone);
    harness.step(0.3);
    EXPECT_EQ(effectsSince("particle 1.mp3", from), 1);
    catchOne(kIngredientInZone);
    harness.step(0.3);
    EXPECT_EQ(effectsSince("particle 1.mp3", from), 2);
}

TEST_F(CatchPlayTest, PraiseWaitsTwoSecondsAfterTheLastOne) {
    toPlay();
    const double from = harness.now();
    // Any of the five voices may be drawn, so they are counted together.
    auto praises = [&] {
        int n = 0;
        for (const char* f : {"Amazing.mp3", "Good Job.mp3", "Perfect.mp3", "Superb.mp3", "Well Done.mp3"})
            n += effectsSince(f, from);
        return n;
    };
    catchOne(kIngredientInZone);
    harness.step(1.9);
    // This catch, about 1.92 s after the praise, is too early for another and must not restart the
    // wait. The next one comes about 2.13 s after the praise but only 0.22 s after this catch, and
    // is praised.
    catchOne(kIngredientInZone);
    EXPECT_EQ(praises(), 1);
    EXPECT_EQ(effectsSince("Ingredients Collect.mp3", from), 2);
    harness.step(0.2);
    catchOne(kIngredientInZone);
    EXPECT_EQ(praises(), 2);
}

struct FacingCase {
    const char* name;
    std::vector<float> path;  // finger x, one move each
    bool facesRight;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class FacingTest : public CatchPlayTest, public ::testing::WithParamInterface<FacingCase> {};

// The girl keeps her facing between the two lines. Going beyond x 705 turns her left, while 705
// itself does not; once she faces left, 130 is not far enough to turn her back and 100 is.
TEST_P(FacingTest, TheGirlTurnsOnlyAcrossTheTwoTurningLines) {
    const FacingCase c = GetParam();
    toPlay();
    const float y = game()->girlSkeleton->getPositionY() + 100;
    harness.touchDown({209, y});
    for (float x : c.path) harness.touchMove({x, y});
    Phase4_fruitCollect* g = game();
    EXPECT_EQ(g->girlSkeleton->getOpacity(), c.facesRight ? 255 : 254);
    EXPECT_FLOAT_EQ(g->girlSkeleton->getScaleX(), c.facesRight ? 0.7f : -0.7f);
    const float t = c.path.back();
    // The zone sits 78 units in front of her and changes sides when she turns: with the finger at
    // 600 it is at 678 facing right and at 522 facing left.
    EXPECT_EQ(g->catchZone->getPosition(), Vec2(c.facesRight ? t + 78 : t - 78, 351));
    EXPECT_EQ(g->girlSkeleton->getPositionX(), t);
    EXPECT_EQ(g->girlShadow->getPositionX(), t);
    harness.touchUp({t, y});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FacingTest,
    ::testing::Values(FacingCase{"left edge and back", {120, 40, 209}, true},
                      FacingCase{"past the right line and back", {500, 720, 600}, false},
                      FacingCase{"right line reached, not passed", {705, 600}, true},
                      FacingCase{"left after right, then back right", {720, 600, 100, 200}, true},
                      FacingCase{"facing left, on to the left edge", {720, 600, 300, 130}, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so spaces
        // and commas are replaced. The cast is needed because isalnum is undefined for negative
        // char values.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(CatchPlayTest, WithTheGirlFacingLeftWhatMeetsHerRightSideIsNotCaught) {
    toPlay();
    const float y = game()->girlSkeleton->getPositionY() + 100;
    harness.touchDown({209, y});
    harness.touchMove({720, y});
    harness.touchMove({400, y});
    Sprite* right = itemInZone(kIngredientInZone);
    // The trip to 720 has turned her left, so the zone is at 400 - 78 = 322. This item is moved to
    // 478, where the zone would be if she still faced right.
    right->setPosition({400 + 78, 351});
    harness.frame();
    EXPECT_EQ(game()->score, 0);
    itemInZone(kIngredientInZone);
    harness.frame();
    EXPECT_EQ(game()->score, 1);
    harness.touchUp({400, y});
}

struct PickCase {
    bool laugh;
    uint32_t draw;
    bool running;
    const char* animation;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.animation; }

class PickTest : public CatchPlayTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, EachPickSetsItsAnimationAndQueuesIdle) {
    const PickCase c = GetParam();
    enterCatch();
    // A pending laugh wins over the draw, whatever its value, and is used up by the pick.
    game()->laughNext = c.laugh;
    setRandomSequence({c.draw});
    if (c.running)
        game()->runAnimation();
    else
        game()->idealAnimation();
    EXPECT_EQ(trackAnimation(), c.animation);
    auto* queued = game()->girlSkeleton->getCurrent(1)->getNext();
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->getAnimation()->getName(), "Idle");
    // The Idle queued behind a run loops, while the one behind an idle pick plays once.
    EXPECT_EQ(queued->getLoop(), c.running);
    EXPECT_FALSE(game()->laughNext);
}

INSTANTIATE_TEST_SUITE_P(Picks, PickTest,
                         ::testing::Values(PickCase{false, 0, false, "Idle_EB"},
                                           PickCase{false, 1, false, "Idle"},
                                           PickCase{true, 0, false, "Laugh"}, PickCase{false, 0, true, "Run"},
                                           PickCase{false, 1, true, "Run_EB"},
                                           PickCase{true, 1, true, "Run_Laugh"}));

TEST_F(CatchPlayTest, TheGirlIdlesEveryLoopRunsWhileDraggedAndLaughsAfterACatch) {
    enterCatch();
    at(1.6666 - kFrame);
    EXPECT_EQ(trackAnimation(), "") << "the set-up pose until the first idle pick";
    at(1.6666 + kFrame);
    // The fixture's standing draw of 400 gives the same picks as draw 0: Idle_EB at rest and Run
    // in a drag.
    EXPECT_EQ(trackAnimation(), "Idle_EB");

    inRound(2.6);
    const float y = game()->girlSkeleton->getPositionY() + 100;
    harness.touchDown({209, y});
    harness.touchMove({215, y});
    const double firstMove = harness.now();
    for (int n = 0; n < 55; ++n) harness.touchMove({215.f + n, y});
    // Guards the test's own timing: the 55 moves must last at least 0.8333 s, or the run pick
    // would not be due yet.
    ASSERT_GE(harness.now(), firstMove + 0.8333);
    EXPECT_EQ(trackAnimation(), "Run");
    harness.touchUp({270, y});
    const double up = harness.now();
    catchOne(kIngredientInZone);
    // Lifting the finger starts the idle wait of 1.6666 s anew, and the catch made meanwhile turns
    // that pick into a laugh.
    stepUntil(up, 1.6666 + kFrame);
    EXPECT_EQ(trackAnimation(), "Laugh");
}

}  // namespace
