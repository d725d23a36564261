/*
 * Drives the maze to its destination on a simulated clock and checks how a round ends, from the
 * arrival through the result popup to the scene that follows. The helpers of MazeEndTest play a
 * round to its arrival or its popup, and the tests then measure from three origins: the round's
 * start, the arrival, or the tap or key that leaves. Sounds, scene changes and log lines are read
 * back from the harness's record, while the state of the round is read from the live layer. A test
 * has to fetch that layer again with maze() once a replay or a new visit has built another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "maze_test_fixture.h"
#include "menus/Levelscreen.h"

using namespace engine;
using menus_test::centreOnScreen;
using menus_test::gateOpen;

namespace {

// One frame is about 0.0167 s, and the extra 0.0001 s absorbs rounding, so an event may land one
// frame off its nominal time and still match.
constexpr double kOneFrame = 1.0 / 60 + 1e-4;
const char* const kArrivalVoice = "Congratulations to reach your destination.mp3";

// The corridors' middles from the start to the destination; the last leg
// runs up the exit lane.
const std::vector<Vec2> kRoute = {{168, 60},  {168, 168}, {64, 168},  {64, 376},  {272, 376},
                                  {272, 272}, {584, 272}, {584, 480}, {376, 480}, {376, 584},
                                  {272, 584}, {272, 688}, {533, 688}, {533, 880}};

// An empty layer to stand in as the next phase, so that its start can be found in the record under
// its own name.
class ProbePhase : public Layer {};
Scene* buildProbePhase() { return sceneHolding(createInitialised<ProbePhase>(), "probe"); }

class MazeEndTest : public maze_test::MazeTest {
protected:
    // Drives to the destination in a replayed round; returns the arrival time.
    double arrive() {
        start = toPlay();
        driveRoute(kRoute);
        EXPECT_EQ(maze()->arrived, 1);
        return arrivedAt;
    }
    // The same, and waits for the popup.
    double arriveAndOpenPopup() {
        const double arrival = arrive();
        // The popup opens 3.9 s after the arrival, so 4.2 leaves 0.3 s to spare.
        stepUntil(arrival, 4.2);
        EXPECT_TRUE(maze()->resultShown);
        return arrival;
    }
    // Counts the popup layers by their z order, 110, each match adding 1. The resultPopupLayer
    // pointer can name only one layer, so a second popup would show up only in this count.
    int popupsIn(const phase_joystick* m) const {
        int n = 0;
        for (Node* child : m->getChildren()) n += child->getLocalZOrder() == 110;
        return n;
    }
    // Gives absolute harness times, not offsets. An event exactly at `from` counts, so a sound
    // played in the same frame as a tap is included.
    std::vector<double> playedAt(const std::string& file, double from = 0) const {
        std::vector<double> out;
        for (const auto& e : harness.eventsOf("effect"))
            if (e.t >= from && e.get("file").asString() == file) out.push_back(e.t);
        return out;
    }
    void tapButton(const Node* button) { tapAt(centreOnScreen(button)); }

    // The origin for deadline checks. It is set by arrive() or by the test itself, and stays 0
    // until then.
    double start = 0;
};

TEST_F(MazeEndTest, ArrivingFreezesTheRoundSpeaksAndOpensTheWonPopupLater) {
    const double arrival = arrive();
    phase_joystick* m = maze();
    EXPECT_FALSE(m->moving);
    EXPECT_FALSE(m->carBody->IsEnabled());
    const float bar = m->progressBar->getPercentage();
    EXPECT_GT(bar, 0.f);
    // Compared without a tolerance: the voice must play exactly once, in the very frame of the
    // arrival.
    EXPECT_EQ(playedAt(kArrivalVoice), std::vector<double>{arrival});

    // The world is no longer stepped: a held arrow moves nothing.
    const Vec2 at = car();
    harness.touchDown(arrowAt(m->upArrow));
    // The touch still sets the drive state, so only the car's unchanged position shows that the
    // world has stopped.
    EXPECT_TRUE(m->moving);
    harness.step(1.0);
    EXPECT_EQ(car(), at);
    harness.touchUp(arrowAt(m->upArrow));
    EXPECT_EQ(m->progressBar->getPercentage(), bar);

    const auto burst = playedAt(ParticleSetup::kPhaseCompleteSound);
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_NEAR(burst[0] - arrival, 0.1, kOneFrame);

    // The two checks bracket the popup: none at about 3.87 s after the arrival, and one by about
    // 3.92 s.
    stepUntil(arrival, 3.9 - 2 * kOneFrame);
    EXPECT_EQ(m->resultPopupLayer, nullptr);
    stepUntil(arrival, 3.9 + kOneFrame);
    ASSERT_NE(m->resultPopupLayer, nullptr);
    EXPECT_TRUE(m->roundWon);
    EXPECT_EQ(m->resultTitle->getString(), "Congratulations!");
    EXPECT_NE(m->resultNextButton, nullptr);
    EXPECT_EQ(playedAt("Congratulations.mp3").size(), 1u);
    EXPECT_TRUE(harness.logged("level completed"));
    EXPECT_EQ(m->progressBar->getPercentage(), bar);

    // The deadline was moved to the arrival, so it brings no second popup.
    stepUntil(start, 46.0);
    EXPECT_EQ(popupsIn(m), 1);
}

TEST_F(MazeEndTest, AnArrivalJustBeforeTheDeadlineStillWins) {
    start = toPlay();
    // Leaves out the last point, so the car waits at (533, 688), one leg short of the destination,
    // until 41 s into the round.
    std::vector<Vec2> most(kRoute.begin(), kRoute.end() - 1);
    driveRoute(most);
    ASSERT_EQ(maze()->arrived, 0);
    stepUntil(start, 41.0);
    driveRoute({kRoute[kRoute.size() - 2], kRoute.back()});
    ASSERT_EQ(maze()->arrived, 1);
    const double arrival = arrivedAt;
    EXPECT_GT(arrival - start, 41.5);
    EXPECT_LT(arrival - start, 43.0);
    // This is past the usual deadline at 43 s but before the popup: an arrival at 41.5 s at the
    // earliest puts that at 45.4 s or later.
    stepUntil(start, 43.5);
    EXPECT_EQ(maze()->resultPopupLayer, nullptr);
    stepUntil(arrival, 3.9 + kOneFrame);
    ASSERT_NE(maze()->resultPopupLayer, nullptr);
    EXPECT_TRUE(maze()->roundWon);
}

// The pack's maze takes longer to drive than the card stays, so these start
// the countdown themselves at the moments it could follow an arrival.
TEST_F(MazeEndTest, ARoundStartAfterAnArrivalDrivesAgainButNeverArrivesTwice) {
    const double arrival = arrive();
    phase_joystick* m = maze();
    harness.frame();
    m->replayView();
    const double countdown = harness.now();
    stepUntil(countdown, 2.5 + kOneFrame);
    EXPECT_EQ(m->progressBar->getPercentage(), 0.f);
    EXPECT_FALSE(m->moving);
    stepUntil(countdown, 3.0 + kOneFrame);
    ASSERT_TRUE(gateOpen());
    // The countdown began a frame after the arrival, so about 0.9 s remain before the popup. The
    // 0.2 s drive below fits into that gap.
    ASSERT_FALSE(m->resultShown);

    // The car still overlaps the destination and drives again.
    const Vec2 at = car();
    harness.touchDown(arrowAt(m->upArrow));
    harness.step(0.2);
    EXPECT_GT(car().y, at.y);
    harness.touchUp(arrowAt(m->upArrow));
    EXPECT_TRUE(m->carSprite->getBoundingBox().intersectsRect(m->destinationSprite->getBoundingBox()));
    EXPECT_EQ(playedAt(kArrivalVoice).size(), 1u);
    EXPECT_EQ(playedAt(ParticleSetup::kPhaseCompleteSound).size(), 1u);
    // The popup keeps the first arrival's time.
    stepUntil(arrival, 3.9 + kOneFrame);
    EXPECT_TRUE(m->resultShown);
    EXPECT_EQ(popupsIn(m), 1);
}

TEST_F(MazeEndTest, ACountdownStartedUnderTheWonPopupEndsNothingAtItsDeadline) {
    arriveAndOpenPopup();
    phase_joystick* m = maze();
    Node* popup = m->resultPopupLayer;
    m->replayView();
    const double countdown = harness.now();
    // Half a second past the deadline this countdown would have. The same popup must still be
    // there, with no second layer and no losing voice.
    stepUntil(countdown, 43.5);
    EXPECT_EQ(m->resultPopupLayer, popup);
    EXPECT_EQ(popupsIn(m), 1);
    EXPECT_EQ(playedAt("TRY AGAIN .mp3").size(), 0u);
    EXPECT_TRUE(m->roundWon);
}

TEST_F(MazeEndTest, ReplayBuildsANewMazeAtOnceWithoutTheCardAndSoDoesTheNextVisit) {
    arriveAndOpenPopup();
    phase_joystick* old = maze();
    // The tap replaces the scene, so `old` serves only for comparing addresses after this line,
    // and `again` is used for everything else.
    const double tap = tapAt(centreOnScreen(old->resultReplayButton));
    phase_joystick* again = maze();
    ASSERT_NE(again, old);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(viewreplace);
    const auto scenes = harness.eventsOf("scene");
    EXPECT_EQ(scenes.back().get("via").asString(), "replace");
    EXPECT_NEAR(scenes.back().t, tap, kOneFrame);
    EXPECT_EQ(again->arrived, 0);
    EXPECT_EQ(car(), Vec2(168, 60));
    harness.frame();
    EXPECT_NE(again->countdownImages[3], nullptr);
    EXPECT_EQ(again->storyLayer->getPositionX(), 1300.f);

    // Back to the map (the key is armed 3.0 s in) and in again by house 5:
    // still no card.
    harness.step(3.1);
    harness.key();
    const double map = startOf("Levelscreen");
    ASSERT_GT(map, tap);
    stepUntil(map, 1.1);
    // A house's position is relative to its parent, so the parent converts it to the world point
    // that the tap needs.
    const Vec2 house = harness.layer<Levelscreen>()->houses[5]->getParent()->convertToWorldSpace(
        harness.layer<Levelscreen>()->houses[5]->getPosition());
    tapAt(house);
    while (startOf("phase_joystick") < map) harness.frame();
    const double visit = startOf("phase_joystick");
    stepUntil(visit, 2.0);
    EXPECT_EQ(maze()->storyLayer->getPositionX(), 1300.f);
    EXPECT_NE(maze()->countdownImages[3], nullptr);
    EXPECT_TRUE(playedAt("Panel Entry.mp3", visit).empty());
}

TEST_F(MazeEndTest, TheLevelButtonLeavesTheGateOpenAndAMenuTapInItsWaitDoesNotMoveTheLeave) {
    arriveAndOpenPopup();
    phase_joystick* m = maze();
    const double tap = tapAt(centreOnScreen(m->resultLevelButton));
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(m->resultShown);
    harness.step(0.25);
    EXPECT_EQ(m->resultPopupLayer->getScaleX(), 0.f);
    // This tap comes 0.25 s into the level button's wait. If it restarted the half second, the
    // scene would change at about 0.75 s instead of the 0.5 s expected below.
    tapAt(centreOnScreen(m->menuButton));
    EXPECT_FALSE(gateOpen());
    harness.step(0.5);
    EXPECT_NEAR(startOf("Levelscreen") - tap, 0.5, kOneFrame);
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
}

TEST_F(MazeEndTest, NextStaysWhileTheNextPhaseIsMissingAndOtherwiseFadesToIt) {
    {
        // The inner block ends the life of `none` before `probe` is made for the same phase
        // number, 6.
        menus_test::PhaseRow none(6, nullptr);
        arriveAndOpenPopup();
        phase_joystick* m = maze();
        tapButton(m->resultNextButton);
        EXPECT_FALSE(gateOpen());
        harness.step(0.6);
        EXPECT_EQ(maze(), m);
        // The tap shut the gate, and with no phase to go to it must open again, or the player
        // would be stuck under the popup.
        EXPECT_TRUE(gateOpen());
        EXPECT_TRUE(harness.logged("phase_joystick: the next phase is not built yet"));
        // The back key still leaves.
        harness.key();
        EXPECT_GT(startOf("Levelscreen"), 0);
    }
    menus_test::PhaseRow probe(6, &buildProbePhase);
    arriveAndOpenPopup();
    const double tap = tapAt(centreOnScreen(maze()->resultNextButton));
    EXPECT_FALSE(gateOpen());
    harness.step(0.6);
    EXPECT_NEAR(startOf("ProbePhase") - tap, 0.5, kOneFrame);
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
}

TEST_F(MazeEndTest, TheBackKeyLeavesAtOnceAndTheMenuHalfASecondAfterItsTap) {
    start = toPlay();
    stepUntil(start, 4.0);
    harness.touchDown(arrowAt(maze()->upArrow));
    // Taken before the key is sent, since the key is delivered in the next frame, 1/60 s later.
    // The finger stays on the arrow, so leaving is also tested during a drive.
    const double key = harness.now() + 1.0 / 60;
    harness.key();
    EXPECT_NEAR(startOf("Levelscreen"), key, kOneFrame);
    EXPECT_FALSE(gateOpen());

    start = toPlay();
    stepUntil(start, 4.0);
    const double tap = tapAt(centreOnScreen(maze()->menuButton));
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(playedAt("Other button.mp3", tap).size(), 1u);
    harness.step(0.6);
    EXPECT_NEAR(startOf("Levelscreen") - tap, 0.5, kOneFrame);
}

}  // namespace
