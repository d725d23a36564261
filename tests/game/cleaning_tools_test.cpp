#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning_test_fixture.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "kit/ParticleSetup.h"

using namespace engine;
using cleaning_test::CleaningTest;
using menus_test::gateOpen;

namespace {

// Bursts the scene's particle layer holds, by position.
int burstsAt(const Vec2& p) {
    int n = 0;
    // The cast leaves out children that are not particle systems. Positions must match exactly, so
    // callers pass the position read from the scene's own node.
    for (Node* c : p2_prtcl->getChildren())
        n += dynamic_cast<ParticleSystemQuad*>(c) && c->getPosition() == p;
    return n;
}

class CleaningWaxSpotTest : public CleaningTest, public ::testing::WithParamInterface<int> {};

TEST_P(CleaningWaxSpotTest, FiftyOneDustStepsRubASpotAwayAndOnlyThatSpot) {
    const int j = GetParam();
    toPlay();
    Phase2_TruckCleaning* s = scene();
    takeTool(1);
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(s->dustMarker[k]->isVisible()) << k;
    EXPECT_TRUE(s->progressBar->isVisible());

    // A step takes 5 off the opacity: 255 - 50 x 5 = 5, so the spot is still there and uncounted.
    // Step 51 brings it to 0.
    rubSpot(j, 50);
    EXPECT_EQ(s->dustSpot[j]->getOpacity(), 5);
    EXPECT_FALSE(s->dustMarker[j]->isVisible());
    EXPECT_EQ(s->dustCount, 0);
    rubSpot(j, 1);
    EXPECT_EQ(s->dustSpot[j]->getOpacity(), 0);
    EXPECT_EQ(s->dustCount, 1);
    EXPECT_TRUE(harness.logged("dust1"));
    EXPECT_EQ(burstsAt(s->dustSpot[j]->getPosition()), 1);
    EXPECT_EQ(effectsPlayed("particle 1.mp3", start), 1);
    for (int k = 1; k <= 8; ++k) {
        if (k == j) continue;
        EXPECT_EQ(s->dustSpot[k]->getOpacity(), 255) << k;
    }

    // The completion check 0.5 s later finds one spot of eight: nothing unlocks.
    harness.step(1.1);
    EXPECT_FLOAT_EQ(s->progressBar->getPercentage(), 13.f);
    EXPECT_EQ(s->stagesDone, 0);
    // 250 is the opacity of a tool still locked; unlocking raises it to 255.
    EXPECT_EQ(s->panelTool[2]->getOpacity(), 250);
    EXPECT_FALSE(harness.logged("complet"));
}

// Range leaves out its end value, so the spots run from 1 to 8.
INSTANTIATE_TEST_SUITE_P(EachSpot, CleaningWaxSpotTest, ::testing::Range(1, 9));

TEST_F(CleaningTest, TheEighthSpotFinishesStageOneAndUnlocksTheTowel) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    takeTool(1);
    EXPECT_EQ(effectsSince(start).back(), "Remove the stains.mp3");
    for (int j = 1; j <= 7; ++j) rubSpot(j, 51);
    rubSpot(8, 51);
    const double eighth = harness.now();
    harness.touchUp({0, 0});
    EXPECT_FALSE(s->progressBar->isVisible());  // the release hides it

    // Fixes the draw that picks the praise: 3 gives "Perfect.mp3" here, 0 gives "Good One.mp3" in
    // the towel test. It has to be in place before the stage ends.
    setRandomSequence({3});
    stepUntil(eighth, 0.5);
    EXPECT_EQ(s->stagesDone, 1);
    EXPECT_EQ(logCount("complet"), 1);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(s->currentTool, 0);
    EXPECT_TRUE(s->menuButton->isVisible());
    stepUntil(eighth, 1.0);
    EXPECT_EQ(effectsSince(eighth).back(), "Perfect.mp3");
    stepUntil(eighth, 1.5);
    EXPECT_TRUE(gateOpen());
    EXPECT_FLOAT_EQ(s->progressBar->getPercentage(), 100.f);
    EXPECT_FALSE(s->progressBar->isVisible());
    EXPECT_FALSE(s->progressBack->isVisible());
    stepUntil(eighth, 2.05);
    EXPECT_EQ(s->panelTool[2]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(s->hintBoard->getScaleX(), 0.f);
}

// Spots 7 and 8 are both brought to one step from gone and then cleared a frame apart, so two
// checks are pending. The one due half a second after the seventh already counts eight and ends
// the stage; the eighth's own check, due just after it, must not end it again.
TEST_F(CleaningTest, TwoSpotsClearedWithinHalfASecondCompleteTheStageOnceAtTheFirstTime) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    takeTool(1);
    for (int j = 1; j <= 6; ++j) rubSpot(j, 51);
    rubSpot(7, 50);
    rubSpot(8, 50);
    rubSpot(7, 1);
    const double seventh = harness.now();
    rubSpot(8, 1);
    EXPECT_EQ(s->dustCount, 8);
    stepUntil(seventh, 0.5 - 2.0 / 60);
    EXPECT_EQ(s->stagesDone, 0);
    stepUntil(seventh, 0.5);
    EXPECT_EQ(s->stagesDone, 1);
    harness.step(1.0);
    EXPECT_EQ(logCount("complet"), 1);
}

