#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "kit/HintAnimation.h"
#include "maze_test_fixture.h"

using namespace engine;
using menus_test::centreOnScreen;
using menus_test::gateOpen;

namespace {

constexpr double kEps = 1e-4;
constexpr double kFrame = 1.0 / 60 + 1e-6;
// A timer fires in the first frame at or after its time, and one started by
// a touch or key counts the frame that delivered it: a frame either way.
constexpr double kOneFrame = 1.0 / 60 + 1e-4;

class MazeRoundTest : public maze_test::MazeTest {
protected:
    // Times (from `origin`) at which `file` was played.
    std::vector<double> playedAt(const std::string& file, double origin) const {
        std::vector<double> out;
        for (const auto& e : harness.eventsOf("effect"))
            if (e.get("file").asString() == file) out.push_back(e.t - origin);
        return out;
    }
    // The first time after `origin` the scene held countdown pictures.
    double countdownStart(double origin, double until) {
        while (!maze()->countdownImages[3] && harness.now() < origin + until) harness.frame();
        return harness.now() - origin;
    }
    // Gate switches since `origin`: (time from origin, open).
    std::vector<std::pair<double, bool>> gateSince(double origin) const {
        std::vector<std::pair<double, bool>> out;
        for (const auto& e : harness.eventsOf("gate"))
            if (e.t >= origin) out.push_back({e.t - origin, e.get("on").asBool()});
        return out;
    }
    float cardX() const { return maze()->storyLayer->getPositionX(); }
};

TEST_F(MazeRoundTest, TheCardSlidesInSpeaksAndGoesByItselfAndTheRoundRunsToItsDeadline) {
    const double start = enterMaze();
    stepUntil(start, 1.5 - kFrame);
    EXPECT_NE(cardX(), 0.f);
    stepUntil(start, 1.5);
    EXPECT_EQ(cardX(), 0.f);
    const double round = countdownStart(start, 8.0);
    EXPECT_NEAR(round, 6.76, kOneFrame);
    stepUntil(start, 8.0);
    EXPECT_EQ(cardX(), -1300.f);

    const auto entry = playedAt("Panel Entry.mp3", start);
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_NEAR(entry[0], 0.5, kOneFrame);
    const auto voice =
        playedAt("Ohh no Zivi has lost her way,help her to reached to the food fest.mp3", start);
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_NEAR(voice[0], 1.3, kOneFrame);
    const auto exit = playedAt("Panel Exit.mp3", start);
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_NEAR(exit[0], 5.76, kOneFrame);
    const auto three = playedAt("Three.mp3", start);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_NEAR(three[0], round, kOneFrame);  // as its picture starts to grow
    EXPECT_EQ(maze()->countdownImages[0]->getLocalZOrder(), 50);

    // The bar fills from 3.0 s into the round for 40 s; the deadline is at 43 s.
    stepUntil(start, 6.76 + 3.0);
    EXPECT_NEAR(maze()->progressBar->getPercentage(), 0.f, 0.05f);
    stepUntil(start, 6.76 + 23.0);
    EXPECT_NEAR(maze()->progressBar->getPercentage(), 50.f, 0.5f);
    stepUntil(start, 49.76 - kFrame);
    EXPECT_EQ(maze()->resultPopupLayer, nullptr);
    stepUntil(start, 49.76);
    ASSERT_NE(maze()->resultPopupLayer, nullptr);
    EXPECT_EQ(maze()->resultPopupLayer->getLocalZOrder(), 110);
    EXPECT_EQ(maze()->resultTitle->getString(), "Try Again!");
    EXPECT_EQ(maze()->resultNextButton, nullptr);
    EXPECT_FALSE(maze()->roundWon);
    EXPECT_TRUE(harness.logged("level failed"));
}

TEST_F(MazeRoundTest, ATagTapStartsTheCountdownASecondLaterAndTheCardsOwnCloseThenDoesNothing) {
    const double start = enterMaze();
    stepUntil(start, 4.0 - kFrame);
    harness.touchDown(centreOnScreen(maze()->storyTag));
    EXPECT_TRUE(maze()->storyClosedByTag);
    harness.touchUp(centreOnScreen(maze()->storyTag));
    EXPECT_NEAR(countdownStart(start, 8.0), 5.0, kOneFrame);
    stepUntil(start, 8.0);
    const auto exit = playedAt("Panel Exit.mp3", start);
    ASSERT_EQ(exit.size(), 1u);  // the tag's; none at 5.76 s
    EXPECT_NEAR(exit[0], 4.0, kOneFrame);
    EXPECT_EQ(playedAt("Three.mp3", start).size(), 1u);
}

TEST_F(MazeRoundTest, TheBackKeyClosesTheCardButTheCardsOwnCloseStillComesAndStartsTheCountdown) {
    const double start = enterMaze();
    stepUntil(start, 4.0 - kFrame);
    harness.key();
    EXPECT_NE(maze(), nullptr);
    EXPECT_FALSE(gateOpen());
    EXPECT_NEAR(countdownStart(start, 8.0), 6.76, kOneFrame);
    const auto exit = playedAt("Panel Exit.mp3", start);
    ASSERT_EQ(exit.size(), 2u);
    EXPECT_NEAR(exit[0], 4.0, kOneFrame);
    EXPECT_NEAR(exit[1], 5.76, kOneFrame);
}

TEST_F(MazeRoundTest, TheGateOpensHalfASecondInAndClosesForTheCountdownsFirstThreeSeconds) {
    const double start = enterMaze();
    stepUntil(start, 11.0);
    const auto gate = gateSince(start);
    // The round fade closes it at its start and opens it at its end, 1.0 s in.
    std::vector<std::pair<double, bool>> expected = {{0.5, true}, {6.76, false}, {9.76, true}};
    std::vector<std::pair<double, bool>> seen;
    for (const auto& g : gate)
        if (g.first > kEps) seen.push_back(g);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].first, expected[i].first, kOneFrame) << i;
        EXPECT_EQ(seen[i].second, expected[i].second) << i;
    }
}

