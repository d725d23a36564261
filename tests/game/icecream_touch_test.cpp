/*
 * Plays the ice-cream scene through taps and keys and checks its story card, camera, photo popup,
 * back key, menu button and next button. The fixture carries the game from launch into the scene,
 * and each test then steps to moments counted from the scene's start or from a tap. Many moments
 * are checked a frame before and again on time, which pins a change closely. Results are read from
 * the harness's events, from the scene's nodes and from the images written. Some tests block a
 * file or withhold the next scene to see that the current one stays usable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/platform/Random.h"
#include "icecream_test_fixture.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "no_level_map.h"
#include "png_header.h"
#include "road/Road.h"

using namespace engine;
using icecream_test::kEps;
using icecream_test::kStep;
using menus_test::centreOnScreen;
using menus_test::gateOpen;
using menus_test::PhaseRow;

namespace {

// An empty layer for the next button to lead to; its start, found with startOf("SortingProbe"),
// proves that the scene was changed.
class SortingProbe : public Layer {};
Scene* buildSortingProbe() { return sceneHolding(createInitialised<SortingProbe>(), "probe"); }

// Adds to the shared fixture what these tests need around the camera: paths in the writable
// folder, a way to make a write fail, and counts of praises and written files.
class IceCreamTouchTest : public icecream_test::IceCreamTest {
protected:
    std::string writable(const std::string& name) const {
        return (std::filesystem::path(harness.writablePath()) / name).string();
    }
    // A folder in the file's place makes its write fail, even for root.
    void blockFile(const std::string& name) { std::filesystem::create_directories(writable(name)); }

    // A camera shot whose popup has grown to full size; a fatal failure when
    // it has not (the popup's buttons and keys would act on the scene under it).
    void shotWithPopupOpen() {
        // The popup is full size 1.4 s after the tap, so 1.5 s leaves a small margin. A fatal
        // check ends only this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const double t = tapNode(scene()->cameraButton);
        stepUntil(t, 1.5);
        ASSERT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f) << "the photo popup did not open";
    }
    // A praise can be any of these seven clips, so their plays are added up instead of naming one.
    int praisesPlayed(double from) const {
        int n = 0;
        for (const char* clip : {"Amazing.mp3", "Fantastic.mp3", "Good One.mp3", "Nice One.mp3",
                                 "Perfect.mp3", "Superb.mp3", "Wow.mp3"})
            n += effectsPlayed(clip, from);
        return n;
    }
    // Names come back in the order of writing. The small slack keeps an event that falls on `from`
    // itself from being lost to rounding.
    std::vector<std::string> filesWritten(double from) const {
        std::vector<std::string> names;
        for (const auto& e : harness.eventsOf("file"))
            if (e.t >= from - kEps) names.push_back(e.get("name").asString());
        return names;
    }
};

// Seconds from the scene's start: the card leaves x 1300 at 0.1, rests at 0 from 1.1 to 6.7 and is
// at -1300 by 7.7, so each slide takes one second.
TEST_F(IceCreamTouchTest, TheStoryCardSlidesInSpeaksAndSlidesOutOnItsTimeline) {
    enter();
    // Gives play times relative to the scene's start and skips plays from the screens before it,
    // so the results compare directly with the timeline.
    const auto effectAt = [&](const std::string& file) {
        std::vector<double> times;
        for (const auto& e : harness.eventsOf("effect"))
            if (e.t >= start - kEps && e.get("file").asString() == file) times.push_back(e.t - start);
        return times;
    };
    at(0.1 - kStep);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), 1300.f);
    at(1.1 - kStep);
    EXPECT_NE(scene()->storyLayer->getPositionX(), 0.f);
    at(1.1);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), 0.f);
    // A touch while it is shown is refused, even on the camera button.
    tapNode(scene()->cameraButton);
    // A shot would have written a file, so no file event means the tap did nothing.
    EXPECT_TRUE(harness.eventsOf("file").empty());
    at(6.7 - kStep);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), 0.f);
    at(7.7);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), -1300.f);

    // One sound for each slide, in and out, allowed one frame of error; the voice starts half a
    // second after the card begins to move.
    const std::vector<double> slides = effectAt("Panel Exit.mp3");
    ASSERT_EQ(slides.size(), 2u);
    EXPECT_NEAR(slides[0], 0.1, kStep);
    EXPECT_NEAR(slides[1], 6.7, kStep);
    const std::vector<double> voice =
        effectAt("Finally we reached to our destination,Let's serve the customers our best ice creams.mp3");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_NEAR(voice[0], 0.6, kStep);
}

// Tapping the tag does not cancel the slide-out due at 6.7 s. It sounds a second time then, but
// the card is already at -1300 and stays there.
TEST_F(IceCreamTouchTest, TheTagSendsTheCardOutEarlyAndItsSlideOutStillSoundsLater) {
    enter();
    at(1.2);
    const double tap = tapNode(scene()->storyTag);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", tap), 1);
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 1);
    stepUntil(tap, 1.0 + kEps);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
    at(6.8);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", tap), 2);
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(IceCreamTouchTest, TheCameraSavesAShotTheHolderReadsAfreshThenThePopupGrows) {
    enterPastStory();
    Texture2D* before = scene()->photoHolder->getTexture();
    const double t = tapNode(scene()->cameraButton);
    EXPECT_EQ(filesWritten(t), (std::vector<std::string>{"Image_Save_A.png"}));
    EXPECT_EQ(effectsPlayed("Camera Click.mp3", t), 1);
    // The shot has the size of the window, and PNG colour type 2 is RGB without an alpha channel.
    const PngHeader png = readPngHeader(writable("Image_Save_A.png"));
    EXPECT_EQ(png.width, 768u);
    EXPECT_EQ(png.height, 1024u);
    EXPECT_EQ(png.colourType, 2u);
    // Each shot is written under the same name, so a texture cached from an earlier file would
    // show an old photo. The holder must have a new texture, and the one now cached under the full
    // path.
    Texture2D* photo = scene()->photoHolder->getTexture();
    EXPECT_NE(photo, before);
    EXPECT_EQ(photo, TextureCache::getInstance()->getTextureForKey(
                         FileUtils::getInstance().writableFullPath("Image_Save_A.png")));
    // What the shot hides is back at once.
    for (const Node* n :
         {static_cast<const Node*>(scene()->cameraButton), static_cast<const Node*>(scene()->checkListButton),
          static_cast<const Node*>(scene()->mainPanelLayer), static_cast<const Node*>(scene()->subPanelLayer),
          static_cast<const Node*>(scene()->menuButton)})
        EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(scene()->nextButton->getLocalZOrder(), 100);
    EXPECT_TRUE(gateOpen());

    // The popup begins to grow 0.9 s after the tap and takes 0.5 s, so it is full size at 1.4 s.
    stepUntil(t, 0.9 - kStep);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    stepUntil(t, 1.4 + kEps);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleY(), 1.f);
}

TEST_F(IceCreamTouchTest, ACameraShotIsPraisedUnderTheVoiceLockAsThePopupBeginsToGrow) {
    enterPastStory();
    // The lock must be free beforehand, or the praise expected below would be held back.
    ASSERT_FALSE(scene()->voiceBusy);
    const double t = tapNode(scene()->cameraButton);
    stepUntil(t, 0.9 - kStep);
    EXPECT_EQ(praisesPlayed(t), 0);
    EXPECT_FALSE(scene()->voiceBusy);
    stepUntil(t, 0.9 + kEps);
    EXPECT_EQ(praisesPlayed(t), 1);
    EXPECT_TRUE(scene()->voiceBusy);
    // A second shot while the lock is held is not praised.
    stepUntil(t, 1.5);
    const double again = tapNode(scene()->cameraButton);
    // One second is past the 0.9 s at which this shot's praise would begin. The count still runs
    // from the first tap, so 1 covers both shots.
    stepUntil(again, 1.0);
    EXPECT_EQ(praisesPlayed(t), 1);
}

TEST_F(IceCreamTouchTest, ACameraShotThatCannotBeWrittenKeepsTheOldPhotoAndThePopupClosed) {
    enterPastStory();
    // Blocked after the story is over and before the tap, so the shot itself is what fails.
    blockFile("Image_Save_A.png");
    Texture2D* before = scene()->photoHolder->getTexture();
    const double t = tapNode(scene()->cameraButton);
    EXPECT_TRUE(harness.logged("\"Image_Save_A.png\" could not be written"));
    EXPECT_EQ(scene()->photoHolder->getTexture(), before);
    // What was hidden for the shot has to come back on the failing path too, or the player would
    // be left without buttons.
    EXPECT_TRUE(scene()->menuButton->isVisible());
    EXPECT_TRUE(scene()->mainPanelLayer->isVisible());
    EXPECT_EQ(scene()->nextButton->getLocalZOrder(), 100);
    // Well past 1.4 s, when a popup that had been started would be at full size.
    stepUntil(t, 2.0);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_TRUE(gateOpen());
}

TEST_F(IceCreamTouchTest, TheSaveWritesThePopupEnlargedHandsItToTheGalleryAndClosesThePopup) {
    enterPastStory();
    ASSERT_NO_FATAL_FAILURE(shotWithPopupOpen());
    const double t = tapNode(scene()->saveButton);
    EXPECT_EQ(filesWritten(t), (std::vector<std::string>{"Image_Save.png"}));
    EXPECT_EQ(hostCalls("SaveImageToGallery", t), 1);
    // The host is given the bare file name, not the full path.
    EXPECT_EQ(harness.eventsOf("host").back().get("arg").asString(), "Image_Save.png");
    EXPECT_EQ(readPngHeader(writable("Image_Save.png")).colourType, 2u);
    // At its size the frame's band covers x 70 of the window; enlarged 1.3
    // times about the centre it lies off the window and the photo shows there.
    RefPtr<Image> frame(Image::create());
    RefPtr<Image> saved(Image::create());
    ASSERT_TRUE(frame->initWithImageFile("common_cameraframe.png"));
    ASSERT_TRUE(saved->initWithImageFile(writable("Image_Save.png")));
    // At its own size the frame is opaque here. Enlarged about the centre, x 384, this point moves
    // to 384 - 314 * 1.3 = -24.2, outside the window, so the saved pixel must differ from the
    // band.
    const Color4B band = frame->getPixel(70, 512);
    ASSERT_EQ(band.a, 255);
    EXPECT_FALSE(saved->getPixel(70, 512) == band);
    // Back at its size for the closing that follows, its buttons shown again.
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
    EXPECT_TRUE(scene()->saveButton->isVisible());
    EXPECT_TRUE(scene()->photoCloseButton->isVisible());
    // The gate stays shut for 0.5 s after a save, while the popup needs up to 0.7 s to close.
    EXPECT_FALSE(gateOpen());
    stepUntil(t, 0.5 + kEps);
    EXPECT_TRUE(gateOpen());
    stepUntil(t, 0.7 + kEps);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
}

TEST_F(IceCreamTouchTest, ASaveThatCannotBeWrittenSendsNothingToTheGalleryAndRestoresThePopup) {
    enterPastStory();
    ASSERT_NO_FATAL_FAILURE(shotWithPopupOpen());
    // Blocked only now because the camera writes a different file, Image_Save_A.png, which must
    // succeed for the popup to open.
    blockFile("Image_Save.png");
    const double t = tapNode(scene()->saveButton);
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    // The gallery call depends on the write: without a file there is nothing to hand over.
    EXPECT_EQ(hostCalls("SaveImageToGallery"), 0);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
    EXPECT_TRUE(scene()->saveButton->isVisible());
    stepUntil(t, 0.5 + kEps);
    EXPECT_TRUE(gateOpen());
}

TEST_F(IceCreamTouchTest, ThePhotoPopupShieldsNothingUnderIt) {
    enterPastStory();
    ASSERT_NO_FATAL_FAILURE(shotWithPopupOpen());
    // The popup's close button needs it at rest; the panel under it still answers.
    tapNode(scene()->categoryButton[1]);
    EXPECT_TRUE(scene()->subPanelOpen);
    // Waits out the panel's slide and lock, which the fixture's own helpers give 0.55 s.
    harness.step(0.6);
    tapNode(scene()->checkListButton);
    EXPECT_TRUE(scene()->checkListOpen);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
}

TEST_F(IceCreamTouchTest, ThePhotoCloseButtonAnswersOnlyWhileThePopupRests) {
    enterPastStory();
    const double shot = tapNode(scene()->cameraButton);
    // Growth runs from 0.9 to 1.4 s, so this tap lands in the middle of it. A close that had been
    // accepted would show as a scale below 1 at 2.5 s.
    stepUntil(shot, 1.2);  // still growing
    tapNode(scene()->photoCloseButton);
    stepUntil(shot, 2.5);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
    const double close = tapNode(scene()->photoCloseButton);
    EXPECT_EQ(effectsPlayed("Other button.mp3", close), 1);
    // Unlike a save, closing by the button leaves the gate open.
    EXPECT_TRUE(gateOpen());
    stepUntil(close, 0.7 + kEps);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
}

// One key press deals with one thing: the card if it is shown, then the open photo popup, and the
// map only when neither is left.
TEST_F(IceCreamTouchTest, TheBackKeyClosesTheCardThenThePhotoThenLeaves) {
    enter();
    at(3.1);
    ASSERT_FLOAT_EQ(scene()->storyLayer->getPositionX(), 0.f);
    double key = harness.now();
    harness.key(EventKeyboard::KeyCode::KEY_RETURN);  // any key is the back key
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", key), 1);
    stepUntil(key, 1.0 + kEps);
    EXPECT_TRUE(gateOpen());
    EXPECT_FLOAT_EQ(scene()->storyLayer->getPositionX(), -1300.f);

    ASSERT_NO_FATAL_FAILURE(shotWithPopupOpen());
    key = harness.now();
    harness.key();
    EXPECT_FALSE(gateOpen());
    // The popup is closed after 0.7 s but the gate opens again only at 1.0 s, so a second press in
    // between would come too early.
    stepUntil(key, 0.7 + kEps);
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    stepUntil(key, 1.0 + kEps);
    EXPECT_TRUE(gateOpen());
    // The latest start of the map is still the one before this scene, so the two presses so far
    // have not left it.
    EXPECT_LT(startOf("Levelscreen"), start);

    key = harness.now();
    harness.key();
    EXPECT_FALSE(gateOpen());
    harness.frame();
    EXPECT_GE(startOf("Levelscreen"), key);
    // Gone with its scene once the round fade is over.
    EXPECT_NE(par_phase6, nullptr);
    // By then the old scene has been destroyed and its global pointer cleared.
    stepUntil(key, 1.1);
    EXPECT_EQ(par_phase6, nullptr);
}

TEST_F(IceCreamTouchTest, ABackKeyWhoseMapCannotBeBuiltLeavesTheSceneWhole) {
    enterPastStory();
    // The prompt of the cone's category takes the voice lock.
    const double opened = openCategory(1);
    // Makes sure the lock is really held, so that its release further down means something.
    ASSERT_TRUE(scene()->voiceBusy);
    pick(1, 2);
    {
        // Lasts until the closing brace, so the first key press finds no map and the second one
        // does.
        NoLevelMap noMap;
        harness.key();
        EXPECT_TRUE(harness.logged("Phase6_icecreamView: the level map could not be built; staying"));
        EXPECT_TRUE(gateOpen());
        // The lock is released by a timer of the scene. Had the failed exit stopped the scene's
        // timers, voiceBusy would stay true and hold back later prompts and praises.
        stepUntil(opened, 3.0);
    }
    EXPECT_FALSE(scene()->voiceBusy);
    const double key = harness.now();
    harness.key();
    EXPECT_GE(startOf("Levelscreen"), key);
}

TEST_F(IceCreamTouchTest, TheMenuButtonStopsTheCardsPendingSlideAndLeavesForTheMap) {
    enterPastStory();
    const double t = tapNode(scene()->menuButton);
    EXPECT_FALSE(gateOpen());
    // Leaving has to stop the card's actions, since the scene lives on during the transition and
    // would still run them.
    EXPECT_EQ(scene()->storyLayer->getNumberOfRunningActions(), 0u);
    // The tap shuts the gate at once, but the map starts 0.5 s later, checked here to within a
    // frame.
    stepUntil(t, 0.5 - kStep);
    EXPECT_LT(startOf("Levelscreen"), t);
    stepUntil(t, 0.5 + kEps);
    EXPECT_GE(startOf("Levelscreen"), t);
    // The card's slide-out at 6.7 s never sounds during the transition.
    at(7.0);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", t), 0);
}

// One run of the next-button test: the factory for the sorting phase, null when there is none, and
// whether the tap should leave the scene.
struct NextCase {
    const char* name;
    PhaseFactory sorting;
    bool leaves;
};
// GoogleTest finds this by the argument's type and uses it in messages, where it would otherwise
// print the struct's raw bytes.
void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is already a test class, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class IceCreamNextTest : public IceCreamTouchTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(IceCreamNextTest, NextAnswersOnlyOnceShownAndLeadsToTheSortingPhaseWhenItIsBuilt) {
    // Puts the case's factory in place for phase 7 before the scene is entered.
    PhaseRow row(7, GetParam().sorting);
    enterPastStory();
    at(3.1);
    // Hidden, its place answers nothing.
    tapNode(scene()->nextButton);
    EXPECT_TRUE(gateOpen());
    // Cone and flavour alone do not finish the order; the topping picked next does, and that
    // brings up the next button.
    chooseConeAndFlavour();
    const double done = choose(3, 1);
    // The completing pick's checklist is closed first.
    stepUntil(done, 2.5);
    tapNode(scene()->checkListCloseButton);
    harness.step(0.3);
    // Fatal, because a hidden button ignores taps and the checks below would then fail for the
    // wrong reason.
    ASSERT_TRUE(scene()->nextButton->isVisible());
    const double t = tapNode(scene()->nextButton);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(effectsPlayed("Other button.mp3", t), 1);
    stepUntil(t, 0.5 + kEps);
    if (GetParam().leaves) {
        EXPECT_GE(startOf("SortingProbe"), t);
    } else {
        // With no sorting phase the scene must stay current and open its gate again, or the player
        // would be stuck in it.
        EXPECT_TRUE(harness.logged("the sorting phase is not built yet"));
        EXPECT_TRUE(gateOpen());
        EXPECT_EQ(harness.layer<Phase6_icecreamView>(), scene());
        // The back key was re-armed: it leaves now.
        const double key = harness.now();
        harness.key();
        harness.frame();
        EXPECT_GE(startOf("Levelscreen"), key);
    }
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Next, IceCreamNextTest,
                         ::testing::Values(NextCase{"SortingBuilt", &buildSortingProbe, true},
                                           NextCase{"SortingNotBuiltYet", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
