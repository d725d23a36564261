/*
 * Plays the level map in a simulated engine and checks what the harness records: scene changes,
 * sounds, host calls and log lines with their times. The fixture goes through the menu first, sets
 * the house chosen last in WhichLevel and then enters the map, so that the opening scroll follows
 * from it. Tests that tap a house first swap that house's phase builder through PhaseRow, which
 * decides whether the tap ends in a scene change or in a return to the map. Times are measured
 * from the start of the map's scene or from the tap, with a frame of slack where a timer begins at
 * a touch.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene/Sprite.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "menus_test_fixture.h"
#include "road/Road.h"

using namespace engine;
using menus_test::centreOnScreen;
using menus_test::gateOpen;
using menus_test::PhaseRow;

namespace {

constexpr double kEps = 1e-4;
// Timers started by a touch may count the frame that delivered it.
constexpr double kFrame = 1.0 / 60 + 1e-6;

// Design positions of the houses on the map, by house number.
const Vec2 kHouse[8] = {{},          {209, 172},  {594, 496},  {190, 769},
                        {549, 1044}, {157, 1294}, {595, 1427}, {469, 1764}};

class LevelscreenTest : public menus_test::MenusTest {
protected:
    Levelscreen* map() const { return harness.layer<Levelscreen>(); }

    // The menu, then the map as the house chosen last leaves it.
    double toMap(int lastHouse) {
        // WhichLevel is set between the two steps: after the menu is up and before the map is
        // built, because the map picks its scroll position from it on entry.
        toMenu();
        WhichLevel = lastHouse;
        return playToMap();
    }

    // Runs from -1000, the top end of the map, to 0, its bottom end.
    float mapY() const { return map()->mapLayer->getPositionY(); }
    // Where house n stands on the screen now.
    Vec2 houseOnScreen(int n) const { return map()->mapLayer->convertToWorldSpace(kHouse[n]); }
    // Adds each comparison as 0 or 1; a scene change at exactly t counts.
    int scenesSince(double t) const {
        int n = 0;
        for (const auto& e : harness.eventsOf("scene")) n += e.t >= t;
        return n;
    }
};

// The test that uses this phase finds it in the scene record by its class name.
class ProbePhase : public Layer {};
Scene* buildProbePhase() { return sceneHolding(createInitialised<ProbePhase>(), "probe"); }
// A builder that fails. This differs from a row with a null builder: the map logs "could not be
// built" for the first and "not built yet" for the second.
Scene* failToBuildPhase() { return nullptr; }

// The house chosen last (0 for a first visit) and the map's y in the moment it opens.
struct ScrollCase {
    int lastHouse;
    float y;
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << "last house " << c.lastHouse; }

class LevelscreenScrollTest : public LevelscreenTest, public ::testing::WithParamInterface<ScrollCase> {};

// Leaves the menu without waiting on the map, because the opening y must be read before the pan
// starts. The second reading at 4.0 s comes after the pan, which runs from 0.3 s to 3.3 s.
TEST_P(LevelscreenScrollTest, TheMapOpensOnThePartThatHoldsTheHouseChosenLast) {
    toMenu();
    WhichLevel = GetParam().lastHouse;
    const double start = leaveMenuForMap();
    EXPECT_FLOAT_EQ(mapY(), GetParam().y);
    stepUntil(start, 4.0);
    // Only the first visit pans, from the top down to houses 1 and 2.
    EXPECT_FLOAT_EQ(mapY(), GetParam().lastHouse == 0 ? 0.f : GetParam().y);
}

// Each value serves neighbouring houses: at -396, houses 3 and 4 with design heights 769 and 1044
// come to 373 and 648.
INSTANTIATE_TEST_SUITE_P(LastHouse, LevelscreenScrollTest,
                         ::testing::Values(ScrollCase{0, -1000}, ScrollCase{1, 0}, ScrollCase{2, 0},
                                           ScrollCase{3, -396}, ScrollCase{4, -396}, ScrollCase{5, -1000},
                                           ScrollCase{6, -1000}, ScrollCase{7, -1000}));

TEST_F(LevelscreenTest, EveryVisitStartsItsOwnLoopAfterCuttingTheEffects) {
    toMenu();
    const double start = leaveMenuForMap();
    std::vector<std::string> sound;
    for (const auto& e : harness.events()) {
        // Drops what the menu played; the small slack keeps events of the map's first instant.
        if (e.t < start - kEps) continue;
        if (e.ev == "effects_stop_all" || e.ev == "music_stop") sound.push_back(e.ev);
        if (e.ev == "music") sound.push_back(e.get("file").asString());
    }
    // Comparing the whole list pins the order as well: the old sounds are cut before the new loop
    // starts, and nothing else starts or stops.
    EXPECT_EQ(sound, (std::vector<std::string>{"effects_stop_all", "music_stop", "level screen.mp3"}));
    EXPECT_TRUE(harness.eventsOf("music").back().get("loop").asBool());
    EXPECT_EQ(hostCalls("sendScreen", start), 1);
    stepUntil(start, 0.8);
    EXPECT_EQ(hostCalls("showMore", start), 1);
}

TEST_F(LevelscreenTest, TheFirstVisitPansDownAndTheTransitionOpensInputDuringIt) {
    toMenu();
    const double start = leaveMenuForMap();
    EXPECT_FALSE(gateOpen());
    stepUntil(start, 0.3);
    EXPECT_FLOAT_EQ(mapY(), -1000.f);
    // Halfway through the pan: 1.5 of its 3 seconds have passed, so 500 of the 1000 units are
    // done.
    stepUntil(start, 1.8);
    EXPECT_NEAR(mapY(), -500.f, 0.01f);
    EXPECT_TRUE(gateOpen());
    // The pan sets the map's y every frame: a drag meanwhile is overridden.
    harness.drag({{400, 300}, {400, 700}}, 0.2);
    // The drag takes time too, so the expected y is worked out from the clock after it. About 2.0
    // s in, that is -1000 + 1000 * 1.7 / 3, or -433.
    EXPECT_NEAR(mapY(), -1000.f + 1000.f * static_cast<float>(harness.now() - start - 0.3) / 3.f, 0.01f);
    stepUntil(start, 3.3);
    EXPECT_FLOAT_EQ(mapY(), 0.f);
}

TEST_F(LevelscreenTest, AHouseTappedMidPanOpensWhereItIsAtThatMoment) {
    // A null builder for the house keeps the tap from leading to a real phase.
    PhaseRow none(4, nullptr);
    const double start = toMap(0);
    stepUntil(start, 1.5);
    tapAt(houseOnScreen(4));
    EXPECT_EQ(WhichLevel, 4);
}

TEST_F(LevelscreenTest, DraggingMovesTheMapVerticallyWithinItsTwoEnds) {
    toMap(3);
    // Only the vertical part counts: 300 - 500 = -200 takes the map from -396 to -596, and the 30
    // sideways are dropped.
    harness.drag({{400, 500}, {430, 300}}, 0.2);
    EXPECT_FLOAT_EQ(mapY(), -596.f);
    EXPECT_FLOAT_EQ(map()->mapLayer->getPositionX(), 0.f);
    EXPECT_TRUE(harness.logged("Background_Layer-596.000000"));
    // Plus 900 from -596 would give 304, so the map stops at 0.
    harness.drag({{400, 100}, {400, 1000}}, 0.2);
    EXPECT_FLOAT_EQ(mapY(), 0.f);
    // One such drag moves 990, ten short of the end; the second one runs into the limit.
    harness.drag({{400, 1000}, {400, 10}}, 0.2);
    harness.drag({{400, 1000}, {400, 10}}, 0.2);
    EXPECT_FLOAT_EQ(mapY(), -1000.f);
    EXPECT_EQ(WhichLevel, 3);  // drags open nothing
}

struct TapCase {
    const char* what;
    int lastHouse;
    int house;    // the house the point is given against
    Vec2 offset;  // from that house's centre on the screen
    int opens;    // 0: nothing
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.what; }

class LevelscreenHitTest : public LevelscreenTest, public ::testing::WithParamInterface<TapCase> {};

// Edges belong to the rectangle: half of 220 is 110, which opens, while 111 does not. The height
// tested is the undrawn 200, so 90 above the centre of house 4 still opens it although the picture
// ends at 80. The candy case lies 136 right of house 1, outside its rectangle.
TEST_P(LevelscreenHitTest, ATapOpensTheHouseWhoseRectangleHoldsIt) {
    const TapCase& c = GetParam();
    PhaseRow none(c.opens ? c.opens : 1, nullptr);
    toMap(c.lastHouse);
    const double tap = tapAt(houseOnScreen(c.house) + c.offset);
    // Where the tapped house is also the last one, this value cannot change; the host call and the
    // gate below then show whether the tap counted.
    EXPECT_EQ(WhichLevel, c.opens ? c.opens : c.lastHouse);
    EXPECT_EQ(hostCalls("hideMore", tap), c.opens ? 1 : 0);
    EXPECT_EQ(gateOpen(), c.opens == 0);
}

// Houses are 220 x 200, drawn at 0.8 of their height; candies are 110 x 150.
INSTANTIATE_TEST_SUITE_P(Table, LevelscreenHitTest,
                         ::testing::Values(TapCase{"centre", 1, 1, {0, 0}, 1},
                                           TapCase{"right edge", 1, 1, {110, 0}, 1},
                                           TapCase{"past the right edge", 1, 1, {111, 0}, 0},
                                           TapCase{"top edge", 1, 1, {0, 100}, 1},
                                           TapCase{"past the top edge", 1, 1, {0, 101}, 0},
                                           TapCase{"above the drawn top of house 4", 3, 4, {0, 90}, 4},
                                           TapCase{"candy 1 where it stands", 1, 1,
                                                   Vec2(345, 26) - Vec2(209, 172) + Vec2(0, 60), 0},
                                           TapCase{"house 2 at the map's bottom", 1, 2, {-50, -60}, 2},
                                           TapCase{"house 6 at the map's top", 6, 6, {0, 0}, 6},
                                           TapCase{"house 7 at the map's top", 7, 7, {100, 0}, 7}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "past
                             // the top edge" becomes "past_the_top_edge". The cast is needed
                             // because isalnum is undefined for negative char values.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct SlopCase {
    float endDistance;
    bool tap;
};
void PrintTo(const SlopCase& c, std::ostream* os) { *os << "ends " << c.endDistance << " apart"; }

class LevelscreenSlopTest : public LevelscreenTest, public ::testing::WithParamInterface<SlopCase> {};

// The touch strays 30 units in between, far over the limit of 5, and still counts as a tap when
// its ends lie closer than that: 4.9 opens the house, 5 does not.
TEST_P(LevelscreenSlopTest, OnlyTheTwoEndsOfATouchDecideWhetherItIsATap) {
    PhaseRow none(2, nullptr);
    toMap(1);
    const Vec2 down = houseOnScreen(2);
    harness.touchDown(down);
    harness.touchMove(down + Vec2(0, 30));
    harness.touchMove(down + Vec2(GetParam().endDistance, 0));
    harness.touchUp(down + Vec2(GetParam().endDistance, 0));
    EXPECT_EQ(WhichLevel, GetParam().tap ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(EndDistance, LevelscreenSlopTest,
                         ::testing::Values(SlopCase{3, true}, SlopCase{4.9f, true}, SlopCase{5, false},
                                           SlopCase{6, false}));

TEST_F(LevelscreenTest, AHouseTapClosesInputBurstsAtTheHouseAndStaysWhenItsPhaseIsNotBuilt) {
    PhaseRow none(6, nullptr);
    const double start = toMap(6);
    auto* burstLayer = Level_prtcl;
    ASSERT_NE(burstLayer, nullptr);
    // Counted before the tap, so that the check below sees just the burst that the tap adds.
    const size_t bursts = burstLayer->getChildrenCount();
    const Vec2 house = houseOnScreen(6);
    const double tap = tapAt(house);
    EXPECT_LT(tap - start, 3.0);  // before the back key's own arming
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(WhichLevel, 6);
    EXPECT_TRUE(harness.logged("whichItem=6"));
    EXPECT_EQ(hostCalls("hideMore", tap), 1);
    EXPECT_GT(map()->houses[6]->getNumberOfRunningActions(), 0u);

    // Input is off: neither a second tap nor the back key counts.
    harness.step(0.05);
    tapAt(houseOnScreen(5));
    harness.key();
    EXPECT_EQ(WhichLevel, 6);

    stepUntil(tap, 0.2 + kFrame);
    ASSERT_EQ(effectsPlayed("particle 1.mp3", tap), 1);
    EXPECT_NEAR(harness.eventsOf("effect").back().t - tap, 0.2, kFrame);
    ASSERT_EQ(burstLayer->getChildrenCount(), bursts + 1);
    EXPECT_EQ(burstLayer->getChildren().back()->getPosition(), house);

    // One second after the tap the map looks for the phase, finds no builder, logs it and opens
    // input again.
    stepUntil(tap, 1.0 + kFrame);
    EXPECT_TRUE(harness.logged("the phase of house 6 is not built yet"));
    EXPECT_EQ(scenesSince(tap), 0);
    EXPECT_TRUE(gateOpen());
    // The back key works again, although its own arming was cancelled.
    harness.key();
    EXPECT_EQ(startOf("Mainscreen"), harness.now());
}

TEST_F(LevelscreenTest, AHouseWhosePhaseIsBuiltLeavesForItOneSecondAfterTheTap) {
    PhaseRow probe(6, &buildProbePhase);
    toMap(6);
    const double tap = tapAt(houseOnScreen(6));
    stepUntil(tap, 1.0 + kFrame);
    // Negative if the scene was never started, hence the check before the times are compared.
    const double left = startOf("ProbePhase");
    ASSERT_GT(left, 0.0);
    EXPECT_NEAR(left - tap, 1.0, kFrame);
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
}

TEST_F(LevelscreenTest, APhaseThatCannotBeBuiltIsLoggedAndTheMapStays) {
    PhaseRow failing(2, &failToBuildPhase);
    toMap(1);
    const double tap = tapAt(houseOnScreen(2));
    stepUntil(tap, 1.0 + kFrame);
    EXPECT_TRUE(harness.logged("the phase of house 2 could not be built"));
    EXPECT_EQ(scenesSince(tap), 0);
    EXPECT_TRUE(gateOpen());
    EXPECT_NE(map(), nullptr);
}

TEST_F(LevelscreenTest, TheBackButtonLeavesOnTouchDown) {
    toMap(1);
    // Clears the sounds of the menu and the map's entry, so that the list below holds this touch
    // alone.
    harness.clearRecords();
    harness.touchDown(centreOnScreen(map()->backButton));
    EXPECT_EQ(startOf("Mainscreen"), harness.now());
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
    EXPECT_EQ(harness.effects(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_FALSE(gateOpen());
}

TEST_F(LevelscreenTest, TheBackKeyCountsFromThreeSecondsAndStopsThePulses) {
    const double start = toMap(1);
    stepUntil(start, 2.0);
    harness.key();
    // The last start of the menu is still the one before the map, so the early key did nothing.
    EXPECT_LT(startOf("Mainscreen"), start);

    stepUntil(start, 4.0);
    // Taken before the key, since the checks after the scene change are about the map being left.
    Levelscreen* leaving = map();
    harness.key();
    EXPECT_EQ(startOf("Mainscreen"), harness.now());
    EXPECT_FALSE(leaving->isScheduled(&Levelscreen::RandomEffect));
    EXPECT_EQ(harness.eventsOf("effects_stop_all").back().t, harness.now());
}

}  // namespace