TEST_F(MazeRoundTest, OnAReplayTheArrowsDriveInTheCountdownUntilTheRoundStartStopsTheCar) {
    viewreplace = true;
    const double start = enterMaze();
    harness.frame();
    EXPECT_NE(maze()->countdownImages[3], nullptr);  // at the first timer tick
    stepUntil(start, 0.5);
    EXPECT_TRUE(gateOpen());
    stepUntil(start, 1.0);
    const Vec2 up = arrowAt(maze()->upArrow);
    harness.touchDown(up);
    ASSERT_TRUE(maze()->moving);
    stepUntil(start, 2.5 - kFrame);
    const Vec2 beforeStart = car();
    EXPECT_GT(beforeStart.y, 65.f);
    EXPECT_TRUE(maze()->moving);
    stepUntil(start, 2.5 + kFrame);
    // The finger is still down, but the car stops where the round start found it.
    EXPECT_FALSE(maze()->moving);
    EXPECT_FALSE(maze()->carBody->IsEnabled());
    const Vec2 stopped = car();
    harness.step(0.5);
    EXPECT_EQ(car(), stopped);
    EXPECT_EQ(maze()->carAngle, 0);
    harness.touchUp(up);
    // No card, voice or hint on a replay.
    EXPECT_EQ(cardX(), 1300.f);
    EXPECT_TRUE(
        playedAt("Ohh no Zivi has lost her way,help her to reached to the food fest.mp3", start).empty());
    EXPECT_EQ(hint_phase6->hand->getOpacity(), 0);
}

TEST_F(MazeRoundTest, TheHintHandShowsThreeSecondsIntoTheRoundAndAnArrowHidesIt) {
    const double start = enterMaze();
    stepUntil(start, 6.76 + 3.0 - kFrame);
    EXPECT_EQ(hint_phase6->hand->getOpacity(), 0);
    stepUntil(start, 6.76 + 3.1);
    EXPECT_EQ(hint_phase6->hand->getOpacity(), 255);
    harness.touchDown(arrowAt(maze()->upArrow));
    EXPECT_EQ(hint_phase6->hand->getOpacity(), 0);
    harness.step(2.0);
    EXPECT_EQ(hint_phase6->hand->getOpacity(), 0);
}

// A touch reaches nothing while the card is shown.
TEST_F(MazeRoundTest, WhileTheCardIsShownNeitherAnArrowNorTheMenuAnswers) {
    const double start = enterMaze();
    stepUntil(start, 2.0);
    harness.tap(arrowAt(maze()->upArrow));
    harness.tap(centreOnScreen(maze()->menuButton));
    EXPECT_EQ(maze()->direction, 0);
    EXPECT_FALSE(maze()->carBody->IsEnabled());
    harness.step(1.0);
    EXPECT_NE(maze(), nullptr);
    EXPECT_TRUE(playedAt("Tap Arrow Buttons.mp3", start).empty());
}

}  // namespace
