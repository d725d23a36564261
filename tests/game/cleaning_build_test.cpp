/*
 * Checks the truck cleaning scene as it stands on entry, first node by node against a table and
 * then through its tools, dust spots, gauge and counters. Further tests follow the dealing of the
 * glass order, the story card's way in and out, and what leaving clears before a second visit.
 * Each test enters through toCleaning or toPlay, and only then does scene() give the nodes to
 * read. Times, sounds and host calls are mostly measured from `start`, the moment the scene began,
 * so that events from the menus before it are not counted.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cleaning_test_fixture.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "kit/HintAnimation.h"
#include "kit/ParticleSetup.h"

using namespace engine;
using cleaning_test::CleaningTest;

namespace {

// These scale the expected values in the table: the photo close button, for instance, is 0.7 wide
// and 0.7 * 0.8 = 0.56 high.
constexpr float kX = 1.2f;  // BTN_ScaleX
constexpr float kY = 0.8f;  // BTN_ScaleY

// One expected node. Visibility is the node's own flag and says nothing about its size: the popups
// and the hint board count as visible while their scale of 0 keeps them from showing.
struct NodeRow {
    const char* what;
    const Node* (*member)(const Phase2_TruckCleaning&);
    Vec2 position;
    int z;
    Vec2 scale;
    bool visible;
};
// The suite below is instantiated without a name generator, so its tests are only numbered. This
// text is what tells a reader which row failed.
void PrintTo(const NodeRow& r, std::ostream* os) { *os << r.what; }

using S = Phase2_TruckCleaning;
// Turns a member's name into a captureless lambda that converts to the function pointer in
// NodeRow. A renamed member therefore stops the build instead of leaving a stale row.
#define MEMBER(m) [](const S& s) -> const Node* { return s.m; }

// Positions are relative to each node's own parent, which this table does not check. The eraser's
// 100000 keeps it far outside the 768 by 1024 picture until it is needed.
const NodeRow kRows[] = {
    {"background", MEMBER(backgroundSprite), {384, 512}, 0, {1, 1}, true},
    {"hint board", MEMBER(hintBoard), {201, 762}, 100, {0, 0}, true},
    {"car layer", MEMBER(carLayer), {0, 0}, 0, {1, 1}, true},
    {"front tyre", MEMBER(frontTyre), {413, 297}, 0, {1, 1}, true},
    {"back tyre", MEMBER(backTyre), {664, 320}, 0, {1, 1}, true},
    {"mirror", MEMBER(mirror), {401, 490}, 0, {1, 1}, true},
    {"windshield dirt", MEMBER(dirtyGlass), {244, 505}, 0, {1, 1}, true},
    {"gauge", MEMBER(gauge), {206, 449}, 50, {1, kY}, false},
    {"eraser", MEMBER(eraser), {100000, 100000}, -500, {1.5f, 1.5f}, true},
    {"tool tip", MEMBER(toolTipDot), {389, 81}, -500, {4, 4}, true},
    {"camera", MEMBER(cameraButton), {58, 202}, 0, {1, kY}, true},
    {"checklist button", MEMBER(checkListButton), {710, 208}, 0, {1, kY}, true},
    {"glass popup", MEMBER(glassPopupLayer), {0, 0}, 1, {0, 0}, true},
    {"checklist popup", MEMBER(checkListLayer), {0, 0}, 60, {0, 0}, true},
    {"photo popup", MEMBER(photoPopupLayer), {0, 0}, 102, {0, 0}, true},
    {"progress back", MEMBER(progressBack), {464, 954}, 100, {1, 1}, false},
    {"progress bar", MEMBER(progressBar), {465, 955}, 100, {1, 1}, false},
    {"menu", MEMBER(menuButton), {70, 950}, 0, {kX, 1}, true},
    {"photo close", MEMBER(photoCloseButton), {710, 870}, 2, {0.7f, 0.7f * kY}, true},
    {"photo holder", MEMBER(photoHolder), {384, 512}, 1, {0.8f, 0.84f}, true},
    {"glue mark", MEMBER(glueMark), {373, 651}, 50, {1, 1}, false},
};

// Kept apart from CleaningTest because GetParam works only in TEST_P tests, while the TEST_F tests
// below use the plain fixture.
class CleaningBuildTest : public CleaningTest, public ::testing::WithParamInterface<NodeRow> {};

TEST_P(CleaningBuildTest, EachNodeStandsWhereTheLayoutPutsIt) {
    toCleaning();
    const NodeRow& r = GetParam();
    const Node* node = r.member(*scene());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPosition(), r.position);
    EXPECT_EQ(node->getLocalZOrder(), r.z);
    EXPECT_FLOAT_EQ(node->getScaleX(), r.scale.x);
    EXPECT_FLOAT_EQ(node->getScaleY(), r.scale.y);
    EXPECT_EQ(node->isVisible(), r.visible);
}

// The row names contain spaces, which GoogleTest does not accept in test names, so they are left
// to PrintTo.
INSTANTIATE_TEST_SUITE_P(Layout, CleaningBuildTest, ::testing::ValuesIn(kRows));

TEST_F(CleaningTest, HouseTwoOpensTheCleaningWithItsToolsLockedAfterTheFirst) {
    toCleaning();
    ASSERT_NE(scene(), nullptr);
    bool reported = false;
    // Reports older than `start` are skipped, since the screens passed on the way here report to
    // the host too.
    for (const auto& e : harness.eventsOf("host"))
        reported |= e.t >= start && e.get("method").asString() == "sendScreen" &&
                    e.get("arg").asString() == "KOVRA_Phase2_truckCleaning";
    EXPECT_TRUE(reported);
    EXPECT_EQ(hostCalls("mainScreenFalse", start), 1);
    EXPECT_GE(hostCalls("hideMore", start), 1);

    Phase2_TruckCleaning* s = scene();
    const float homes[6][2] = {{}, {165, 78}, {312, 71}, {441, 72}, {531, 77}, {615, 80}};
    for (int t = 1; t <= 5; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(s->panelTool[t]->getPosition(), Vec2(homes[t][0], homes[t][1]));
        // Opacity carries the lock state: 255 for the one tool that can be taken, 250 for the four
        // still locked. The difference is hardly visible, so the exact number matters.
        EXPECT_EQ(s->panelTool[t]->getOpacity(), t == 1 ? 255 : 250);
        EXPECT_FLOAT_EQ(s->panelTool[t]->getScaleY(), kY);
        EXPECT_EQ(s->panelToolShadow[t]->getParent(), s->panelTool[t]);
        EXPECT_EQ(s->panelToolShadow[t]->getLocalZOrder(), -1);
        // The draggable copy of each tool waits hidden at its stored home position, above the
        // panel, until the tool is taken.
        EXPECT_EQ(s->useTool[t]->getPosition(), s->toolHomePos[t]);
        EXPECT_EQ(s->useTool[t]->getLocalZOrder(), 50);
        EXPECT_FALSE(s->useTool[t]->isVisible());
    }
    EXPECT_EQ(s->toolPanel->getRotation(), 270.f);
    // Spots 1, 2, 3 and 5 are small; spot 2 is flipped; markers wait hidden.
    for (int j = 1; j <= 8; ++j) {
        SCOPED_TRACE(j);
        const bool small = j == 1 || j == 2 || j == 3 || j == 5;
        EXPECT_FLOAT_EQ(s->dustSpot[j]->getScaleX(), small ? 0.2f : 1.f);
        EXPECT_EQ(s->dustSpot[j]->isFlippedX(), j == 2);
        EXPECT_EQ(s->dustMarker[j]->getPosition(), s->dustSpot[j]->getPosition());
        EXPECT_FALSE(s->dustMarker[j]->isVisible());
    }
    // Sampled dots stand for the whole set: 1 and 66 share the height 472 and lie 238 - 163 = 75
    // apart.
    EXPECT_EQ(s->coverageDot[1]->getPosition(), Vec2(163, 472));
    EXPECT_EQ(s->coverageDot[66]->getPosition(), Vec2(238, 472));
    EXPECT_EQ(s->coverageDot[40]->getLocalZOrder(), -500);
    EXPECT_FLOAT_EQ(s->coverageDot[40]->getScaleX(), 0.5f);
    EXPECT_EQ(s->gaugeNeedle->getRotation(), 313.f);
    EXPECT_TRUE(s->gaugeNeedle->isFlippedX());
    // The source factor of zero means the eraser adds no colour of its own. What lies beneath is
    // multiplied by one minus its own alpha, so an opaque pixel becomes 0 and one at alpha 0.5
    // drops to 0.25.
    EXPECT_EQ(s->eraser->getBlendFunc(), (BlendFunc{BlendFunc::ZERO, BlendFunc::ONE_MINUS_DST_ALPHA}));
    EXPECT_EQ(s->dirtOverlay->getParent(), s->carLayer);
    EXPECT_EQ(s->dirtOverlay->getLocalZOrder(), 5);
    EXPECT_EQ(s->dirtOverlay->getContentSize(), Size(768, 1024));
    // Anchored at the middle of its lower edge, the board grows upwards from its foot when scaled
    // up from 0.
    EXPECT_EQ(s->hintBoard->getAnchorPoint(), Vec2(0.5f, 0.f));
    EXPECT_FALSE(s->nextButton->isVisible());
    EXPECT_EQ(s->nextButton->getNumberOfRunningActions(), 1u);  // its endless pulse
    // Tool 0 means that none is in hand, as tools count from 1. Note that placedCount starts at 1,
    // not 0.
    EXPECT_EQ(s->currentTool, 0);
    EXPECT_EQ(s->stagesDone, 0);
    EXPECT_EQ(s->placedCount, 1);
    EXPECT_EQ(p2_prtcl->getParent(), s);
    EXPECT_EQ(hint->getParent(), s);
    // Between the hint board at 100 and the photo popup at 102, so the hint covers the board but
    // not the popup.
    EXPECT_EQ(hint->getLocalZOrder(), 101);
}

// Each value is its draw plus one, so the order starts as six 1s. Redraws 0 and 1 make entry 2 a
// 2, then 1, 2, 0, 2 and 3 give 1 2 2 3 3 4. The next 4 turns entry 3 into 5, another turns entry
// 5 into 5, which now repeats entry 3, and 4, 4, 5 are drawn until it becomes 6. The result is 1 2
// 5 3 6 4, with all eighteen draws used.
TEST_F(CleaningTest, TheGlassOrderIsDealtByRedrawingTheLaterEntryOfEachRepeat) {
    // Six equal draws first; every redraw is tested again from the first pair.
    toCleaning({0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, 2, 3, 4, 4, 4, 4, 5});
    Phase2_TruckCleaning* s = scene();
    const int expected[7] = {0, 1, 2, 5, 3, 6, 4};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(s->uniq[i], expected[i]) << i;
        EXPECT_TRUE(harness.logged("uniq[" + std::to_string(i) + "]=>" + std::to_string(expected[i])));
    }
    EXPECT_EQ(s->uniqDraw, 6);
    // The first two of the order wait in the tray; the rest are out of sight.
    EXPECT_EQ(s->glassPiece[1]->getPosition(), s->glassSlotPos[1]);
    EXPECT_EQ(s->glassPieceShadow[2]->getPosition(), s->glassSlotPos[2]);
    // This order begins with 1 and 2, so place in the order and glass number agree for the visible
    // pair. Changing the draws means checking these indices again.
    for (int m = 1; m <= 6; ++m) EXPECT_EQ(s->glassPiece[m]->getOpacity(), m <= 2 ? 255 : 0) << m;
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(s->glassTarget[l]->getOpacity(), 0) << l;
}

TEST_F(CleaningTest, TheStoryCardSpeaksRefusesTouchesAndLeavesByItself) {
    toCleaning();
    Phase2_TruckCleaning* s = scene();
    // The card starts beyond the right edge at 1300, rests at 0 and leaves to -1300 on the left.
    EXPECT_FLOAT_EQ(s->storyLayer->getPositionX(), 1300.f);
    EXPECT_EQ(s->storyCaption->getString(),
              VeskMultiLanguageString("The truck Looks So dirty,Let's Clean it!"));
    stepUntil(start, 1.6);
    EXPECT_EQ(s->storyLayer->getPositionX(), 0.f);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", start), 1);
    EXPECT_EQ(effectsPlayed("The truck looks so dirty,let's clean it.mp3", start), 1);

    // Shown, the card answers only its tag: the wax tool stays on the panel
    // and its drag and release never arrive.
    const double tap = harness.now();
    harness.touchDown(on(s->panelTool[1]));
    harness.touchMove({300, 400});
    harness.touchUp({300, 400});
    EXPECT_EQ(s->currentTool, 0);
    EXPECT_FALSE(s->useTool[1]->isVisible());
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 0);

    // Still at rest just before 5 s and gone just after 6 s, which brackets a slide-out that
    // starts at 5 s and lasts about one second.
    stepUntil(start, 4.95);
    EXPECT_EQ(s->storyLayer->getPositionX(), 0.f);
    stepUntil(start, 6.05);
    EXPECT_FLOAT_EQ(s->storyLayer->getPositionX(), -1300.f);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", start), 1);
    harness.tap(on(s->panelTool[1]));
    // Counted from the refused touch, so a total of one shows both that the first was silent and
    // that the same tool answers once the card is gone.
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 1);
}

TEST_F(CleaningTest, TheStoryTagCutsTheLineAndTheQueuedSlideOutSoundsAgainAtFive) {
    toCleaning();
    stepUntil(start, 1.6);
    harness.tap(on(scene()->storyTag));
    EXPECT_FALSE(harness.eventsOf("effects_stop_all").empty());
    stepUntil(start, 2.7);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", start), 1);
    // Tapping the tag does not cancel the exit queued for 5 s. It still runs and sounds a second
    // time, but the card is already at -1300 and does not move.
    stepUntil(start, 5.1);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", start), 2);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(CleaningTest, LeavingClearsTheScenePointersAndASecondVisitStartsAfresh) {
    toPlay();
    takeTool(1);
    rubSpot(4, 51);
    harness.touchUp({0, 0});
    EXPECT_EQ(scene()->dustCount, 1);
    harness.key();  // nothing open: back to the map
    stepUntil(harness.now(), 1.1);
    // Both globals point at children of the scene being left, so they must be null once it is
    // gone.
    EXPECT_EQ(p2_prtcl, nullptr);
    EXPECT_EQ(hint, nullptr);

    harness.tap({594, 496});
    // `start` still holds the first visit's time, so a later start shows that the second scene has
    // begun. Its pointer is fetched only after that, as the first scene's nodes must not be used
    // any more.
    const double before = start;
    while (startOf("Phase2_TruckCleaning") <= before) harness.frame();
    Phase2_TruckCleaning* s = scene();
    EXPECT_EQ(s->dustCount, 0);
    // Spot 4 is the one rubbed on the first visit, so full opacity here shows that no progress was
    // carried over.
    EXPECT_EQ(s->dustSpot[4]->getOpacity(), 255);
    EXPECT_EQ(s->panelTool[2]->getOpacity(), 250);
    EXPECT_FALSE(s->promptPlayed[1]);
    EXPECT_NE(p2_prtcl, nullptr);
}

}  // namespace
