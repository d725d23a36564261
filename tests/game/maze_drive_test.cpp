#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene/ProgressTimer.h"
#include "kit/SpriteKit.h"
#include "maze_test_fixture.h"

using namespace engine;

namespace {

constexpr float kStep = 1.f / 60.f;

class MazeDriveTest : public maze_test::MazeTest {
protected:
    // The car's acceleration under the 50 N drive, in metres per second².
    float push() const { return 50.f / maze()->carBody->GetMass(); }
};

TEST_F(MazeDriveTest, HoldingAnArrowPushesAlongItsAxisOnlyAndWithoutASpeedLimit) {
    toPlay();
    phase_joystick* m = maze();
    const Vec2 start = car();
    harness.touchDown(arrowAt(m->upArrow));
    EXPECT_TRUE(m->moving);
    EXPECT_EQ(m->direction, 1);
    EXPECT_TRUE(m->carBody->IsEnabled());
    EXPECT_EQ(m->driveForce, b2Vec2(0, 50));
    // The force set in one frame acts in the next frame's step.
    EXPECT_EQ(velocity(), b2Vec2(0, 0));
    for (int n = 1; n <= 20; ++n) {
        harness.frame();
        EXPECT_EQ(velocity().x, 0.f);
        EXPECT_NEAR(velocity().y, n * kStep * push(), 1e-4) << n;
    }
    EXPECT_GT(car().y, start.y + 10);
    EXPECT_FLOAT_EQ(car().x, start.x);
    EXPECT_TRUE(harness.logged("x 0.000000 y 50.000000"));
    EXPECT_TRUE(harness.logged("LinearValocityX 0.000000 y "));
}

TEST_F(MazeDriveTest, LiftingTheFingerStopsTheCarWhereItIsAndTheNextPressKeepsItsSpeed) {
    toPlay();
    phase_joystick* m = maze();
    const Vec2 up = arrowAt(m->upArrow);
    harness.touchDown(up);
    harness.step(0.3);
    harness.touchUp(up);
    EXPECT_FALSE(m->moving);
    EXPECT_EQ(m->direction, 0);
    EXPECT_EQ(m->driveForce, b2Vec2(0, 0));
    EXPECT_FALSE(m->carBody->IsEnabled());
    const Vec2 stopped = car();
    const b2Vec2 kept = velocity();
    EXPECT_GT(kept.y, 0.f);
    harness.step(0.5);
    EXPECT_EQ(car(), stopped);
    EXPECT_EQ(velocity(), kept);
    EXPECT_EQ(m->carSprite->getPosition(), stopped);

    // Down keeps the upward speed it finds and only then pushes against it.
    harness.touchDown(arrowAt(m->downArrow));
    harness.frame();
    EXPECT_GT(car().y, stopped.y);
    EXPECT_NEAR(velocity().y, kept.y - kStep * push(), 1e-4);
}

TEST_F(MazeDriveTest, ASecondFingerTakesOverAndTheFirstToLiftStopsTheCar) {
    toPlay();
    phase_joystick* m = maze();
    harness.touchDown(arrowAt(m->upArrow), 1);
    harness.step(0.3);
    ASSERT_GT(velocity().y, 0.f);
    harness.touchDown(arrowAt(m->rightArrow), 2);
    EXPECT_EQ(m->direction, 4);
    EXPECT_EQ(m->carAngle, 90);
    // In that frame the upward speed is dropped and only x is kept.
    EXPECT_EQ(velocity(), b2Vec2(0, 0));
    harness.step(0.2);
    EXPECT_EQ(velocity().y, 0.f);
    EXPECT_GT(velocity().x, 0.f);
    EXPECT_FLOAT_EQ(m->carSprite->getRotation(), 90.f);
    EXPECT_NEAR(m->carBody->GetAngle(), -90.f * 0.017453292f, 1e-6);

    // The first finger still rests on up; lifting it stops the car although
    // right is still held.
    harness.touchUp(arrowAt(m->upArrow), 1);
    EXPECT_FALSE(m->moving);
    const Vec2 stopped = car();
    harness.step(0.3);
    EXPECT_EQ(car(), stopped);
    harness.touchUp(arrowAt(m->rightArrow), 2);
    EXPECT_FALSE(m->moving);
}

TEST_F(MazeDriveTest, AnyTouchThatEndsStopsTheCarAsACancelledOneDoes) {
    toPlay();
    phase_joystick* m = maze();
    const Vec2 empty(300, 600);
    harness.touchDown(arrowAt(m->upArrow), 1);
    harness.touchDown(empty, 2);
    EXPECT_TRUE(m->moving);  // a touch on nothing changes nothing...
    harness.touchUp(empty, 2);
    EXPECT_FALSE(m->moving);  // ...but its end stops the car
    EXPECT_TRUE(harness.logged("ccp(POSX*300,POSY*600)"));
    harness.touchUp(arrowAt(m->upArrow), 1);

    harness.touchDown(arrowAt(m->leftArrow));
    ASSERT_TRUE(m->moving);
    harness.touchCancel(arrowAt(m->leftArrow));
    EXPECT_FALSE(m->moving);
    EXPECT_FALSE(m->carBody->IsEnabled());
}

struct ArrowCase {
    const char* name;
    Sprite* phase_joystick::*arrow;
    int direction;
    int angle;
    b2Vec2 force;
    std::vector<std::string> sounds;
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class MazeArrowTest : public MazeDriveTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(MazeArrowTest, EachArrowSetsItsDriveTurnsTheCarAndSoundsItsOwnWay) {
    const ArrowCase& c = GetParam();
    toPlay();
    phase_joystick* m = maze();
    Sprite* arrow = m->*c.arrow;
    const double from = harness.now();
    harness.touchDown(arrowAt(arrow));
    std::vector<std::string> sounds;
    for (const auto& e : harness.eventsOf("effect"))
        if (e.t >= from) sounds.push_back(e.get("file").asString());
    EXPECT_EQ(sounds, c.sounds);
    EXPECT_EQ(m->direction, c.direction);
    EXPECT_EQ(m->carAngle, c.angle);
    EXPECT_EQ(m->driveForce, c.force);
    EXPECT_FLOAT_EQ(m->carSprite->getRotation(), static_cast<float>(c.angle));
    EXPECT_NE(arrow->getActionByTag(kPulseActionTag), nullptr);
    harness.step(0.4);
    EXPECT_FLOAT_EQ(arrow->getScaleY(), 0.8f);  // the bump ends at the button's rest
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, MazeArrowTest,
    ::testing::Values(ArrowCase{"up", &phase_joystick::upArrow, 1, 0, {0, 50}, {"Tap Arrow Buttons.mp3"}},
                      ArrowCase{"down",
                                &phase_joystick::downArrow,
                                2,
                                180,
                                {0, -50},
                                {"Tap Arrow Buttons.mp3", "Other button.mp3"}},
                      ArrowCase{"left",
                                &phase_joystick::leftArrow,
                                3,
                                270,
                                {-50, 0},
                                {"Tap Arrow Buttons.mp3", "Other button.mp3"}},
                      ArrowCase{"right",
                                &phase_joystick::rightArrow,
                                4,
                                90,
                                {50, 0},
                                {"Tap Arrow Buttons.mp3", "Other button.mp3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The corridors' inner faces, in design points, less the car's half size: the
// outer walls run from 19 to 629 across, the floor starts at 19 and the exit
// lane above the maze is roofed at 916.
constexpr float kLeft = 19 + 28, kRight = 629 - 28, kBottom = 19 + 28, kTop = 916 - 28;
constexpr float kSlack = 2;

TEST_F(MazeDriveTest, NoDriveLeavesTheMazeOrTheScreen) {
    toPlay();
    phase_joystick* m = maze();
    Sprite* const arrows[] = {m->upArrow, m->leftArrow, m->downArrow, m->rightArrow};
    // Long pushes into every wall from wherever the last one ended.
    const float holds[] = {1.3f, 2.0f, 0.7f, 1.6f, 2.2f, 0.9f, 1.1f};
    for (int press = 0; press < 28; ++press) {
        Sprite* arrow = arrows[(press * 3 + press / 4) % 4];
        harness.touchDown(arrowAt(arrow));
        for (int f = 0; f < holds[press % 7] * 60; ++f) {
            harness.frame();
            const Vec2 p = car();
            ASSERT_GE(p.x, kLeft - kSlack) << press;
            ASSERT_LE(p.x, kRight + kSlack) << press;
            ASSERT_GE(p.y, kBottom - kSlack) << press;
            ASSERT_LE(p.y, kTop + kSlack) << press;
        }
        harness.touchUp(arrowAt(arrow));
    }
}

// The corridors' middles from the start to the destination, as the pack's
// maze is laid out.
const std::vector<Vec2> kRoute = {{168, 60},  {168, 168}, {64, 168},  {64, 376},  {272, 376},
                                  {272, 272}, {584, 272}, {584, 480}, {376, 480}, {376, 584},
                                  {272, 584}, {272, 688}, {533, 688}, {533, 880}};

TEST_F(MazeDriveTest, TheArrowsDriveTheCarFromTheStartAlongTheCorridorsToTheDestination) {
    toPlay();
    phase_joystick* m = maze();
    driveRoute(kRoute);
    EXPECT_EQ(m->arrived, 1);
    EXPECT_TRUE(m->carSprite->getBoundingBox().intersectsRect(m->destinationSprite->getBoundingBox()));
    EXPECT_NEAR(car().x, 533, 10);
}

// A straight drive never gets there: the route needs its turns.
TEST_F(MazeDriveTest, NoStraightDriveFromTheStartArrives) {
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        toPlay();
        phase_joystick* m = maze();
        Sprite* const arrows[] = {m->upArrow, m->downArrow, m->leftArrow, m->rightArrow};
        harness.touchDown(arrowAt(arrows[direction]));
        harness.step(8.0);
        harness.touchUp(arrowAt(arrows[direction]));
        EXPECT_EQ(m->arrived, 0);
    }
}

}  // namespace
