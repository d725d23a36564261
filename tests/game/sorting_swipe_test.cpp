/*
 * Drives single swipes on the column of three ice creams and checks the verdict and its effects. A
 * touch starts a swipe if it lands on the bottom ice cream or in the band and no lock holds; moves
 * are then judged against the side of that ice cream's stand. A correct verdict adds a point,
 * sends the bottom one to the top as a new kind and locks for 0.5 s, while a wrong one changes no
 * ice cream and locks for 1.2 s. A separate voice lock of about 2 s governs the spoken clips.
 * Swipes made back to back must therefore wait for the first lock, and tests of speech for the
 * second.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "sorting_test_fixture.h"

using namespace engine;
using namespace sorting_test;

namespace {

class SortingSwipeTest : public SortingTest {
protected:
    // Praise and wrong-way clips played since `from`.
    int voiceClips(double from) const {
        // Praise and wrong-way clips are counted together because they share one voice lock, so a
        // clip of either sort silences the other.
        int n = 0;
        for (const char* clip : {"Amazing.mp3", "Good Job.mp3", "Fantastic.mp3", "Perfect.mp3", "Superb.mp3",
                                 "Wow.mp3", "o aww not there.mp3", "No that's wrong way.mp3"})
            n += effectsPlayed(clip, from);
        return n;
    }
    // Correct swipes until the bottom ice cream belongs to a stand on that side.
    void untilBottomGoes(bool left) {
        // The next ice cream is random, so this sorts until one fits and gives up after 30 tries
        // instead of looping for ever.
        for (int i = 0; i < 30 && bottomGoesLeft() != left; ++i) sortCorrectly(1);
        waitForLock();
        // A failed ASSERT returns from this helper alone, not from the test that called it, and it
        // compiles only because the helper returns void.
        ASSERT_EQ(bottomGoesLeft(), left);
    }
};

struct StartCase {
    const char* what;
    Vec2 at;
    bool starts;
};
// GoogleTest finds this overload by the argument's type and prints the case's description in place
// of its raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class SortingStartTest : public SortingSwipeTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SortingStartTest, ASwipeStartsOnTheBottomIceCreamOrInTheBandAtAnyHeight) {
    toPlay();
    harness.touchDown(GetParam().at);
    EXPECT_EQ(sorting()->dragging, GetParam().starts);
    if (GetParam().starts) {
        // The start point is kept because the verdict depends on it: moving away is measured from
        // where the finger came down, not from the column.
        EXPECT_EQ(sorting()->dragStart, GetParam().at);
    }
}

// The ice creams are 110 wide at the column's x: their boxes reach 330..440,
// wider than the band 340..432.
INSTANTIATE_TEST_SUITE_P(Points, SortingStartTest,
                         ::testing::Values(StartCase{"bottom ice cream left of the band", {332, 290}, true},
                                           StartCase{"bottom ice cream right of the band", {438, 250}, true},
                                           StartCase{"band's left edge, near the floor", {340, 10}, true},
                                           StartCase{"band's right edge, at the top", {432, 1010}, true},
                                           StartCase{"middle ice cream outside the band", {335, 539}, false},
                                           StartCase{"top ice cream outside the band", {437, 777}, false},
                                           StartCase{"just left of the band", {339.5f, 100}, false},
                                           StartCase{"stand", {656, 281}, false}));

// Verdict cases for a stand on the left; the right side mirrors them about
// the column (x -> 770 - x puts 310 at 460).
struct VerdictCase {
    const char* what;
    // Values are given for a stand on the left. For the right, a start of 380 becomes 390 and a
    // move to 381 becomes 389, again one unit away from the stand.
    float startX;
    float moveX;
    int verdict;  // 1 correct, -1 wrong, 0 undecided
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.what; }

class SortingVerdictTest : public SortingSwipeTest,
                           public ::testing::WithParamInterface<std::tuple<bool, VerdictCase>> {};

// A move is correct once it is strictly past the line, x below 310 on the left or above 460 on the
// right. It is wrong as soon as it lies on the far side of its own start, even by one unit.
// Anything between, the line itself included, leaves the swipe open for a later move.
TEST_P(SortingVerdictTest, TheMoveDecidesByTheStandsSideAndWhereTheSwipeBegan) {
    const bool left = std::get<0>(GetParam());
    const VerdictCase& c = std::get<1>(GetParam());
    const auto mirrored = [left](float x) { return left ? x : 770.f - x; };
    toPlay();
    untilBottomGoes(left);
    const int scoreBefore = sorting()->score;
    Node* bottom = column(1);

    // Sounds from the swipes that brought up a fitting ice cream must go first, or front() would
    // return one of those.
    harness.clearRecords();
    harness.touchDown({mirrored(c.startX), 250});
    ASSERT_TRUE(sorting()->dragging);
    harness.touchMove({mirrored(c.moveX), 300});
    switch (c.verdict) {
        case 1:
            EXPECT_EQ(sorting()->score, scoreBefore + 1);
            EXPECT_NE(column(1), bottom);
            // A verdict ends the swipe, so further moves of the same finger cannot score twice.
            EXPECT_FALSE(sorting()->dragging);
            break;
        case -1:
            EXPECT_EQ(sorting()->score, scoreBefore);
            EXPECT_EQ(harness.effects().front(), "wrong Drag.mp3");
            EXPECT_FALSE(sorting()->dragging);
            break;
        default:
            EXPECT_EQ(sorting()->score, scoreBefore);
            EXPECT_TRUE(harness.effects().empty());
            EXPECT_TRUE(sorting()->dragging);
    }
    // Whatever the verdict, the ice cream has not followed the finger.
    EXPECT_EQ(bottom->getPosition(), kPlace[c.verdict == 1 ? 3 : 1]);
}

INSTANTIATE_TEST_SUITE_P(
    BothSides, SortingVerdictTest,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(VerdictCase{"past the line", 380, 309, 1},
                                         VerdictCase{"on the line is not past it", 380, 310, 0},
                                         VerdictCase{"towards the stand, not yet past the line", 400, 350, 0},
                                         VerdictCase{"not moved sideways", 380, 380, 0},
                                         VerdictCase{"away from the stand", 380, 381, -1})),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "past the
        // line" on the left becomes Left_past_the_line. The names must also stay distinct after
        // the replacement.
        std::string name =
            std::string(std::get<0>(info.param) ? "Left_" : "Right_") + std::get<1>(info.param).what;
        // The cast matters because isalnum is undefined for a negative char.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(SortingSwipeTest, ACorrectSwipeMovesTheColumnDownAndRefillsTheTop) {
    toPlay();
    // The three nodes are reused, not rebuilt, so pointers taken before the swipe show how the
    // tags move round: 1 goes to 3, 2 to 1 and 3 to 2.
    Node* swiped = column(1);
    Node* middle = column(2);
    Node* top = column(3);
    harness.clearRecords();
    const double t = harness.now();
    swipeRight();

    EXPECT_EQ(column(3), swiped);
    EXPECT_EQ(column(1), middle);
    EXPECT_EQ(column(2), top);
    // The swiped one is the refill: shown at the top as a kind of a visible
    // stand, with that kind's z order.
    EXPECT_TRUE(swiped->isVisible());
    EXPECT_EQ(swiped->getPosition(), kPlace[3]);
    const int refill = kindAt(3);
    EXPECT_TRUE(standOfGroup(groupOf(refill))->isVisible());
    EXPECT_EQ(swiped->getLocalZOrder(), 6 - groupOf(refill));
    // The refill's kind is written to slot 7, the first of the slots that held the opening draw.
    EXPECT_EQ(refill, sorting()->kindTable[7]);
    EXPECT_EQ(sorting()->score, 1);
    EXPECT_EQ(scoreText(), "1");
    EXPECT_TRUE(sorting()->lastSwipeCorrect);

    // The others slide down in 0.5 s, which also holds the lock.
    EXPECT_GT(middle->getPositionY(), kPlace[1].y);
    stepUntil(t, 0.45);
    harness.touchDown(kPlace[1]);
    EXPECT_FALSE(sorting()->dragging);
    harness.touchUp(kPlace[1]);
    stepUntil(t, 0.6);
    EXPECT_EQ(middle->getPosition(), kPlace[1]);
    EXPECT_EQ(top->getPosition(), kPlace[2]);
    harness.touchDown(kPlace[1]);
    EXPECT_TRUE(sorting()->dragging);

    const auto played = harness.effects();
    // The size is checked with ASSERT because the lines below index into the list. Order counts
    // too: praise comes before the drag sound, and the burst is later.
    ASSERT_GE(played.size(), 3u);
    EXPECT_TRUE(std::set<std::string>(
                    {"Amazing.mp3", "Good Job.mp3", "Fantastic.mp3", "Perfect.mp3", "Superb.mp3", "Wow.mp3"})
                    .count(played[0]));
    EXPECT_EQ(played[1], "Ice Creeam drag.mp3");
    EXPECT_EQ(effectsPlayed("particle 1.mp3", t), 1);
    // The burst comes 0.1 s after the verdict, with its own sound.
    double dragAt = -1, burstAt = -1;
    for (const auto& e : harness.eventsOf("effect")) {
        if (e.get("file").asString() == "Ice Creeam drag.mp3") dragAt = e.t;
        if (e.get("file").asString() == "particle 1.mp3") burstAt = e.t;
    }
    EXPECT_NEAR(burstAt - dragAt, 0.1, 1.0 / 60 + kEps);
}

TEST_F(SortingSwipeTest, AWrongSwipeChangesNothingAndLocksForItsPulses) {
    toPlay();
    // Index 0 is a filler so that the tags 1 to 3 can be used as indices directly.
    Node* before[4] = {nullptr, column(1), column(2), column(3)};
    const int kinds[4] = {0, kindAt(1), kindAt(2), kindAt(3)};
    harness.clearRecords();
    const double t = harness.now();
    swipeWrong();

    for (int tag = 1; tag <= 3; ++tag) {
        EXPECT_EQ(column(tag), before[tag]);
        EXPECT_EQ(kindAt(tag), kinds[tag]);
        EXPECT_EQ(column(tag)->getPosition(), kPlace[tag]);
    }
    EXPECT_EQ(sorting()->score, 0);
    EXPECT_EQ(scoreText(), "0");
    EXPECT_FALSE(sorting()->lastSwipeCorrect);
    const auto played = harness.effects();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], "wrong Drag.mp3");
    EXPECT_TRUE(played[1] == "o aww not there.mp3" || played[1] == "No that's wrong way.mp3");

    // The sign pops up at once and pulses with the ice cream for 1.2 s.
    Sprite* sign = sorting()->wrongSign;
    EXPECT_GT(sign->getScaleX(), 0.f);
    stepUntil(t, 0.2);
    // Sprites here have a flat vertical scale of 0.8, so a pulse of 1.1 shows as 1.1 in x and 0.88
    // in y.
    EXPECT_NEAR(sign->getScaleY(), 1.1f * 0.8f, 0.02f);
    EXPECT_NEAR(column(1)->getScaleX(), 1.1f, 0.02f);
    // This is still inside the 1.2 s lock, so the touch is refused and no swipe starts with it.
    stepUntil(t, 1.1);
    harness.touchDown(kPlace[1]);
    EXPECT_FALSE(sorting()->dragging);
    // A finger that came down during the lock judges nothing when it moves later.
    stepUntil(t, 1.3);
    // The two moves go past the lines on both sides, so whichever side the stand is on, one of
    // them would have been judged had the swipe been live.
    harness.touchMove({100, 290});
    harness.touchMove({700, 290});
    harness.touchUp({700, 290});
    // A scale of 0 is the sign's resting state; it is hidden by size, not by visibility.
    EXPECT_EQ(sign->getScaleX(), 0.f);
    EXPECT_FLOAT_EQ(column(1)->getScaleY(), 0.8f);
    EXPECT_EQ(effectsPlayed("wrong Drag.mp3", t), 1);
    EXPECT_EQ(effectsPlayed("Ice Creeam drag.mp3", t), 0);
    harness.touchDown(kPlace[1]);
    EXPECT_TRUE(sorting()->dragging);
}

TEST_F(SortingSwipeTest, ATouchThatDoesNotMoveJudgesNothingAndTheMenuHidesOnlyWhileJudging) {
    toPlay();
    Sprite* menu = sorting()->menuButton;
    harness.tap(kPlace[1]);
    EXPECT_EQ(sorting()->score, 0);
    EXPECT_TRUE(menu->isVisible());

    // A move with no swipe under way hides nothing.
    harness.touchDown({600, 600});
    harness.touchMove({100, 600});
    EXPECT_TRUE(menu->isVisible());
    harness.touchUp({100, 600});

    // From 385, a move to 370 or 400 heads towards the stand but stops short of 310 or 460. The
    // swipe stays open, and only in that state is the menu button hidden.
    const float towards = bottomGoesLeft() ? 370.f : 400.f;  // undecided either way
    harness.touchDown({385, 290});
    harness.touchMove({towards, 290});
    EXPECT_TRUE(sorting()->dragging);
    EXPECT_FALSE(menu->isVisible());
    harness.touchUp({towards, 290});
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(sorting()->score, 0);
}

TEST_F(SortingSwipeTest, HiddenStandsAreRevealedAtFiveAndTenAndNotDrawnBefore) {
    toPlay();
    Scene7* s = sorting();
    // Stands are numbered by group while their corners are drawn, so the test has to look up which
    // stand is at a corner before it can say which one should appear.
    const auto standAt = [s](int corner) {
        for (int i = 1; i <= 4; ++i)
            if (s->standCornerOf[i] == corner) return s->standSprites[i];
        // Both returns must have the same type for the lambda's return type to be deduced; a bare
        // nullptr would not compile.
        return static_cast<Sprite*>(nullptr);
    };
    std::set<int> lowerGroups = {standShown(standAt(3)), standShown(standAt(4))};
    for (int n = 1; n <= 4; ++n) {
        sortCorrectly(1);
        EXPECT_TRUE(lowerGroups.count(groupOf(kindAt(3)))) << "refill " << n;
        EXPECT_FALSE(standAt(1)->isVisible());
        EXPECT_FALSE(standAt(2)->isVisible());
    }
    sortCorrectly(1);
    // The fifth refill is drawn before the reveal.
    EXPECT_TRUE(lowerGroups.count(groupOf(kindAt(3))));
    EXPECT_TRUE(standAt(2)->isVisible());
    EXPECT_FALSE(standAt(1)->isVisible());
    // The stand at corner 2 is showing by now, so its kinds may be drawn; those of the stand at
    // corner 1 must wait until the tenth point.
    for (int n = 6; n <= 9; ++n) {
        sortCorrectly(1);
        EXPECT_NE(groupOf(kindAt(3)), standShown(standAt(1))) << "refill " << n;
    }
    EXPECT_FALSE(standAt(1)->isVisible());
    sortCorrectly(1);
    for (int corner = 1; corner <= 4; ++corner) EXPECT_TRUE(standAt(corner)->isVisible());
    EXPECT_EQ(scoreText(), "10");
}

TEST_F(SortingSwipeTest, PraiseWaitsForTheVoiceLockButTheSwipeSoundsNever) {
    toPlay();
    harness.clearRecords();
    const double t = harness.now();
    sortCorrectly(1);
    sortCorrectly(1);  // 0.5 s later: the voice lock still holds
    waitForLock();
    swipeWrong();
    EXPECT_EQ(effectsPlayed("Ice Creeam drag.mp3", t), 2);
    EXPECT_EQ(effectsPlayed("wrong Drag.mp3", t), 1);
    // Three swipes fall within one voice lock, so only the first one's praise is spoken, although
    // each of them makes its own swipe sound.
    EXPECT_EQ(voiceClips(t), 1);
    EXPECT_TRUE(sorting()->voiceBusy);
    stepUntil(t, 2.05);
    EXPECT_FALSE(sorting()->voiceBusy);
    const double later = harness.now();
    // The swipe lock and the voice lock run separately; both must be free for this wrong swipe to
    // be accepted and spoken about.
    waitForLock();
    swipeWrong();
    EXPECT_EQ(voiceClips(later), 1);
}

TEST_F(SortingSwipeTest, TheClipsAreChosenByTheDraws) {
    toPlay();
    // The wrong-way clip by the parity of one draw.
    setRandomSequence({2});
    swipeWrong();
    EXPECT_EQ(effectsPlayed("o aww not there.mp3"), 1);
    // Without this wait the voice lock would still hold, and the next swipe would choose no clip
    // that could be heard.
    stepUntil(harness.now(), 2.05);
    setRandomSequence({3});
    swipeWrong();
    EXPECT_EQ(effectsPlayed("No that's wrong way.mp3"), 1);
    // Praise by one draw modulo 6, before the refill's draws (which the
    // sequence feeds every kind, so that they end).
    stepUntil(harness.now(), 2.05);
    // The 4 picks the praise, 4 % 6 = 4, which is "Superb.mp3" counting from 0. The 0 to 11 after
    // it become kinds 1 to 12 in the refill, so one that is allowed must turn up.
    setRandomSequence({4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    swipeRight();
    EXPECT_EQ(effectsPlayed("Superb.mp3"), 1);
    // The random source is shared by the whole program, so the fixed sequence is replaced with a
    // seeded one before the test ends.
    setRandomSeed(5);
}

}  // namespace
