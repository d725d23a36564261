/*
 * Checks the glass puzzle and the mirror stage that follows it, by dragging pieces through the
 * harness and reading the scene's fields at set times. The puzzle deals six pieces in a drawn
 * order, shows two at a time, and brings in the next when one fits. The sixth starts a timed chain
 * of glue, praise, mended window and closing popup, during which the gate is shut for a while.
 * Tests that need a certain deal or praise set the random draws just before the call that uses
 * them, as both draw from the same sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaning_test_fixture.h"
#include "engine/assets/TextureCache.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "kit/HintAnimation.h"
#include "kit/ParticleSetup.h"

using namespace engine;
using cleaning_test::CleaningTest;
using menus_test::gateOpen;

namespace {

// Compares texture pointers, which works because the cache hands out one shared texture per file
// name.
bool shows(const Sprite* sprite, const char* file) {
    return sprite->getTexture() == TextureCache::getInstance()->addImage(file);
}

class CleaningGlassTest : public CleaningTest {
protected:
    // A failed ASSERT returns only from this helper, so the calling test would still go on. Full
    // opacity on panel tool 3 is the sign that the towel stage has freed it.
    void toGlass() {
        toPlay();
        finishTowel();
        ASSERT_EQ(scene()->panelTool[3]->getOpacity(), 255);
    }
};

TEST_F(CleaningGlassTest, TheGlassToolOpensAFreshlyDealtPuzzleAndSpeaksItsLinesOnce) {
    toGlass();
    Phase2_TruckCleaning* s = scene();
    const double tap = harness.now();
    // Draws 3,0,5,1,4,2 give the order 4,1,6,2,5,3.
    setRandomSequence({3, 0, 5, 1, 4, 2});
    openGlass();
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleY(), 0.8f);
    // Pieces, slots and uniq are counted from 1, so index 0 is only filler. Each draw plus one
    // gives a piece: 3 gives 4, 0 gives 1, 5 gives 6.
    const int order[7] = {0, 4, 1, 6, 2, 5, 3};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(s->uniq[i], order[i]) << i;
    // The first two of the order, pieces 4 and 1, lie in slots 1 and 2. Piece 6 is third and waits
    // unseen at opacity 0.
    EXPECT_EQ(s->glassPiece[4]->getPosition(), s->glassSlotPos[1]);
    EXPECT_EQ(s->glassPiece[1]->getPosition(), s->glassSlotPos[2]);
    EXPECT_EQ(s->glassPieceShadow[1]->getOpacity(), 255);
    EXPECT_EQ(s->glassPiece[6]->getOpacity(), 0);
    // The count starts at 1 on a fresh deal, not 0, so it reads 2 after the first fit and 7 after
    // the sixth.
    EXPECT_EQ(s->placedCount, 1);
    EXPECT_EQ(effectsPlayed("repair the window.mp3", tap), 1);

    // The instruction cuts the prompt 1.0 s after the release.
    harness.step(0.5);
    EXPECT_EQ(effectsPlayed("Put the peaces of glass in to right places.mp3", tap), 1);
    bool promptCut = false;
    // Other effects may stop in the same span, so the list is searched for the prompt's own id.
    for (const auto& e : harness.eventsOf("effect_stop"))
        promptCut |= e.get("id").asInt() == static_cast<int>(s->glassPromptEffectId);
    EXPECT_TRUE(promptCut);

    // Placing piece 1 brings piece 6 into the slot piece 1 came from.
    placePiece(1);
    EXPECT_EQ(s->glassTarget[1]->getOpacity(), 255);
    EXPECT_EQ(s->glassPiece[1]->getOpacity(), 0);
    EXPECT_EQ(s->glassPiece[6]->getOpacity(), 255);
    EXPECT_EQ(s->glassPiece[6]->getPosition(), s->glassSlotPos[2]);
    EXPECT_EQ(s->placedCount, 2);
    EXPECT_TRUE(harness.logged("seq2"));
    EXPECT_EQ(effectsPlayed("Put Glass Peaces.mp3", tap), 1);

    // Closed halfway and opened again: a new deal, no fitted piece, no
    // second instruction.
    harness.tap(on(s->glassCloseButton));
    harness.step(0.6);
    EXPECT_LE(s->glassPopupLayer->getScaleX(), 0.f);
    // Draws 0 to 5 deal the pieces in plain order, which differs from the first deal, so a puzzle
    // that kept its old order would be noticed.
    setRandomSequence({0, 1, 2, 3, 4, 5});
    openGlass();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(s->uniq[i], i);
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(s->glassTarget[l]->getOpacity(), 0) << l;
    int loose = 0;
    for (int m = 1; m <= 6; ++m) loose += s->glassPiece[m]->getOpacity() == 255;
    EXPECT_EQ(loose, 2);
    EXPECT_EQ(s->placedCount, 1);
    // Waits past the 1.0 s delay of the instruction. The count runs from the first tap, so it must
    // still be 1.
    harness.step(1.1);
    EXPECT_EQ(effectsPlayed("Put the peaces of glass in to right places.mp3", tap), 1);
}

TEST_F(CleaningGlassTest, APieceLetGoAnywhereButNearItsOwnPlaceFliesBackToItsSlot) {
    toGlass();
    Phase2_TruckCleaning* s = scene();
    openGlass();
    // Only the first two of the order are on show, so the test drags one and uses the place of the
    // other as the wrong target.
    const int k = s->uniq[1];
    const int other = s->uniq[2];
    const Vec2 slot = s->glassPiece[k]->getPosition();

    struct Drop {
        const char* what;
        Vec2 finger;  // the piece lands 100 above it, in the popup's space
    };
    const Vec2 own = s->glassTarget[k]->getPosition();
    const Vec2 foreign = s->glassTarget[other]->getPosition();
    const Drop drops[] = {
        {"on the spot", {}},
        {"31 from its own place", {own.x + 31, own.y - 100}},
        {"on another piece's place", {foreign.x, foreign.y - 100}},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        const double t = harness.now();
        harness.touchDown(on(s->glassPiece[k]));
        EXPECT_EQ(s->selectedPiece, k);
        if (d.finger != Vec2::ZERO) {
            harness.touchMove(d.finger);
            // While carried, the piece drops its shadow and is raised to order 10 above the
            // others. The shadow must be back once it has flown home.
            EXPECT_FALSE(s->glassPieceShadow[k]->isVisible());
            EXPECT_EQ(s->glassPiece[k]->getLocalZOrder(), 10);
        }
        harness.touchUp(d.finger);
        EXPECT_EQ(effectsPlayed("glass wrong.mp3", t), 1);
        EXPECT_EQ(s->selectedPiece, 0);
        // The flight home takes less than 0.25 s, and the position is compared exactly, so it must
        // have ended by now.
        harness.step(0.25);
        EXPECT_EQ(s->glassPiece[k]->getPosition(), slot);
        EXPECT_TRUE(s->glassPieceShadow[k]->isVisible());
        EXPECT_EQ(s->glassPiece[k]->getOpacity(), 255);
        EXPECT_EQ(s->glassTarget[k]->getOpacity(), 0);
    }
    EXPECT_EQ(s->placedCount, 1);

    // Within 30 of its place it fits.
    harness.touchDown(on(s->glassPiece[k]));
    harness.touchMove({own.x + 29, own.y - 100});
    // The fit happens during the move, before the finger is lifted. The release that follows must
    // not count as a wrong drop.
    EXPECT_EQ(s->glassTarget[k]->getOpacity(), 255);
    harness.touchUp({own.x + 29, own.y - 100});
    EXPECT_EQ(s->placedCount, 2);
}

TEST_F(CleaningGlassTest, TheSixthPieceRunsTheGlueWithInputOffThenTheWindowIsMendedAndThePopupCloses) {
    toGlass();
    Phase2_TruckCleaning* s = scene();
    openGlass();
    // Two pieces are on show from the start and each of these four fits brings another, so after
    // them all six have been dealt.
    for (int n = 1; n <= 4; ++n) placePiece(s->uniq[n]);
    // The fifth and sixth placements bring no new piece.
    placePiece(s->uniq[5]);
    int loose = 0;
    for (int m = 1; m <= 6; ++m) loose += s->glassPiece[m]->getOpacity() == 255;
    EXPECT_EQ(loose, 1);

    // Chooses the praise for the sixth fit: draw 6 is Well Done.mp3. It is set after the deal so
    // that the deal does not use it up.
    setRandomSequence({6});
    const double sixth = placePiece(s->uniq[6]);
    // The count starts at 1, and six fits make 7.
    EXPECT_EQ(s->placedCount, 7);
    EXPECT_EQ(s->stagesDone, 3);
    // The id is kept now because the glue sound loops and has to be stopped by id; the check at
    // 4.25 s compares against this value.
    const unsigned glue = s->toolEffectId;
    EXPECT_EQ(harness.eventsOf("effect").back().get("file").asString(), "Glue rub.mp3");
    EXPECT_TRUE(harness.eventsOf("effect").back().get("loop").asBool());
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(s->glueBottle->isVisible());

    stepUntil(sixth, 0.8);
    EXPECT_EQ(effectsSince(sixth + 0.7).front(), "Well Done.mp3");
    stepUntil(sixth, 2.0);
    EXPECT_EQ(s->panelTool[4]->getOpacity(), 255);  // the mirror tool is free
    // Brackets the moment the gate opens between 4.1 s and 4.25 s after the sixth fit. Until then
    // no touch can disturb the glue.
    stepUntil(sixth, 4.1);
    EXPECT_FALSE(gateOpen());
    stepUntil(sixth, 4.25);
    EXPECT_TRUE(gateOpen());
    EXPECT_FALSE(s->glueBottle->isVisible());
    // The glue sound stops as the glue starts blinking.
    EXPECT_EQ(harness.eventsOf("effect_stop").back().get("id").asInt(), static_cast<int>(glue));

    // The mended textures are in and the fitted pieces hidden, yet the popup stays at full size
    // for a look at the result. It has closed by itself before 8.4 s.
    stepUntil(sixth, 4.9);
    EXPECT_TRUE(shows(s->sideGlass, "p2_SideGlass2.png"));
    EXPECT_TRUE(shows(s->brokenGlass, "P2_Bigside-glass.png"));
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(s->glassTarget[l]->getOpacity(), 0) << l;
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleX(), 1.f);
    stepUntil(sixth, 5.1);
    EXPECT_GE(effectsPlayed("particle 1.mp3", sixth + 4.9), 1);
    stepUntil(sixth, 8.4);
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleX(), 0.f);
}

TEST_F(CleaningGlassTest, APopupClosedMidDragCannotBeMendedUnseenAndTheNextReleaseSendsThePieceBack) {
    toGlass();
    Phase2_TruckCleaning* s = scene();
    openGlass();
    const int k = s->uniq[1];
    const Vec2 slot = s->glassPiece[k]->getPosition();
    harness.touchDown(on(s->glassPiece[k]));
    harness.touchMove({300, 300});
    harness.key();  // the back key shuts the popup; the release is lost
    // The key has shut the gate, so this release never reaches the scene and selectedPiece keeps
    // the piece although no finger holds it.
    harness.touchUp({300, 300});
    harness.step(1.1);
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(s->selectedPiece, k);

    // Unseen, the carried piece may go over its place without fitting.
    const Vec2 own = s->glassTarget[k]->getPosition();
    const double t = harness.now();
    // The touch lands away from the pieces, but the one still selected follows the move. It passes
    // right over its place, and only the closed popup keeps it from fitting.
    harness.touchDown({700, 600});
    harness.touchMove({own.x, own.y - 100});
    EXPECT_EQ(s->glassTarget[k]->getOpacity(), 0);
    EXPECT_EQ(s->placedCount, 1);
    // This release does arrive, so it clears the leftover selection and sends the piece to its
    // slot with the wrong sound.
    harness.touchUp({own.x, own.y - 100});
    EXPECT_EQ(effectsPlayed("glass wrong.mp3", t), 1);
    harness.step(0.25);
    EXPECT_EQ(s->glassPiece[k]->getPosition(), slot);

    // A tap where a piece sits in the closed popup takes nothing.
    const double tap = harness.now();
    // The node still has a position while its popup is scaled to nothing, so the touch has to be
    // refused by the popup's state.
    harness.tap(on(s->glassPiece[s->uniq[2]]));
    EXPECT_EQ(s->selectedPiece, 0);
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 0);
}

TEST_F(CleaningGlassTest, ReopeningWithinThreeSecondsOfTheRepairIsNotShutByTheOldClose) {
    toGlass();
    Phase2_TruckCleaning* s = scene();
    openGlass();
    const double sixth = placeAllPieces();
    // At 5.0 s the window is mended and the automatic close, due before 8.4 s, has yet to run.
    stepUntil(sixth, 5.0);  // mended, the close pending
    harness.tap(on(s->glassCloseButton));
    harness.step(0.6);
    openGlass();
    EXPECT_TRUE(shows(s->brokenGlass, "p2_PopUpglassbroken.png"));
    // Well past the time of the old close. A timer left over from the first round would have shut
    // the new puzzle by now and spoiled its fresh deal.
    stepUntil(sixth, 9.0);
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleX(), 1.f);
    EXPECT_EQ(s->placedCount, 1);
}

TEST_F(CleaningGlassTest, ThePuzzlePlayedAgainAfterALaterStageSetsTheStageBackToThree) {
    toGlass();
    Phase2_TruckCleaning* s = scene();
    openGlass();
    placeAllPieces();
    // Outlasts the whole repair, including the popup's own close, so the mirror tool can be used.
    harness.step(8.5);
    carryMirror();
    harness.touchUp({401, 440});
    EXPECT_EQ(s->stagesDone, 4);
    harness.step(1.6);

    openGlass();
    // Set after the popup has opened, since the deal makes draws of its own. Draw 2 is Good
    // Job.mp3.
    setRandomSequence({2});
    const double again = placeAllPieces();
    // Finishing the puzzle sets the stage to 3 outright, so a later stage already reached falls
    // back from 4 to 3 instead of rising or staying.
    EXPECT_EQ(s->stagesDone, 3);
    stepUntil(again, 0.8);
    EXPECT_EQ(effectsSince(again + 0.7).front(), "Good Job.mp3");
    harness.step(8.0);

    // The checklist now ticks only the first three stages.
    const double open = harness.now();
    harness.tap(on(s->checkListButton));
    harness.step(1.6);
    EXPECT_EQ(effectsPlayed("right tick.mp3", open), 3);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(s->checkListIcon[i]->getColor(), i <= 3 ? Color3B(255, 255, 255) : Color3B(100, 100, 100))
            << i;
}

// --- mirror --------------------------------------------------------------------------

TEST_F(CleaningTest, TheMirrorToolSetOnTheMirrorFinishesStageFourWithoutPraise) {
    toPlay();
    finishGlass();
    Phase2_TruckCleaning* s = scene();
    const double take = harness.now();
    harness.touchDown(on(s->panelTool[4]));
    EXPECT_EQ(hint->hand->getOpacity(), 255);  // the hand points at the mirror
    harness.touchMove({200, 300});
    EXPECT_EQ(hint->hand->getOpacity(), 255);  // carrying the mirror keeps it
    // The mirror is carried 50 above the finger: a finger at height 300 puts it at 350.
    EXPECT_EQ(s->useTool[4]->getPosition(), Vec2(200, 350));
    harness.touchMove({401 + 31, 440});
    EXPECT_EQ(s->mirror->getOpacity(), 255);  // 31 away is not yet on it
    harness.touchMove({401 + 20, 440});
    // An opacity of 254 looks the same as 255 but marks the mirror as set. The switch happens in
    // the move itself, as soon as the finger is near enough: 31 away is too far, 20 is enough.
    EXPECT_EQ(s->mirror->getOpacity(), 254);
    EXPECT_TRUE(shows(s->mirror, "P2_Mirror2.png"));
    EXPECT_EQ(s->stagesDone, 4);
    EXPECT_EQ(s->currentTool, 0);
    // The tool is put away before the finger is lifted, so the release that follows finds nothing
    // in hand.
    EXPECT_FALSE(s->useTool[4]->isVisible());
    EXPECT_EQ(s->useTool[4]->getPosition(), s->toolHomePos[4]);
    EXPECT_EQ(hint->hand->getOpacity(), 0);
    EXPECT_EQ(effectsPlayed("Put Mirror.mp3", take), 1);
    harness.touchUp({421, 440});
    harness.step(1.6);
    EXPECT_EQ(s->panelTool[5]->getOpacity(), 255);
    // Every praise is ruled out, since this stage is meant to pass with only its own line about
    // the mirror.
    for (const char* praise : {"Good One.mp3", "Amazing.mp3", "Good Job.mp3", "Perfect.mp3", "Nice One.mp3",
                               "Superb.mp3", "Well Done.mp3"})
        EXPECT_EQ(effectsPlayed(praise, take), 0) << praise;
}

}  // namespace