// The 102 moves take 102 / 60 = 1.7 s. With 1.25 s between plays the sound starts at about 0 and
// 1.25 s, and a third would be due only at 2.5 s, hence two.
TEST_F(CleaningTest, TheWaxSoundPlaysAtMostOnceInOneAndAQuarterSecondsAndStopsAtTheRelease) {
    toPlay();
    takeTool(1);
    const double from = harness.now();
    rubSpot(4, 51);
    rubSpot(6, 51);  // 1.7 s of rubbing
    EXPECT_EQ(effectsPlayed("Wax Tool.mp3", from), 2);
    // Read while the finger is still down, so that it names the sound the release has to stop.
    const unsigned last = scene()->toolEffectId;
    harness.touchUp({0, 0});
    ASSERT_FALSE(harness.eventsOf("effect_stop").empty());
    EXPECT_EQ(harness.eventsOf("effect_stop").back().get("id").asInt(), static_cast<int>(last));
}

TEST_F(CleaningTest, ALockedToolTappedTwiceMakesTheToolBeforeItJumpAndLand) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    const double tap = harness.now();
    harness.tap(on(s->panelTool[3]));
    EXPECT_EQ(s->currentTool, 0);  // back to none at the release
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 1);
    harness.step(0.3);
    EXPECT_NE(s->panelTool[2]->getPosition(), s->toolHomePos[2]);  // in the air
    // The second tap comes while tool 2 is in mid-jump. A new jump measured from that point would
    // land it away from home, which the exact comparison below would show.
    harness.tap(on(s->panelTool[3]));
    harness.step(1.2);
    EXPECT_EQ(s->panelTool[2]->getPosition(), s->toolHomePos[2]);
    // A locked tool speaks no prompt and shows no board.
    EXPECT_EQ(effectsPlayed("repair the window.mp3", start), 0);
    EXPECT_FLOAT_EQ(s->hintBoard->getScaleX(), 0.f);
}

TEST_F(CleaningTest, ALockedToolDraggedOntoItsWorkStaysOnThePanelAndDoesNothing) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    const struct {
        int tool;
        std::vector<Vec2> path;  // onto the tool's work, as in play
    } cases[] = {
        {2, {{400, 455}, {290, 455}}},  // the towel across the windshield
        {4, {{401, 440}}},              // the mirror onto its place
        {5, {frontValveFinger()}},      // the pump's tip onto the front valve
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        takeTool(c.tool, c.path);
        EXPECT_FALSE(s->useTool[c.tool]->isVisible());
        EXPECT_TRUE(s->panelTool[c.tool]->isVisible());
        EXPECT_TRUE(s->menuButton->isVisible());
        EXPECT_TRUE(gateOpen());
        harness.touchUp(c.path.back());
        harness.step(1.2);
    }
    EXPECT_EQ(s->wipedDotCount, 0);
    EXPECT_EQ(s->mirror->getOpacity(), 255);
    EXPECT_EQ(s->useTool[5]->getOpacity(), 255);
    EXPECT_EQ(s->stagesDone, 0);
}

TEST_F(CleaningTest, EachToolsPromptIsSpokenOncePerVisit) {
    toPlay();
    const Vec2 wax = on(scene()->panelTool[1]);
    harness.tap(wax);
    harness.step(0.5);
    harness.tap(wax);
    harness.step(0.5);
    EXPECT_EQ(effectsPlayed("Remove the stains.mp3", start), 1);
    EXPECT_TRUE(scene()->promptPlayed[1]);
    EXPECT_FALSE(scene()->promptPlayed[2]);
}

// --- towel ---------------------------------------------------------------------------

