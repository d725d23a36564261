/*
 * Plays the truck-cleaning scene up to its pump stage with simulated touches, then checks how the
 * two tyres get filled. The pump's opacity doubles as its progress mark: 255 when fresh, 254 once
 * the front valve is hit, 253 once the back valve is. Tests therefore run in that order, starting
 * with toPump and then fillFrontTyre before fillBackTyre. Both fill helpers return the time of the
 * hit, and later checks step the clock relative to it. A fill closes the input gate for 2.3 s, so
 * touches sent sooner are lost.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cleaning_test_fixture.h"
#include "engine/assets/TextureCache.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "kit/HintAnimation.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"

using namespace engine;
using cleaning_test::CleaningTest;
using menus_test::gateOpen;

namespace {

// Compares texture pointers, not pictures, so it holds only when the cache hands back the very
// object the sprite uses.
bool shows(const Sprite* sprite, const char* file) {
    return sprite->getTexture() == TextureCache::getInstance()->addImage(file);
}

class CleaningPumpTest : public CleaningTest {
protected:
    // toPlay has to come first, since finishMirror plays stages 1 to 4 but does not enter the
    // scene. Opacity 255 on the panel tool means unlocked. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    void toPump() {
        toPlay();
        finishMirror();
        ASSERT_EQ(scene()->panelTool[5]->getOpacity(), 255);
    }
    Sprite* pump() const { return scene()->useTool[5]; }

    // The pump carried to the front valve; returns the time of the hit. The
    // release is lost behind the closed gate.
    double fillFrontTyre() {
        takeTool(5, {frontValveFinger()});
        // Read between the move and the release, because the move itself triggers the fill.
        const double hit = harness.now();
        harness.touchUp(frontValveFinger());
        return hit;
    }
    // The parked pump picked up and carried to the back valve.
    double fillBackTyre() {
        // The pump now stands in the scene, so it is grabbed there and not from the panel. This
        // works only while it is parked at the front valve.
        harness.touchDown(parkedPumpPoint());
        harness.touchMove(backValveFinger());
        const double hit = harness.now();
        harness.touchUp(backValveFinger());
        return hit;
    }
    // Positions must match exactly. Each child adds 0 or 1, so other kinds of node at the same
    // point do not count.
    int burstsAt(const Vec2& p) const {
        int n = 0;
        for (Node* c : p2_prtcl->getChildren())
            n += dynamic_cast<ParticleSystemQuad*>(c) && c->getPosition() == p;
        return n;
    }
};

TEST_F(CleaningPumpTest, TheFrontValveFillsTheFrontTyreWithGaugeHintAndPraise) {
    toPump();
    Phase2_TruckCleaning* s = scene();
    const double hit = fillFrontTyre();
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(s->gauge->isVisible());
    // The mark changes at the hit, not when the animation ends.
    EXPECT_EQ(pump()->getOpacity(), 254);
    EXPECT_EQ(pump()->getPosition(), Vec2(550, 152));
    EXPECT_TRUE(shows(pump(), "P2_Usetool55.png"));
    EXPECT_EQ(effectsSince(hit).front(), "Air Fill in Tyre.mp3");
    EXPECT_EQ(s->currentTool, 5);  // its release never arrived

    stepUntil(hit, 1.65);
    EXPECT_TRUE(shows(s->frontTyre, "P2_FrontTyre4.png"));
    stepUntil(hit, 2.0);
    EXPECT_FLOAT_EQ(s->gaugeNeedle->getRotation(), 126.f);
    EXPECT_FALSE(s->gauge->isVisible());
    // Two frames before 2.3 s the gate must still be shut, which pins the opening to that moment
    // from both sides.
    stepUntil(hit, 2.3 - 2.0 / 60);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(hint->hand->getOpacity(), 0);

    // A one-value sequence makes every draw 4, which selects "Nice One.mp3", just as 0 gives "Good
    // One.mp3" and 3 "Perfect.mp3" in the tool tests.
    setRandomSequence({4});
    stepUntil(hit, 2.3);
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(burstsAt(s->frontTyre->getPosition()), 1);
    // The hint's hand shows one frame after the gate opens.
    harness.frame();
    EXPECT_EQ(hint->hand->getOpacity(), 255);
    EXPECT_FLOAT_EQ(hint->hand->getPositionY(), 295.f);  // sliding from x 503 toward 708
    EXPECT_GE(hint->hand->getPositionX(), 503.f);
    EXPECT_TRUE(shows(pump(), "P2_Usetool5.png"));
    EXPECT_EQ(harness.eventsOf("effect_stop").back().get("id").asInt(), static_cast<int>(s->toolEffectId));
    stepUntil(hit, 2.8);
    EXPECT_EQ(effectsSince(hit + 2.7).front(), "Nice One.mp3");
    stepUntil(hit, 3.5);
    EXPECT_FLOAT_EQ(s->gaugeNeedle->getRotation(), 313.f);
    // The front tyre alone does not complete the stage, so the count stays at 4 and the next
    // button stays hidden.
    EXPECT_EQ(s->stagesDone, 4);
    EXPECT_FALSE(s->nextButton->isVisible());
}

TEST_F(CleaningPumpTest, TheBackValveFinishesThePhaseOnItsTimeline) {
    toPump();
    Phase2_TruckCleaning* s = scene();
    fillFrontTyre();
    // Outlasts the 2.3 s fill; otherwise the gate would swallow the next touch.
    harness.step(2.5);
    const double hit = fillBackTyre();
    // The stage is counted at the hit, well before the next button appears at 2.3 s.
    EXPECT_EQ(s->stagesDone, 5);
    EXPECT_EQ(pump()->getOpacity(), 253);
    EXPECT_EQ(pump()->getPosition(), Vec2(795, 167));
    EXPECT_EQ(hint->getLocalZOrder(), -1);
    EXPECT_FALSE(gateOpen());

    stepUntil(hit, 2.3);
    EXPECT_EQ(burstsAt(s->backTyre->getPosition()), 1);
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(pump()->isVisible());
    EXPECT_TRUE(s->panelTool[5]->isVisible());
    EXPECT_TRUE(s->panelToolShadow[5]->isVisible());
    EXPECT_TRUE(s->nextButton->isVisible());
    // Timers set by a touch count the frame that delivered it.
    const std::vector<std::string> atCompletion = effectsSince(hit + 2.3 - 1.5 / 60);
    // Guards the indexing below.
    ASSERT_GE(atCompletion.size(), 3u);
    EXPECT_EQ(atCompletion[1], "Tool Entry & Exit 1.mp3");
    EXPECT_EQ(atCompletion[2], "Well done,The truck look so clean.mp3");

    stepUntil(hit, 2.85);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleY(), 0.8f);
    // The completion line replaces the random praise, so none of the praise files may play from
    // then on.
    for (const char* praise : {"Good One.mp3", "Amazing.mp3", "Good Job.mp3", "Perfect.mp3", "Nice One.mp3",
                               "Superb.mp3", "Well Done.mp3"})
        EXPECT_EQ(effectsPlayed(praise, hit + 2.3 - 1.5 / 60), 0) << praise;

    // The phase burst at the top centre at 3.2 s, then a tick every 0.2 s
    // from 3.5 s.
    stepUntil(hit, 3.2 - 2.0 / 60);
    EXPECT_EQ(effectsPlayed("particle.mp3", hit), 0);
    stepUntil(hit, 3.2);
    EXPECT_EQ(effectsPlayed("particle.mp3", hit), 1);
    EXPECT_EQ(burstsAt({384, 1024}), 1);
    std::vector<double> ticks;
    stepUntil(hit, 4.5);
    for (const auto& e : harness.eventsOf("effect"))
        if (e.t > hit && e.get("file").asString() == "right tick.mp3") ticks.push_back(e.t - hit);
    ASSERT_EQ(ticks.size(), 5u);
    // Ticks are due at 3.5, 3.7, 3.9, 4.1 and 4.3 s, each within one and a half frames (0.025 s).
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(ticks[i], 3.5 + 0.2 * i, 1.5 / 60) << i;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(s->checkListIcon[i]->getColor(), Color3B(255, 255, 255)) << i;
}

TEST_F(CleaningPumpTest, EachValveAnswersOnlyAtItsOwnMark) {
    toPump();
    Phase2_TruckCleaning* s = scene();
    // A fresh pump over the back valve fills nothing.
    takeTool(5, {backValveFinger()});
    // A fill would have shut the gate at once, so an open gate shows that none began.
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(pump()->getOpacity(), 255);
    harness.touchUp(backValveFinger());
    EXPECT_FALSE(pump()->isVisible());  // put back on the panel
    fillFrontTyre();
    harness.step(2.5);
    // Parked, the pump picked up again and taken over the front valve.
    const double t = harness.now();
    harness.touchDown(parkedPumpPoint());
    harness.touchMove(frontValveFinger());
    EXPECT_TRUE(gateOpen());
    // Counting from t leaves out the sound of the earlier front fill.
    EXPECT_EQ(effectsPlayed("Air Fill in Tyre.mp3", t), 0);
    EXPECT_EQ(pump()->getOpacity(), 254);
    harness.touchUp(frontValveFinger());
    EXPECT_EQ(s->stagesDone, 4);
}

TEST_F(CleaningPumpTest, ATyreFillAskedOfAPumpAtNoTyresMarkOpensTheGateItFindsShut) {
    toPump();
    fillFrontTyre();
    harness.step(2.5);
    fillBackTyre();
    harness.step(2.5);
    // With both tyres filled, neither valve's mark is left on the pump, which is the state this
    // test needs.
    ASSERT_EQ(pump()->getOpacity(), 253);
    // No touch reaches this with the pump at 253; the scene must not stay shut.
    setInputGate(false);
    // Called directly with the gate shut by hand: the method must log the odd mark, reopen the
    // gate and leave the stage count alone.
    scene()->TyreAnimation();
    EXPECT_TRUE(gateOpen());
    EXPECT_TRUE(harness.logged("the pump's mark 253 is no tyre's"));
    EXPECT_EQ(scene()->stagesDone, 5);
}

// One finger position with the pump and tip positions expected from it; secondStage selects the
// pump picked up from its parking place.
struct ClampCase {
    const char* what;
    bool secondStage;
    Vec2 finger;
    Vec2 pump;
    Vec2 tip;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in ClampCase's namespace to
// name the case in failure messages.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.what; }

class CleaningPumpClampTest : public CleaningPumpTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(CleaningPumpClampTest, ThePumpHangsUnderTheFingerUpToItsCeilingAndSlidesAlongIt) {
    toPump();
    const ClampCase& c = GetParam();
    // The higher ceiling needs a pump grabbed where it is parked; one merely still in hand keeps
    // the ceiling of 300.
    if (c.secondStage) {
        fillFrontTyre();
        harness.step(2.5);
        harness.tap({10, 600});  // a delivered release puts the tool in hand down
        harness.touchDown(parkedPumpPoint());
    } else {
        takeTool(5);
    }
    harness.touchMove(c.finger);
    EXPECT_EQ(pump()->getPosition(), c.pump);
    EXPECT_EQ(scene()->toolTipDot->getPosition(), c.tip);
    EXPECT_FLOAT_EQ(scene()->toolTipDot->getScaleX(), 1.f);
}

// Up to the ceiling the pump sits at finger + (60, -130) and the tip at finger + (-80, 110):
// finger (200, 250) gives (260, 120) and (120, 360). Above it, y stays at the ceiling's value and
// the x offsets become 0 and -100: finger (200, 500) gives (200, 170) and (100, 410).
INSTANTIATE_TEST_SUITE_P(
    Heights, CleaningPumpClampTest,
    ::testing::Values(ClampCase{"first stage, below 300", false, {200, 250}, {260, 120}, {120, 360}},
                      ClampCase{"first stage, at 300", false, {200, 300}, {260, 170}, {120, 410}},
                      ClampCase{"first stage, above 300", false, {200, 500}, {200, 170}, {100, 410}},
                      ClampCase{"second stage, at 340", true, {200, 340}, {260, 210}, {120, 450}},
                      ClampCase{"second stage, above 340", true, {200, 600}, {200, 210}, {100, 450}}));

TEST_F(CleaningPumpTest, ASecondStageReleaseShortOfTheBackValveParksThePumpAndRestartsTheHint) {
    toPump();
    fillFrontTyre();
    // Past the mirror's own hint timer, which would hide any hint then.
    harness.step(4.0);
    harness.touchDown(parkedPumpPoint());
    EXPECT_EQ(scene()->pumpSecondStage, 1);
    EXPECT_TRUE(shows(scene()->hintBoard, "P2_Hint5.png"));
    // Puts the tip at (570, 310), short of the (668, 336) it has at the back valve.
    harness.touchMove({650, 200});
    const double up = harness.now();
    harness.touchUp({650, 200});
    EXPECT_EQ(scene()->pumpSecondStage, 0);
    EXPECT_EQ(pump()->getPosition(), Vec2(550, 152));
    EXPECT_EQ(pump()->getOpacity(), 254);
    EXPECT_TRUE(pump()->isVisible());
    EXPECT_EQ(hint->hand->getOpacity(), 0);
    // The hint's delay restarts at the release: the hand is hidden two frames before 2.3 s and
    // shown one frame after.
    stepUntil(up, 2.3 - 2.0 / 60);
    EXPECT_EQ(hint->hand->getOpacity(), 0);
    stepUntil(up, 2.3 + 1.0 / 60);
    EXPECT_EQ(hint->hand->getOpacity(), 255);
    EXPECT_FLOAT_EQ(hint->hand->getPositionY(), 295.f);
    // Picked up again, it still reaches the back valve.
    fillBackTyre();
    EXPECT_EQ(scene()->stagesDone, 5);
}

TEST_F(CleaningPumpTest, AfterTheFrontValvesLostReleaseADragStillCarriesThePumpAsTheToolInHand) {
    toPump();
    fillFrontTyre();
    harness.step(2.5);
    // The release was lost behind the gate, so the scene still holds the pump as its current tool.
    ASSERT_EQ(scene()->currentTool, 5);
    // Down away from the pump: only the carrying moves it, clamped at 300.
    harness.touchDown({100, 600});
    harness.touchMove({300, 500});
    // The finger's y of 500 is over the ceiling, so the pump takes the finger's x and stops at 300
    // - 130 = 170.
    EXPECT_EQ(pump()->getPosition(), Vec2(300, 170));
    EXPECT_EQ(pump()->getOpacity(), 254);
    harness.touchUp({300, 500});
    EXPECT_EQ(scene()->currentTool, 0);
    // The parked pump is not sent home.
    EXPECT_TRUE(pump()->isVisible());
    // At mark 254 a release leaves the pump where it was dropped, whereas a fresh one goes back to
    // the panel.
    EXPECT_EQ(pump()->getPosition(), Vec2(300, 170));
}

}  // namespace
