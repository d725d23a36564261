/*
 * Drives the truck cleaning scene through its popups and its ways out, using taps, key presses and
 * the harness's clock. The tests read the scene's fields together with the recorded events
 * (sounds, file writes, host calls, scene starts), each counted from a time noted just before the
 * action. Two rules run through them: a popup that is open or moving keeps the tools away, and the
 * input gate closes during an exit and opens again if the exit fails. The phase table and the
 * level map are replaced for the length of a test to make the way out succeed or fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cleaning_test_fixture.h"
#include "engine/assets/TextureCache.h"
#include "kit/KitCreate.h"
#include "kit/SceneKit.h"
#include "menus/Levelscreen.h"
#include "no_level_map.h"
#include "road/Road.h"

using namespace engine;
using cleaning_test::CleaningTest;
using menus_test::gateOpen;

namespace {

using menus_test::PhaseRow;

// Slightly longer than one frame at 60 per second, so that stepping to a moment plus kFrame passes
// the frame in which a timer for that moment fires, in spite of rounding.
constexpr double kFrame = 1.0 / 60 + 1e-6;

// A layer type of its own lets harness.layer<ProbeDecoration>() tell that the next phase was
// really entered.
class ProbeDecoration : public Layer {};
Scene* buildProbeDecoration() { return sceneHolding(createInitialised<ProbeDecoration>(), "probe"); }

class CleaningExitTest : public CleaningTest {
protected:
    // Looks for a write at or after the given time, so that a file of the same name written
    // earlier does not count.
    bool wroteFile(const std::string& name, double from) const {
        for (const auto& e : harness.eventsOf("file"))
            if (e.t >= from && e.get("name").asString() == name) return true;
        return false;
    }
    void failWritesOf(const std::string& name) const {
        // A folder in the file's place makes the write fail, even for root.
        const auto path = std::filesystem::path(harness.writablePath()) / name;
        // An earlier successful write may have left a regular file here, and create_directories
        // cannot make a folder over it.
        std::filesystem::remove(path);
        std::filesystem::create_directories(path);
    }
    // The whole phase played; returns the time the back tyre was reached.
    double toCompletion() {
        toPlay();
        finishMirror();
        takeTool(5, {frontValveFinger()});
        harness.touchUp(frontValveFinger());
        harness.step(2.5);
        harness.touchDown(parkedPumpPoint());
        harness.touchMove(backValveFinger());
        // Read before the finger is lifted: the tyre counts as reached by the move, and the delays
        // of the completion are measured from there.
        const double hit = harness.now();
        harness.touchUp(backValveFinger());
        return hit;
    }
    // Closing the story card with the back key plays this sound, so the count shows whether a key
    // press was heard.
    int keyCalls() const { return effectsPlayed("Panel Exit.mp3", start); }
};

TEST_F(CleaningExitTest, TheChecklistOpensFromItsButtonTicksTheDoneStagesAndClosesGreyAgain) {
    toPlay();
    finishWax();
    Phase2_TruckCleaning* s = scene();
    const double open = harness.now();
    // The time was noted before the tap, so the first two sounds since then are the tap's own, and
    // their order is checked as well.
    harness.tap(on(s->checkListButton));
    EXPECT_EQ(effectsSince(open)[0], "Other button.mp3");
    EXPECT_EQ(effectsSince(open)[1], "Tool Entry & Exit 1.mp3");
    stepUntil(open, 0.55);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleY(), 0.8f);
    stepUntil(open, 0.75);
    EXPECT_EQ(effectsPlayed("right tick.mp3", open), 1);
    EXPECT_EQ(s->checkListIcon[1]->getColor(), Color3B(255, 255, 255));
    // Only the wax is done, so stage 1 turns white with its tick and stage 2 stays grey.
    EXPECT_EQ(s->checkListIcon[2]->getColor(), Color3B(100, 100, 100));

    // Open, the checklist keeps the tools and the camera away.
    const double tools = harness.now();
    // Refused taps are proved by silence: neither the tool's voice nor the camera's click may be
    // heard, and currentTool stays 0, no tool in hand.
    harness.tap(on(s->panelTool[2]));
    harness.tap(on(s->cameraButton));
    EXPECT_EQ(s->currentTool, 0);
    EXPECT_EQ(effectsPlayed("Camera Click.mp3", tools), 0);
    EXPECT_EQ(effectsPlayed("Wipe  the glass.mp3", tools), 0);

    const double close = harness.now();
    harness.tap(on(s->checkListCloseButton));
    EXPECT_EQ(effectsSince(close)[0], "Other button.mp3");
    stepUntil(close, 0.25);
    EXPECT_EQ(effectsPlayed("Tool Entry & Exit 1.mp3", close), 1);
    stepUntil(close, 0.75);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleX(), 0.f);
    stepUntil(close, 1.05);
    // The icon is looked at only after the layer has shrunk to nothing; the next opening has to
    // start from grey to tick the stages again.
    EXPECT_EQ(s->checkListIcon[1]->getColor(), Color3B(100, 100, 100));
    // The close button rests at the button scale after its bump.
    EXPECT_FLOAT_EQ(s->checkListCloseButton->getScaleY(), 0.8f);
}

TEST_F(CleaningExitTest, APopupOpeningOrClosingKeepsTheToolsAndItsButtonsAway) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    harness.tap(on(s->checkListButton));
    // At 0.2 s the checklist is still growing; it reaches its full size by 0.55 s. Taps must be
    // refused for the whole movement and not only once it is open.
    harness.step(0.2);  // opening
    const double opening = harness.now();
    harness.tap(on(s->panelTool[1]));
    harness.tap(on(s->checkListButton));
    EXPECT_EQ(effectsPlayed("Other button.mp3", opening), 0);
    EXPECT_EQ(effectsPlayed("Remove the stains.mp3", opening), 0);
    harness.step(0.5);

    harness.tap(on(s->checkListCloseButton));
    harness.step(0.4);  // closing
    const double closing = harness.now();
    harness.tap(on(s->checkListCloseButton));
    harness.tap(on(s->panelTool[1]));
    EXPECT_EQ(effectsPlayed("Other button.mp3", closing), 0);
    harness.step(0.5);
    harness.tap(on(s->panelTool[1]));
    // A count of exactly one since the closing began covers both taps on the tool: the one during
    // the movement was dropped and this one was answered.
    EXPECT_EQ(effectsPlayed("Remove the stains.mp3", closing), 1);
}

TEST_F(CleaningExitTest, TheCameraShowsThePhotoAndTheSaveHandsItToTheGallery) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    const Texture2D* frame = s->photoHolder->getTexture();
    const Rect holderRect = s->photoHolder->getTextureRect();
    // Fixes the choice of praise, so that a single voice can be expected below.
    setRandomSequence({1});
    const double shot = harness.now();
    harness.tap(on(s->cameraButton));
    EXPECT_EQ(effectsPlayed("Camera Click.mp3", shot), 1);
    EXPECT_TRUE(wroteFile("Image_Save_A.png", shot));
    EXPECT_NE(s->photoHolder->getTexture(), frame);
    // The photo takes the place of the frame's texture but must keep the holder's rectangle, or it
    // would be shown at another size.
    EXPECT_EQ(s->photoHolder->getTextureRect(), holderRect);
    stepUntil(shot, 0.15);
    EXPECT_FLOAT_EQ(s->photoPopupLayer->getScaleX(), 0.f);
    stepUntil(shot, 0.75);
    EXPECT_FLOAT_EQ(s->photoPopupLayer->getScaleX(), 1.f);
    stepUntil(shot, 0.9 + kFrame);
    EXPECT_EQ(effectsPlayed("Good Photo.mp3", shot), 1);

    // While it is open nothing else answers.
    const double refused = harness.now();
    harness.tap(on(s->panelTool[1]));
    harness.tap(on(s->menuButton));
    EXPECT_EQ(s->currentTool, 0);
    EXPECT_EQ(effectsPlayed("Other button.mp3", refused), 0);
    // An accepted tap on the menu button closes the gate at once, so an open gate shows that the
    // tap was refused.
    EXPECT_TRUE(gateOpen());

    const double save = harness.now();
    harness.tap(on(s->photoSaveButton));
    EXPECT_TRUE(wroteFile("Image_Save.png", save));
    EXPECT_EQ(hostCalls("SaveImageToGallery", save), 1);
    EXPECT_EQ(harness.eventsOf("host").back().get("arg").asString(), "Image_Save.png");
    EXPECT_FALSE(gateOpen());
    // The save must leave the scene as it was: the buttons are visible and the next button is at
    // its z-order of 100 before the popup has even closed.
    EXPECT_TRUE(s->photoSaveButton->isVisible());
    EXPECT_TRUE(s->menuButton->isVisible());
    EXPECT_EQ(s->nextButton->getLocalZOrder(), 100);
    stepUntil(save, 0.5 + kFrame);
    EXPECT_TRUE(gateOpen());
    stepUntil(save, 0.75);
    EXPECT_FLOAT_EQ(s->photoPopupLayer->getScaleX(), 0.f);
}

TEST_F(CleaningExitTest, AFailedSaveSkipsOnlyTheGalleryAndAFailedShotOpensNoPhoto) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    harness.tap(on(s->cameraButton));
    harness.step(1.0);
    ASSERT_FLOAT_EQ(s->photoPopupLayer->getScaleX(), 1.f);

    // The shot above has already succeeded, so only the write of the save fails here and the two
    // failures stay apart.
    failWritesOf("Image_Save.png");
    const double save = harness.now();
    harness.tap(on(s->photoSaveButton));
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    EXPECT_EQ(hostCalls("SaveImageToGallery", save), 0);
    EXPECT_TRUE(s->photoCloseButton->isVisible());
    EXPECT_EQ(s->nextButton->getLocalZOrder(), 100);
    EXPECT_FLOAT_EQ(s->photoPopupLayer->getScaleY(), 1.f);
    // The gate opens after the same half second as for a good save, so a failed write does not
    // lock the player out.
    stepUntil(save, 0.5 + kFrame);
    EXPECT_TRUE(gateOpen());
    harness.step(0.5);

    failWritesOf("Image_Save_A.png");
    const Texture2D* before = s->photoHolder->getTexture();
    const double shot = harness.now();
    harness.tap(on(s->cameraButton));
    EXPECT_TRUE(harness.logged("\"Image_Save_A.png\" could not be written"));
    harness.step(1.0);
    EXPECT_FLOAT_EQ(s->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(s->photoHolder->getTexture(), before);
    // No draw is fixed in this test, so each of the three possible voices has to be absent.
    for (const char* praise : {"Amazing Click.mp3", "Good Photo.mp3", "Good click.mp3"})
        EXPECT_EQ(effectsPlayed(praise, shot), 0) << praise;
    EXPECT_TRUE(gateOpen());
    // A tool that still answers shows that the failed shot did not leave the scene believing a
    // photo is open.
    harness.tap(on(s->panelTool[1]));
    EXPECT_GE(effectsPlayed("Other button.mp3", shot), 1);
}

// Each popup is opened on its own and given time to open fully before the key is pressed. The
// steps of 1.1 s after a key let the gate open again, since a press behind a closed gate is lost.
TEST_F(CleaningExitTest, TheBackKeyClosesCardPhotoChecklistAndGlassInThatOrderThenLeaves) {
    toCleaning();
    Phase2_TruckCleaning* s = scene();
    stepUntil(start, 2.5);
    harness.key();  // not armed yet
    EXPECT_EQ(keyCalls(), 0);
    EXPECT_EQ(s->storyLayer->getPositionX(), 0.f);

    stepUntil(start, 3.5);
    harness.key();
    EXPECT_EQ(keyCalls(), 1);
    EXPECT_FALSE(gateOpen());
    harness.step(0.5);
    harness.key();  // lost behind the closed gate
    EXPECT_EQ(keyCalls(), 1);
    harness.step(0.6);
    EXPECT_TRUE(gateOpen());
    // The card is closed by sliding it off to x -1300; at 0 it is in view.
    EXPECT_FLOAT_EQ(s->storyLayer->getPositionX(), -1300.f);

    harness.tap(on(s->cameraButton));
    harness.step(1.0);
    harness.key();
    harness.step(1.1);
    EXPECT_FLOAT_EQ(s->photoPopupLayer->getScaleX(), 0.f);

    harness.tap(on(s->checkListButton));
    // 0.6 s is past the end of the opening. A key pressed earlier would leave the scene instead of
    // closing the checklist.
    harness.step(0.6);
    const double checkList = harness.now();
    harness.key();
    stepUntil(checkList, 0.25);
    EXPECT_EQ(effectsPlayed("Tool Entry & Exit 1.mp3", checkList), 1);
    harness.step(0.9);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleX(), 0.f);

    finishTowel();
    openGlass();
    harness.key();
    harness.step(1.1);
    EXPECT_FLOAT_EQ(s->glassPopupLayer->getScaleX(), 0.f);
    EXPECT_TRUE(gateOpen());

    const double leave = harness.now();
    harness.key();
    EXPECT_FALSE(gateOpen());
    EXPECT_FALSE(harness.eventsOf("effects_stop_all").empty());
    harness.frame();
    // With nothing left to close, the key leaves within a frame, without the half second that the
    // menu button takes.
    EXPECT_NEAR(startOf("Levelscreen") - leave, 0.0, kFrame);
}

TEST_F(CleaningExitTest, ABackKeyOnAPopupStillOpeningLeavesTheScene) {
    toPlay();
    harness.tap(on(scene()->checkListButton));
    harness.step(0.2);  // opening, not yet open
    const double key = harness.now();
    harness.key();
    harness.frame();
    EXPECT_NEAR(startOf("Levelscreen") - key, 0.0, kFrame);
}

TEST_F(CleaningExitTest, ABackKeyWhoseMapCannotBeBuiltLeavesTheSceneWhole) {
    toPlay();
    Phase2_TruckCleaning* s = scene();
    // The last dust spot leaves the wax's completion pending for 0.5 s.
    waxAllSpots();
    const double key = harness.now();
    // Makes sure that the wax's completion is still pending when the key is pressed; otherwise the
    // test could not show that a failed exit keeps it alive.
    ASSERT_EQ(s->stagesDone, 0);
    {
        // The level map cannot be built while this object lives. The block ends its life before
        // the second key press, which then has to succeed.
        NoLevelMap noMap;
        harness.key();
        EXPECT_TRUE(harness.logged(
            "Phase2_TruckCleaning: the level map could not be built; staying in the cleaning"));
        EXPECT_TRUE(gateOpen());
        stepUntil(key, 2.1);
    }
    // The wax still completed, so the towel is unlocked and cleans.
    EXPECT_EQ(s->stagesDone, 1);
    // Running the towel through to stage 2 shows that timers, touches and stage order all survived
    // the failed exit.
    EXPECT_TRUE(gateOpen());
    towelAllDots();
    harness.step(2.1);
    EXPECT_EQ(s->stagesDone, 2);
    // The back key still answers, and leaves once the map can be built.
    const double again = harness.now();
    harness.key();
    harness.frame();
    EXPECT_GE(startOf("Levelscreen"), again);
}

TEST_F(CleaningExitTest, ArmingTheBackKeyAgainAddsNoSecondListener) {
    toCleaning();
    stepUntil(start, 3.5);
    // The scene has armed the key by itself by 3.5 s, so these calls are the second and third. One
    // press must still give one sound.
    scene()->EnabledKeyBack();
    scene()->EnabledKeyBack();
    harness.key();
    EXPECT_EQ(keyCalls(), 1);
}

TEST_F(CleaningExitTest, TheMenuButtonLeavesForTheMapHalfASecondAfterItsTap) {
    toPlay();
    const double tap = harness.now();
    harness.tap(on(scene()->menuButton));
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(effectsSince(tap)[0], "Other button.mp3");
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_NEAR(startOf("Levelscreen") - tap, 0.5, kFrame);
}

TEST_F(CleaningExitTest, NextAnswersOverTheCompletionChecklistAndStaysWhileTheDecorationIsMissing) {
    // An empty row for phase 3 leaves the next button with no scene to build.
    PhaseRow none(3, nullptr);
    const double hit = toCompletion();
    Phase2_TruckCleaning* s = scene();
    stepUntil(hit, 2.9);
    // Other buttons are refused while a checklist is open, so this makes sure that the tap on next
    // really happens over it.
    ASSERT_FLOAT_EQ(s->checkListLayer->getScaleX(), 1.f);
    const double tap = harness.now();
    harness.tap(on(s->nextButton));
    EXPECT_FALSE(gateOpen());
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_TRUE(harness.logged("the decoration phase is not built yet"));
    EXPECT_TRUE(gateOpen());
    // No scene may have started since the tap, not even one that leads back here.
    for (const auto& e : harness.eventsOf("scene")) EXPECT_LT(e.t, tap);
    EXPECT_EQ(harness.layer<Phase2_TruckCleaning>(), s);
    // The back key still answers: the open checklist closes.
    harness.key();
    harness.step(1.0);
    EXPECT_FLOAT_EQ(s->checkListLayer->getScaleX(), 0.f);
}

TEST_F(CleaningExitTest, NextLeadsToTheDecorationOneAndAHalfSecondsAfterTheTap) {
    PhaseRow probe(3, &buildProbeDecoration);
    const double hit = toCompletion();
    stepUntil(hit, 4.5);
    const double tap = harness.now();
    harness.tap(on(scene()->nextButton));
    stepUntil(tap, 0.5 + kFrame);
    // The exit has two steps: another scene takes over 0.5 s after the tap, and the decoration's
    // layer is there one second later, with two frames of slack.
    ASSERT_NE(harness.eventsOf("scene").back().get("name").asString(), "Phase2_TruckCleaning");
    EXPECT_NEAR(harness.eventsOf("scene").back().t - tap, 0.5, kFrame);
    stepUntil(tap, 1.5 + 2 * kFrame);
    EXPECT_NE(harness.layer<ProbeDecoration>(), nullptr);
}

}  // namespace