class CleaningTowelTest : public CleaningTest {
protected:
    // Stage 1 played, the towel unlocked, the gate open.
    void toTowel() {
        toPlay();
        waxAllSpots();
        harness.step(2.1);
        // An ASSERT needs a function returning void, and it leaves only this helper, not the test
        // that called it.
        ASSERT_EQ(scene()->panelTool[2]->getOpacity(), 255);
    }
    uint8_t dirtAt(float x, float y) const {
        // The texture's rows run opposite to the scene's y: y 505 is read from row 1023 - 505 =
        // 518. An alpha of 0 means no dirt there.
        return scene()->dirtOverlay->readPixel(static_cast<int>(x), 1023 - static_cast<int>(y)).a;
    }
    int wipedDots() const {
        int n = 0;
        // Opacity 254 is the mark of a wiped dot, so this count is independent of the scene's own
        // wipedDotCount.
        for (int i = 1; i <= 66; ++i) n += scene()->coverageDot[i]->getOpacity() == 254;
        return n;
    }
};

TEST_F(CleaningTowelTest, TheFirstTowelCopiesTheDirtAndZoomsTheTruckAboutItsLeftSide) {
    toTowel();
    Phase2_TruckCleaning* s = scene();
    const double take = harness.now();
    takeTool(2);
    EXPECT_TRUE(s->dirtCaptured);
    EXPECT_EQ(s->dirtyGlass->getLocalZOrder(), -50);
    EXPECT_GT(dirtAt(244, 505), 0);
    EXPECT_EQ(dirtAt(600, 800), 0);
    EXPECT_EQ(s->carLayer->getAnchorPoint(), Vec2(0.3f, 0.5f));
    EXPECT_EQ(s->hintBoard->getPosition(), Vec2(91, 811));
    // The bar left full by the wax starts again from nothing.
    EXPECT_FLOAT_EQ(s->progressBar->getPercentage(), 0.f);
    EXPECT_TRUE(s->progressBar->isVisible());
    EXPECT_TRUE(s->dustMarker[1]->isVisible());
    EXPECT_EQ(s->dustMarker[1]->getPosition(), s->dirtyGlass->getPosition());
    stepUntil(take, 0.55);
    EXPECT_FLOAT_EQ(s->carLayer->getScaleX(), 1.5f);
    EXPECT_EQ(s->carLayer->getPosition(), Vec2(0, 80));

    const double up = harness.now();
    harness.touchUp({0, 0});
    stepUntil(up, 0.55);
    EXPECT_FLOAT_EQ(s->carLayer->getScaleX(), 1.f);
    // The scale is back to 1 but the anchor has not moved yet. Resetting it during the zoom would
    // make the truck jump, so it returns to the middle only afterwards.
    EXPECT_EQ(s->carLayer->getAnchorPoint(), Vec2(0.3f, 0.5f));
    stepUntil(up, 0.75);
    EXPECT_EQ(s->carLayer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(s->progressBar->isVisible());

    // A later choice does not copy the dirt again: what was wiped stays wiped.
    s->dirtOverlay->clear(0, 0, 0, 0);
    // The texture has just been emptied, so dirt found after this choice could only come from a
    // second copy.
    takeTool(2);
    EXPECT_EQ(dirtAt(244, 505), 0);
}

TEST_F(CleaningTowelTest, AStrokeStampsTheEraserAtUnitStepsAndWipesTheDotsItEndsOn) {
    toTowel();
    Phase2_TruckCleaning* s = scene();
    // Off the glass first, so that the stroke starts where the test says.
    takeTool(2, {{400, 455}});
    EXPECT_EQ(s->wipedDotCount, 0);
    const int dirt = dirtAt(300, 505);
    // Keeps the dirt / 8 bound below meaningful: with an alpha of 7 it would be 0, and no reading
    // can be less than that.
    ASSERT_GT(dirt, 100);
    const uint8_t leftOfStroke = dirtAt(250, 505);
    const uint8_t aboveStroke = dirtAt(300, 535);
    ASSERT_GT(leftOfStroke, 0);
    ASSERT_GT(aboveStroke, 0);

    harness.touchMove({290, 455});
    // Stamps from x 400 down to 291, each 50 units above the finger.
    EXPECT_EQ(s->eraser->getPosition(), Vec2(291, 505));
    // Each stamp keeps (1 - dirt alpha) of the dirt: a see-through dirt
    // picture is thinned to a trace, an opaque one cleared.
    EXPECT_LT(dirtAt(300, 505), dirt / 8);
    EXPECT_EQ(dirtAt(250, 505), leftOfStroke);
    EXPECT_EQ(dirtAt(300, 535), aboveStroke);  // beyond the eraser's reach

    const int wiped = s->wipedDotCount;
    EXPECT_GT(wiped, 0);
    EXPECT_EQ(wiped, wipedDots());
    EXPECT_NEAR(s->progressBar->getPercentage(), 1.3f * wiped, 1e-3);
    EXPECT_TRUE(harness.logged("isintersect" + std::to_string(wiped)));

    // A move of a unit or less stamps nothing; the eraser stays where it was.
    harness.touchMove({289.5f, 455});
    EXPECT_EQ(s->eraser->getPosition(), Vec2(291, 505));
    EXPECT_EQ(s->wipedDotCount, wiped);
    harness.touchUp({289.5f, 455});
}

TEST_F(CleaningTowelTest, TheSixtySixthDotClosesInputAndTheStageEndsHalfASecondLater) {
    toTowel();
    Phase2_TruckCleaning* s = scene();
    takeTool(2);
    double last = -1;
    for (int i = 1; i <= 66 && last < 0; ++i) {
        const Vec2 d = s->coverageDot[i]->getPosition();
        // The finger stays 50 below the dot because the eraser stamps 50 above it. A stroke's last
        // stamp falls one unit short of its end, so for a dot at x 300 the move from 297 to 301
        // stamps last at 300, on the dot itself.
        harness.touchMove({d.x - 3, d.y - 50});
        harness.touchMove({d.x + 1, d.y - 50});
        if (s->wipedDotCount == 66) last = harness.now();
    }
    ASSERT_GT(last, 0);
    EXPECT_FALSE(gateOpen());
    // Completion itself swaps the towel in hand for the one on the panel, as no release will get
    // through to do it.
    EXPECT_FALSE(s->useTool[2]->isVisible());
    EXPECT_TRUE(s->panelTool[2]->isVisible());
    EXPECT_EQ(s->dirtOverlay->readPixel(244, 1023 - 505).a, 0);
    // The release is lost behind the closed gate: the towel stays the tool
    // in hand, and the stage's end, not a release, undoes the zoom.
    harness.touchUp({0, 0});
    EXPECT_EQ(s->currentTool, 2);

    setRandomSequence({0});
    stepUntil(last, 0.5);
    EXPECT_EQ(s->stagesDone, 2);
    EXPECT_EQ(s->currentTool, 0);
    EXPECT_EQ(burstsAt(s->dirtyGlass->getPosition()), 1);
    stepUntil(last, 1.0);
    EXPECT_FLOAT_EQ(s->carLayer->getScaleX(), 1.f);
    EXPECT_EQ(s->carLayer->getPosition(), Vec2(0, 0));
    EXPECT_EQ(effectsSince(last + 0.9).front(), "Good One.mp3");
    EXPECT_FALSE(gateOpen());
    stepUntil(last, 1.5);
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(s->carLayer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // 66 dots at 1.3 each make only 85.8, so the full bar comes from the end of the stage and not
    // from the dot count.
    EXPECT_FLOAT_EQ(s->progressBar->getPercentage(), 100.f);
    EXPECT_FALSE(s->progressBar->isVisible());
    EXPECT_EQ(s->progressBar->getLocalZOrder(), -1);
    EXPECT_EQ(s->progressBack->getLocalZOrder(), -1);
    stepUntil(last, 2.05);
    EXPECT_EQ(s->panelTool[3]->getOpacity(), 255);
    // The log covers the whole run, so the wax stage played in toTowel accounts for the first of
    // the two.
    EXPECT_EQ(logCount("complet"), 2);
}

TEST_F(CleaningTowelTest, WithoutTheDirtOverlayTheDotsStillFinishTheWindshield) {
    toTowel();
    Phase2_TruckCleaning* s = scene();
    // The scene as it stands when its overlay could not be made.
    s->dirtOverlay->removeFromParent();
    s->dirtOverlay = nullptr;
    takeTool(2, {{400, 455}, {290, 455}});
    // The eraser still follows the stroke, so the dots under it count.
    EXPECT_EQ(s->eraser->getPosition(), Vec2(291, 505));
    EXPECT_GT(s->wipedDotCount, 0);
    EXPECT_EQ(s->wipedDotCount, wipedDots());
    harness.touchUp({290, 455});
    harness.step(0.8);

    towelAllDots();
    EXPECT_EQ(s->wipedDotCount, 66);
    // The dirt had no overlay to fade through: it goes behind the truck at once.
    EXPECT_EQ(s->dirtyGlass->getLocalZOrder(), -50);
    harness.step(2.1);
    EXPECT_EQ(s->stagesDone, 2);
    EXPECT_EQ(s->panelTool[3]->getOpacity(), 255);
}

}  // namespace
