// The decoration's touch routing, the story tag, the checklist and the photo
// popup with its camera shot and save.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoration_test_fixture.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"

using namespace engine;
using decoration_test::centreOnScreen;
using decoration_test::gateOpen;
using decoration_test::shows;

namespace {

// One frame at 60 per second plus a microsecond. Added to a delay, it carries the clock past the
// frame on which that delay falls due, even if the summed frame times come out a little short.
constexpr double kFrame = 1.0 / 60 + 1e-6;
// The screen point of the story card's tag, held as a fixed place because the card itself moves
// away to x = -1300. That lets the tests tap the same spot while the card is shown and after it
// has gone.
const Vec2 kTagPlace{57, 949};

// Tells accepted touches from refused ones by the log. A refused touch can still have had an
// effect, so the tests check acceptance and effects separately.
class DecorationTouchTest : public decoration_test::DecorationTest {
protected:
    // Whether the touch that started at `t` was accepted: only accepted
    // touches deliver their end, which logs its point.
    int releasesLogged() const {
        // The count runs over the whole log, so one number says nothing by itself; accepted()
        // compares the counts before and after its tap.
        int n = 0;
        for (const auto& l : harness.logs()) n += l.find("Vec2(POSX*") != std::string::npos;
        return n;
    }
    // This makes a real tap at `p`, so whatever the tap sets off has happened when it returns, and
    // the checks that follow may rely on it.
    bool accepted(const Vec2& p) {
        const int before = releasesLogged();
        tapAt(p);
        return releasesLogged() > before;
    }
    // Looks only at writes from time `from` on, so an earlier write of the same name is not
    // mistaken for the one under test.
    bool fileWritten(const std::string& name, double from) const {
        for (const auto& e : harness.eventsOf("file"))
            if (e.t >= from && e.get("name").asString() == name) return true;
        return false;
    }
    // Opens the photo popup with a camera shot and waits until it rests.
    double takePhoto() {
        const double shot = tapNode(deco()->cameraButton);
        // The popup waits 0.2 s and grows for 0.5 s, so it is at full size from 0.7 s on and 0.75
        // s leaves a small margin.
        stepUntil(shot, 0.75);
        return shot;
    }
};

TEST_F(DecorationTouchTest, TheShownCardRefusesEveryTouchButItsTag) {
    enterDecoration();
    // The card leaves by itself within the 8 s that enterAndSettle() waits; 2.5 s falls in the
    // time it is fully in place at x = 0.
    stepUntil(start, 2.5);
    ASSERT_EQ(deco()->storyLayer->getPositionX(), 0.f);
    EXPECT_FALSE(accepted(centreOnScreen(deco()->mainPanelItem[1])));
    EXPECT_EQ(deco()->currentCategory, 0);

    // Read before the tag is tapped, so that the stop event can be matched to the clip playing
    // now. An id of 0 would make that match meaningless, hence the assertion.
    const unsigned voice = deco()->storyVoiceId;
    ASSERT_NE(voice, 0u);
    const double tag = harness.now();
    // The tag does its work while the touch as a whole is refused: no release is logged, yet the
    // voice stops and both sounds play.
    EXPECT_FALSE(accepted(kTagPlace));
    bool stopped = false;
    for (const auto& e : harness.eventsOf("effect_stop"))
        stopped = stopped || (e.t >= tag && e.get("id").asInt() == static_cast<int>(voice));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", tag), 1);
    EXPECT_EQ(effectsPlayed("Other button.mp3", tag), 1);
    stepUntil(tag, 1.1);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), -1300.f);

    // At the tag's place with the card gone the tag still answers, and the
    // touch goes on through the other steps.
    const double again = harness.now();
    // With the card away nothing refuses the touch after the tag has answered, so this time its
    // release is logged. The card stays where it is although the exit sound plays again.
    EXPECT_TRUE(accepted(kTagPlace));
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", again), 1);
    EXPECT_FLOAT_EQ(deco()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(DecorationTouchTest, RefusalsComeAfterTheEarlierStepsRan) {
    enterAndSettle();
    // Photo popup open (step 5): the tag (step 1) still answers first.
    takePhoto();
    const double tag = harness.now();
    // The same tap gives a refusal and a sound, which shows the order: the tag's step runs before
    // the open popup turns the touch away.
    EXPECT_FALSE(accepted(kTagPlace));
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", tag), 1);
    EXPECT_FALSE(accepted(centreOnScreen(deco()->mainPanelItem[2])));
    EXPECT_EQ(deco()->currentCategory, 0);
    tapNode(deco()->photoCloseButton);
    stepUntil(harness.now(), 0.8);
    ASSERT_EQ(deco()->photoPopupLayer->getScaleX(), 0.f);

    // Sub-panel sliding (step 7): the checklist button (step 6) still opens.
    const double panel = tapNode(deco()->mainPanelItem[2]);
    // At 0.85 s the sub-panel is still sliding; the one running action proves it, otherwise the
    // refusal below would test nothing.
    stepUntil(panel, 0.85);
    ASSERT_EQ(deco()->subPanelLayer->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(accepted(centreOnScreen(deco()->checklistButton)));
    // The refused touch has already started the checklist's growth, and a tenth of a second is
    // enough for its scale to leave 0.
    stepUntil(harness.now(), 0.1);
    EXPECT_GT(deco()->checkListLayer->getScaleX(), 0.f);
}

TEST_F(DecorationTouchTest, AnOpenChecklistBlocksOnlyCameraChecklistButtonAndMenu) {
    enterAndSettle();
    const double open = tapNode(deco()->checklistButton);
    stepUntil(open, 0.6);
    ASSERT_EQ(deco()->checkListLayer->getScaleX(), ScreenScaleX());
    EXPECT_EQ(deco()->checkListLayer->getScaleY(), ScreenScaleY() * BTN_ScaleY);
    const double camera = tapNode(deco()->cameraButton);
    tapNode(deco()->menuButton);
    stepUntil(camera, 1.0);
    // Neither picture may appear: a full second after the camera tap there is still no file and no
    // popup.
    EXPECT_FALSE(fileWritten("Image_Save_A.png", camera));
    EXPECT_FALSE(fileWritten("Image_Save_C.png", camera));
    EXPECT_EQ(deco()->photoPopupLayer->getScaleX(), 0.f);
    // The level map was passed on the way in, so it already has a start time. The check is that
    // this start lies before the camera tap, not that there is none.
    EXPECT_LT(startOf("Levelscreen"), camera);
    // The main panel and the tools behind it still react.
    openCategory(1);
    EXPECT_EQ(deco()->currentCategory, 1);
    pick(1);
    EXPECT_TRUE(deco()->truckPart[1]->isVisible());
    // Its close button works only at rest, fully open.
    const Vec2 close = centreOnScreen(deco()->checkCloseButton);
    // The point was taken with the list fully open and at rest, the only state in which its close
    // button answers.
    const double closing = tapAt(close);
    stepUntil(closing, 0.75);
    EXPECT_EQ(deco()->checkListLayer->getScaleX(), 0.f);
    // Category 1 had a tool picked while the list was open, and its icon is now expected dimmed to
    // grey 100.
    EXPECT_EQ(deco()->checkIcon[1]->getColor(), Color3B(100, 100, 100));
}

TEST_F(DecorationTouchTest, TheCameraDrawsTheBackgroundOverTheSceneAndTheTruckOverItAll) {
    enterAndSettle();
    decorate(2, 1);
    const double shot = tapNode(deco()->cameraButton);
    EXPECT_EQ(effectsPlayed("Camera Click.mp3", shot), 1);
    // No time is stepped between the tap and this check: the picture is written while the tap is
    // handled.
    ASSERT_TRUE(fileWritten("Image_Save_A.png", shot));
    EXPECT_FALSE(deco()->nextButton->isVisible());  // given back hidden
    EXPECT_TRUE(deco()->menuButton->isVisible());
    RefPtr<Image> photo(Image::create());
    ASSERT_TRUE(photo->initWithImageFile("Image_Save_A.png"));
    // The pixel lookups below use scene points directly as picture columns and rows, which holds
    // only when the photo is 768 wide.
    ASSERT_EQ(photo->getWidth(), 768);
    Texture2D* background = TextureCache::getInstance()->addImage("P3_i-pad.png");
    // Over the main panel and the menu button the background shows again.
    for (const Vec2 p : {Vec2{406, 92}, Vec2{190, 950}}) {
        // Scene points count up from the bottom and picture rows down from the top, so y is
        // flipped over the height of 1024: the point (406, 92) is read at row 932, and (190, 950)
        // at row 74.
        const Color4B got = photo->getPixel(static_cast<int>(p.x), 1024 - static_cast<int>(p.y));
        const Color4B want = background->getPixel(static_cast<int>(p.x), 1024 - static_cast<int>(p.y));
        // A difference of up to 3 per channel is allowed, since drawing and reading back can round
        // the colours.
        EXPECT_NEAR(got.r, want.r, 3);
        EXPECT_NEAR(got.g, want.g, 3);
        EXPECT_NEAR(got.b, want.b, 3);
    }
    // The truck's body, and the top picked, are drawn over the background.
    Texture2D* body = TextureCache::getInstance()->addImage("P3_Panel3UseTool10.png");
    // Two views of one spot on the truck: texel (345, 230) of the body picture lies at column 389,
    // row 1024 - 518 = 506 of the photo.
    const Color4B bodyPixel = body->getPixel(345, 230);
    const Color4B atBody = photo->getPixel(389, 1024 - 518);
    EXPECT_NEAR(atBody.r, bodyPixel.r, 3);
    EXPECT_NEAR(atBody.g, bodyPixel.g, 3);

    stepUntil(shot, 0.2 + kFrame);
    EXPECT_GT(deco()->photoPopupLayer->getScaleX(), 0.f);
    stepUntil(shot, 0.75);
    EXPECT_EQ(deco()->photoPopupLayer->getScaleX(), ScreenScaleX());
    EXPECT_TRUE(shows(deco()->photoHolder, "Image_Save_A.png"));
    stepUntil(shot, 0.9 + kFrame);
    // The praise is one of three clips, so the test accepts each of them, but it must be the
    // latest effect played at this moment.
    const std::string praise = harness.effects().back();
    EXPECT_TRUE(praise == "Amazing Click.mp3" || praise == "Good Photo.mp3" || praise == "Good click.mp3")
        << praise;
}

TEST_F(DecorationTouchTest, TheSaveWritesTheFramedPhotoForTheGalleryAndReopensInput) {
    enterAndSettle();
    takePhoto();
    const double save = tapNode(deco()->saveButton);
    EXPECT_TRUE(fileWritten("Image_Save.png", save));
    EXPECT_EQ(hostCalls("SaveImageToGallery", save), 1);
    // Input is locked from the save on, while the buttons and the next button's draw order are
    // already back as they were when the tap returns.
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(deco()->saveButton->isVisible());
    EXPECT_TRUE(deco()->photoCloseButton->isVisible());
    EXPECT_TRUE(deco()->menuButton->isVisible());
    EXPECT_EQ(deco()->nextButton->getLocalZOrder(), 100);
    // The lock ends half a second after the save; the popup has shrunk to nothing by 0.75 s.
    stepUntil(save, 0.5 + kFrame);
    EXPECT_TRUE(gateOpen());
    stepUntil(save, 0.75);
    EXPECT_EQ(deco()->photoPopupLayer->getScaleX(), 0.f);
}

TEST_F(DecorationTouchTest, AFailedPhotoSaveSkipsTheGalleryButRestoresTheScene) {
    enterAndSettle();
    takePhoto();
    // A folder that already bears the picture's name makes the write fail without any change to
    // access rights.
    std::filesystem::create_directory(std::filesystem::path(harness.writablePath()) / "Image_Save.png");
    const double save = tapNode(deco()->saveButton);
    EXPECT_EQ(hostCalls("SaveImageToGallery", save), 0);
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    EXPECT_TRUE(deco()->menuButton->isVisible());
    // The input lock has to end after a failed save too, or the scene would stay deaf to touches.
    stepUntil(save, 0.5 + kFrame);
    EXPECT_TRUE(gateOpen());
}

TEST_F(DecorationTouchTest, ACameraShotThatCannotBeWrittenOpensNoPopup) {
    enterAndSettle();
    std::filesystem::create_directory(std::filesystem::path(harness.writablePath()) / "Image_Save_A.png");
    const double shot = tapNode(deco()->cameraButton);
    EXPECT_TRUE(harness.logged("\"Image_Save_A.png\" could not be written"));
    EXPECT_TRUE(deco()->menuButton->isVisible());
    // The popup would be full size at 0.7 s and the praise would have played at 0.9 s, so after
    // 1.2 s their absence means they were never started.
    stepUntil(shot, 1.2);
    EXPECT_EQ(deco()->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(effectsPlayed("Good click.mp3", shot) + effectsPlayed("Good Photo.mp3", shot) +
                  effectsPlayed("Amazing Click.mp3", shot),
              0);
    // The scene still takes touches.
    openCategory(2);
    EXPECT_EQ(deco()->currentCategory, 2);
    EXPECT_FLOAT_EQ(deco()->subPanelLayer->getPositionY(), 0.f);
}

TEST_F(DecorationTouchTest, ThePhotoCloseWorksOnlyAtRestAndTheSaveFromHalfScale) {
    enterAndSettle();
    const double shot = tapNode(deco()->cameraButton);
    // Growing (0.2 s wait, 0.5 s ease): close is ignored, save below 0.5 too.
    stepUntil(shot, 0.2);
    // These two bounds pin the popup in early growth, above 0 but under half size, where both
    // buttons must ignore a tap.
    ASSERT_GT(deco()->photoPopupLayer->getScaleX(), 0.f);
    ASSERT_LT(deco()->photoPopupLayer->getScaleX(), 0.5f);
    tapNode(deco()->photoCloseButton);
    tapNode(deco()->saveButton);
    EXPECT_FALSE(fileWritten("Image_Save.png", shot));
    // Past the 0.7 s at which the growth ends, so the same close button now works.
    stepUntil(shot, 0.8);
    tapNode(deco()->photoCloseButton);
    stepUntil(harness.now(), 0.75);
    EXPECT_EQ(deco()->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_TRUE(gateOpen());
}

TEST_F(DecorationTouchTest, ASecondFingerWhileOneIsDownIsIgnoredAndACancelEndsTheStroke) {
    enterAndSettle();
    openCategory(3);
    pick(1);
    const Vec2 brush = centreOnScreen(deco()->paintBrush);
    // Touching the brush with a tool picked arms the paint; nothing is painted until the finger
    // moves.
    harness.touchDown(brush);
    ASSERT_EQ(deco()->paintState, Phase3_TruckDecoration::kPaintArmed);
    // A second finger on a category button is refused while the first paints.
    harness.touchDown(centreOnScreen(deco()->subPanelCloseButton), 2);
    // The picked item is unchanged, so the second finger's touch on the close button had no effect
    // on the stroke's tool.
    EXPECT_EQ(deco()->selectedItem, 1);
    harness.touchUp(centreOnScreen(deco()->subPanelCloseButton), 2);
    // This move belongs to the first finger, and it still paints after the second one has come and
    // gone.
    harness.touchMove({300, 600});
    EXPECT_TRUE(deco()->strokePainted);
    // A cancelled touch ends the stroke like a release.
    harness.touchCancel({300, 600});
    EXPECT_EQ(deco()->paintState, 0);
    EXPECT_TRUE(deco()->paintBrush->isVisible());
}

TEST_F(DecorationTouchTest, AFingerWhoseReleaseTheClosedGateDroppedHoldsNoOtherBack) {
    enterAndSettle();
    // The main-panel tap closes the gate at once: its release never comes.
    const double open = tapNode(deco()->mainPanelItem[1]);
    stepUntil(open, 1.6);
    ASSERT_TRUE(gateOpen());
    ASSERT_EQ(deco()->subPanelLayer->getPositionY(), 0.f);
    const Vec2 tool = centreOnScreen(deco()->toolSprite[1][2]);
    harness.touchDown(tool, 2);
    harness.touchUp(tool, 2);
    EXPECT_EQ(deco()->selectedItem, 2);
    // The same after the close button's tap, which also shuts the gate.
    closeSubPanel();
    openCategory(2);
    const Vec2 top = centreOnScreen(deco()->toolSprite[2][3]);
    harness.touchDown(top, 3);
    harness.touchUp(top, 3);
    EXPECT_EQ(deco()->selectedItem, 3);
}

}  // namespace
