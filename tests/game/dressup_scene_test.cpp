/*
 * Plays through the dress-up scene with scripted touches and keys on a stepped clock: the story
 * card, the girl's animations, the photo and its popup, the hand-over to the gallery and the ways
 * out by menu, next button and back key. Tests note the moment of an action, then look shortly
 * before and after a due time at the scene's nodes, the harness's event log and the picture file.
 * Failures are staged by blocking that file, by a phase row without a builder or by a map that
 * cannot be built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dressup_test_fixture.h"
#include "engine/assets/Image.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/TrackEntry.h"
#include "frame/Globals.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "no_level_map.h"
#include "road/Road.h"

using namespace engine;
using dressup_test::kEps;
using dressup_test::kFrame;
using menus_test::gateOpen;
using menus_test::PhaseRow;

namespace {

// An empty layer in the place of the truck phase, so that the next button has somewhere to lead
// and the arrival can be found in the log by this name.
class TruckProbe : public Layer {};
Scene* buildTruckProbe() { return sceneHolding(createInitialised<TruckProbe>(), "probe"); }

constexpr const char* kClosingLine = "Wow i look so gorgeous,i am ready for the food fest.mp3";

class DressupSceneTest : public dressup_test::DressupTest {
protected:
    // A pick in every category; returns the completing pick's moment.
    // The last comes with the voice lock free, so the closing line is spoken.
    double dressAll() {
        for (int c = 1; c <= 4; ++c) {
            openCategory(c);
            pick(c, 1);
            closePanel();
        }
        // The lock lasts 2 s from a praise, so 2.1 s frees it whichever of the four picks was
        // praised last.
        harness.step(2.1);
        openCategory(5);
        const double done = pick(5, 1);
        // The clock may have moved on from the returned moment by the end of this, so callers wait
        // relative to that moment rather than to now.
        closePanel();
        return done;
    }
    // Sums over the praise clips because a random draw chooses among them; a test can ask for one
    // praise without fixing the sequence.
    int praisesPlayed(double from) const {
        int n = 0;
        for (const char* clip :
             {"Beautiful.mp3", "Fantastic.mp3", "Good One.mp3", "I love this.mp3", "It's awesome.mp3",
              "It's shoots me.mp3", "That's Fabulous.mp3", "That's Unique.mp3", "Very Pretty.mp3", "Wow.mp3"})
            n += effectsPlayed(clip, from);
        return n;
    }

    const char* playing() const {
        const spine::TrackEntry* e = scene()->girl->getCurrent(Phase1_dressup::kTrack);
        // An empty track gives an empty string instead of null, so the result can go straight into
        // a string comparison.
        return e ? e->getAnimation()->getName().c_str() : "";
    }
    int queued() const {
        int n = 0;
        // Counts the entries behind the playing one: one playing and one waiting gives 1. An empty
        // track gives 0 as well, so playing() is checked beside it.
        for (const spine::TrackEntry* e = scene()->girl->getCurrent(Phase1_dressup::kTrack);
             e && e->getNext(); e = e->getNext())
            ++n;
        return n;
    }

    // "Image_Save.png" as the game wrote it; null unless it reads as a picture
    // of the window, so that a test stops there rather than read past it.
    RefPtr<Image> savedPhoto() const {
        RefPtr<Image> image(Image::create());
        // The size is asked for after a successful load, and it must match exactly because
        // filePixel() reads columns up to 767 and rows up to 1023 without a check.
        if (!image->initWithImageFile(harness.writablePath() + "/Image_Save.png") ||
            image->getWidth() != 768 || image->getHeight() != 1024)
            return {};
        return image;
    }
    // The pixel at a window point (y up) of a saved picture and of the scene as it is drawn now.
    static Color4B filePixel(const Image& saved, const Vec2& p) {
        // Picture rows count from the top and window points from the bottom, so y 950 is row 1023
        // - 950 = 73.
        return saved.getPixel(static_cast<int>(p.x), 1023 - static_cast<int>(p.y));
    }
    Color4B livePixel(const Vec2& p) const {
        // Draws the scene into a texture of the window's size, centred at half of 768 by 1024, so
        // a window point has the same column and flipped row as in the saved file.
        auto* live = RenderTexture::create(768, 1024);
        live->setPosition(384, 512);
        live->begin();
        scene()->visit();
        live->end();
        return live->readPixel(static_cast<int>(p.x), 1023 - static_cast<int>(p.y));
    }

    int filesWritten(const std::string& name, double from) const {
        int n = 0;
        // Each event adds 1 or 0, the value of the whole condition: late enough and of this name.
        for (const auto& e : harness.eventsOf("file")) n += e.t >= from && e.get("name").asString() == name;
        return n;
    }

    void blockPhotoFile() {
        std::filesystem::path file = std::filesystem::path(harness.writablePath()) / "Image_Save.png";
        // A photo taken earlier may have left a file here, and a folder cannot be created over it.
        // Removing a file that is not there does no harm.
        std::filesystem::remove(file);
        // A folder in the file's place makes the write fail, even for root.
        std::filesystem::create_directories(file);
    }

    // Camera tap; returns its moment.
    double photo() { return tapNode(scene()->cameraButton); }
};

// Compares colour exactly and leaves alpha out. The tests use it to show that two pixels differ.
bool same(const Color4B& a, const Color4B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(DressupSceneTest, TheStoryCardSlidesInSpeaksAndSlidesOutOnItsOwn) {
    enter();
    EXPECT_EQ(hostCalls("sendScreen", start), 1);
    // The card waits 1300 to the right, rests at 0 and leaves to -1300, so the sign tells an
    // unopened card from a closed one.
    EXPECT_EQ(scene()->storyLayer->getPositionX(), 1300.f);
    at(0.5 + kFrame);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", start), 1);
    at(1.2 - kFrame);
    EXPECT_EQ(effectsPlayed("I want to look good help me for dress up.mp3"), 0);
    at(1.2);
    EXPECT_EQ(effectsPlayed("I want to look good help me for dress up.mp3"), 1);
    // The line is spoken with the card still on its way; it comes to rest at 1.5 s.
    EXPECT_NE(scene()->storyLayer->getPositionX(), 0.f);
    at(1.5);
    EXPECT_EQ(scene()->storyLayer->getPositionX(), 0.f);
    EXPECT_EQ(scene()->storyCaption->getString(), "I want to look good help me for dress up!");

    // Shown, it refuses every touch: a category button opens nothing.
    tapNode(scene()->categoryButton[1]);
    EXPECT_FALSE(scene()->subPanelOpen);
    at(5.2 - kFrame);
    EXPECT_EQ(scene()->storyLayer->getPositionX(), 0.f);
    at(5.2 + kFrame);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", start), 1);
    EXPECT_NE(scene()->storyLayer->getPositionX(), 0.f);
    // Leaving takes one second, from 5.2 s to 6.2 s.
    at(6.2);
    EXPECT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(DressupSceneTest, TheStoryTagSendsTheCardOutAndItsExitSoundStillComesAtItsTime) {
    enter();
    at(2.0);
    const double t = tapNode(scene()->storyTag);
    const auto stops = harness.eventsOf("effects_stop_all");
    ASSERT_FALSE(stops.empty());
    // The latest stop of all effects is no older than the tap, so the tap cuts off what is
    // playing, such as the line begun at 1.2 s.
    EXPECT_GE(stops.back().t, t);
    EXPECT_EQ(effectsPlayed("Other button.mp3", t), 1);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", t), 1);
    EXPECT_NE(scene()->storyLayer->getPositionX(), 0.f);
    at(3.5);
    EXPECT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
    // The card is gone: the panel answers now.
    tapNode(scene()->categoryButton[1]);
    EXPECT_TRUE(scene()->subPanelOpen);
    at(5.3);
    // One exit sound from the tap and one from the timer at 5.2 s, which the tag does not cancel.
    // The card must stay where it is through the second.
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", t), 2);
    EXPECT_EQ(scene()->storyLayer->getPositionX(), -1300.f);
}

TEST_F(DressupSceneTest, TheGirlIdlesOnAQueueAndCelebratesAPickAtMostOncePerCoolDown) {
    // Every draw 1: idle row 1, happy row 1, a cool-down of 5 s.
    setRandomSequence({1});
    enter();
    at(kFrame);
    EXPECT_STREQ(playing(), "Idle");
    EXPECT_EQ(queued(), 0);
    // Each second queues a pair behind what plays.
    at(1.0 + kFrame);
    EXPECT_STREQ(playing(), "Idle");
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(scene()->girl->getCurrent(Phase1_dressup::kTrack)->getNext()->getAnimation()->getName(),
              "Idle_EB");

    at(6.3);
    openCategory(1);
    // The pick lands just after a pair was queued at 7.0 s.
    at(6.8);
    const double t = tapNode(scene()->thumbnail[1][2]);
    stepUntil(t, 0.3 - kFrame);
    EXPECT_EQ(queued(), 1);
    stepUntil(t, 0.3 + kFrame);
    EXPECT_STREQ(playing(), "Happy");
    // The waiting idle entry is dropped, and the idle timer below is stopped, or it would go on
    // adding entries behind the happy animation.
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(effectsPlayed("Girl_Happy.mp3", t), 1);
    EXPECT_GT(scene()->background->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(scene()->isScheduled(&Phase1_dressup::GirlIdleAnimation));

    // A second pick inside the cool-down applies without a celebration.
    stepUntil(t, 0.6);
    const double second = pick(1, 3);
    EXPECT_EQ(SelectedTshirt, 3);
    EXPECT_EQ(effectsPlayed("Girl_Happy.mp3", second), 0);

    // The idle loop comes back when the happy animation is over.
    const float length = GetAnimationDuration(scene()->girl, "Happy");
    // With a length of 0 the waits below would not lie on either side of an animation's end.
    ASSERT_GT(length, 0.f);
    stepUntil(t, 0.3 + length - kFrame);
    EXPECT_FALSE(scene()->isScheduled(&Phase1_dressup::GirlIdleAnimation));
    stepUntil(t, 0.3 + length + 2 * kFrame);
    EXPECT_TRUE(scene()->isScheduled(&Phase1_dressup::GirlIdleAnimation));

    // After the cool-down the next pick celebrates again.
    stepUntil(t, 0.3 + 5.0 + kFrame);
    const double third = pick(1, 4);
    EXPECT_EQ(effectsPlayed("Girl_Happy.mp3", third), 1);
}

TEST_F(DressupSceneTest, TheCameraPhotographsTheGirlWithoutButtonsAndPopsThePhotoIn) {
    enterPastStory();
    // Dressing every category shows the next button, which has to be on screen for its pixel to
    // tell anything.
    dressAll();
    harness.step(2.5);
    Texture2D* frameTexture = scene()->photoHolder->getTexture();
    const Rect frameRect = scene()->photoHolder->getTextureRect();
    // One point each for the menu button, the next button and the panel, read before the shot. The
    // same colour in the photo would mean that the item had not been hidden.
    const Color4B menuLive = livePixel({70, 950});
    const Color4B nextLive = livePixel({701, 965});
    const Color4B panelLive = livePixel({685, 745});

    const double t = photo();
    EXPECT_EQ(effectsPlayed("Camera Click.mp3", t), 1);
    stepUntil(t, 0.21 - kFrame);
    EXPECT_EQ(filesWritten("Image_Save.png", t), 0);
    stepUntil(t, 0.21);
    ASSERT_EQ(filesWritten("Image_Save.png", t), 1);
    const RefPtr<Image> saved = savedPhoto();
    // Stops here on a null picture, as the lines below dereference it.
    ASSERT_TRUE(saved) << "the photo does not read as a picture of the window";
    EXPECT_FALSE(same(filePixel(*saved, {70, 950}), menuLive));
    EXPECT_FALSE(same(filePixel(*saved, {701, 965}), nextLive));
    EXPECT_FALSE(same(filePixel(*saved, {685, 745}), panelLive));
    // The nodes left out of the picture must be visible again in the very step that wrote the
    // file.
    for (const Node* n :
         {static_cast<const Node*>(scene()->cameraButton), static_cast<const Node*>(scene()->menuButton),
          static_cast<const Node*>(scene()->mainPanelLayer),
          static_cast<const Node*>(scene()->subPanelLayer)})
        EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(scene()->nextButton->getLocalZOrder(), 100);
    EXPECT_TRUE(scene()->nextButton->isVisible());
    EXPECT_NE(scene()->photoHolder->getTexture(), frameTexture);
    // The holder gets a new texture but keeps its rectangle, so the photo is seen through the same
    // cut-out as the frame picture before it.
    EXPECT_EQ(scene()->photoHolder->getTextureRect(), frameRect);

    // The popup starts 0.9 s after the shot, 0.21 + 0.9 = 1.11 s, and has grown to full size 0.5 s
    // later, at 1.61 s.
    stepUntil(t, 1.11 - kFrame);
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(praisesPlayed(t), 0);
    stepUntil(t, 1.11 + kFrame);
    EXPECT_GT(scene()->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(praisesPlayed(t), 1);
    stepUntil(t, 1.61);
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
}

TEST_F(DressupSceneTest, WhileThePhotoWaitsTheCameraIsRefusedButThePanelAndMenuWork) {
    enterPastStory();
    const double t = photo();
    stepUntil(t, 0.5);
    // The picture has been taken by now but the popup is not up before 1.11 s; in this gap a
    // second tap must not start another shot.
    const double again = photo();
    EXPECT_EQ(effectsPlayed("Camera Click.mp3", again), 0);
    openCategory(2);
    EXPECT_TRUE(scene()->subPanelOpen);
    // Popping in, the popup takes every touch: the close button not yet.
    stepUntil(t, 1.3);
    ASSERT_GT(scene()->photoPopupLayer->getScaleX(), 0.f);
    tapNode(scene()->closeButton);
    // Exactly one action, the pop-in itself: a close laid on top of it would make two.
    EXPECT_EQ(scene()->photoPopupLayer->getNumberOfRunningActions(), 1u);
    stepUntil(t, 1.7);
    const double close = tapNode(scene()->closeButton);
    EXPECT_EQ(effectsPlayed("Other button.mp3", close), 1);
    stepUntil(close, 0.7);
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    // Closed, the menu leaves.
    tapNode(scene()->menuButton);
    harness.step(0.6);
    EXPECT_GT(startOf("Levelscreen"), t);
}

TEST_F(DressupSceneTest, SaveLateInThePopInHandsTheEnlargedPhotoToTheGalleryOnce) {
    enterPastStory();
    const double t = photo();
    // Below half its scale, early in the pop-in, the save button does nothing.
    stepUntil(t, 1.13);
    ASSERT_GT(scene()->photoPopupLayer->getScaleX(), 0.f);
    ASSERT_LT(scene()->photoPopupLayer->getScaleX(), 0.5f);
    tapNode(scene()->saveButton);
    EXPECT_EQ(hostCalls("SaveImageToGallery"), 0);
    // Past half, still popping in.
    stepUntil(t, 1.4);
    ASSERT_GT(scene()->photoPopupLayer->getScaleX(), 0.5f);
    ASSERT_GT(scene()->photoPopupLayer->getNumberOfRunningActions(), 0u);
    const double save = tapNode(scene()->saveButton);
    // The hand-over and the file both belong to the tap itself; closing the popup comes
    // afterwards.
    EXPECT_EQ(hostCalls("SaveImageToGallery", save), 1);
    EXPECT_EQ(filesWritten("Image_Save.png", save), 1);
    EXPECT_FALSE(gateOpen());
    for (const Node* n :
         {static_cast<const Node*>(scene()->saveButton), static_cast<const Node*>(scene()->closeButton),
          static_cast<const Node*>(scene()->menuButton)})
        EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(scene()->nextButton->getLocalZOrder(), 100);
    // Nothing has been dressed here, so the next button was hidden before the save. Restoring the
    // scene must not bring it out.
    EXPECT_FALSE(scene()->nextButton->isVisible());
    stepUntil(save, 0.5 - kFrame);
    EXPECT_FALSE(gateOpen());
    stepUntil(save, 0.5);
    EXPECT_TRUE(gateOpen());
    stepUntil(save, 0.7);
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    // Another second of waiting, so that a second hand-over arriving late would be counted.
    harness.step(1.0);
    EXPECT_EQ(hostCalls("SaveImageToGallery"), 1);
}

TEST_F(DressupSceneTest, TheSavedPictureShowsThePhotoEnlargedOverTheScene) {
    enterPastStory();
    const double t = photo();
    stepUntil(t, 1.7);
    // At full size the photo leaves a margin of the popup at the window's edge;
    // enlarged 1.3 times it covers it.
    const Vec2 margin{30, 512};
    // If the photo already covered this point at its normal size, a changed pixel would say
    // nothing about the enlargement.
    ASSERT_FALSE(boxHolds(scene()->photoHolder, margin));
    const Color4B open = livePixel(margin);
    tapNode(scene()->saveButton);
    const RefPtr<Image> saved = savedPhoto();
    ASSERT_TRUE(saved) << "the saved picture does not read as a picture of the window";
    EXPECT_FALSE(same(filePixel(*saved, margin), open));
}

TEST_F(DressupSceneTest, AFailedSaveKeepsTheGalleryOutAndRestoresTheScene) {
    enterPastStory();
    const double t = photo();
    stepUntil(t, 1.7);
    Texture2D* photoTexture = scene()->photoHolder->getTexture();
    // Blocked after the photo, not before: the shot writes the same file and the popup would not
    // open without it.
    blockPhotoFile();
    const double save = tapNode(scene()->saveButton);
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    EXPECT_EQ(hostCalls("SaveImageToGallery"), 0);
    // The holder keeps the photo it had, so a failed write does not replace what the popup shows.
    EXPECT_EQ(scene()->photoHolder->getTexture(), photoTexture);
    EXPECT_TRUE(scene()->saveButton->isVisible());
    EXPECT_TRUE(scene()->menuButton->isVisible());
    EXPECT_EQ(scene()->nextButton->getLocalZOrder(), 100);
    // No enlargement may be left behind: right after the tap the popup is at its normal scale, and
    // it then closes as after a good save.
    EXPECT_FLOAT_EQ(scene()->photoPopupLayer->getScaleX(), 1.f);
    stepUntil(save, 0.7);
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
}

TEST_F(DressupSceneTest, AFailedShotLeavesThePopupClosedAndTheSceneUsable) {
    enterPastStory();
    Texture2D* frameTexture = scene()->photoHolder->getTexture();
    blockPhotoFile();
    const double t = photo();
    // Past 1.61 s, when the popup of a good shot would stand at full size.
    stepUntil(t, 2.0);
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);
    EXPECT_EQ(scene()->photoHolder->getTexture(), frameTexture);
    EXPECT_TRUE(scene()->menuButton->isVisible());
    EXPECT_TRUE(scene()->mainPanelLayer->isVisible());
    EXPECT_EQ(scene()->nextButton->getLocalZOrder(), 100);
    EXPECT_TRUE(gateOpen());
    // A real opening proves that input works, beyond the gate merely reading as open.
    openCategory(1);
    EXPECT_TRUE(scene()->subPanelOpen);
}

TEST_F(DressupSceneTest, TheMenuButtonCancelsTheCardsPendingSlideOut) {
    enter();
    at(2.0);
    tapNode(scene()->storyTag);
    // The slide-out would come at 5.2 s, while the scene still runs out its transition.
    at(4.0);
    const double t = tapNode(scene()->menuButton);
    // From 4.0 s this runs to 5.4 s, past the slide-out at 5.2 s. The tag alone leaves that timer
    // running, so leaving must be what cancels it. The exit sound of the tag itself is older than
    // the tap and not counted.
    stepUntil(t, 1.4);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", t), 0);
}

TEST_F(DressupSceneTest, TheMenuButtonLeavesForTheMapHalfASecondAfterTheTap) {
    enterPastStory();
    const double t = tapNode(scene()->menuButton);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(effectsPlayed("Other button.mp3", t), 1);
    stepUntil(t, 0.5 - kFrame);
    EXPECT_LT(startOf("Levelscreen"), t);
    stepUntil(t, 0.5);
    EXPECT_NEAR(startOf("Levelscreen") - t, 0.5, kFrame);
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
    // Its particle layer is not reachable once the scene is gone.
    EXPECT_NE(par_phase1, nullptr);
    // Time for the half-second wait and the transition. Afterwards the global must be null instead
    // of pointing to a layer that has gone.
    stepUntil(t, 1.6);
    EXPECT_EQ(par_phase1, nullptr);
}

TEST_F(DressupSceneTest, NextAnswersOnlyOnceShownAndLeadsToTheTruckThroughThePhaseTable) {
    enterPastStory();
    // Before anything is dressed the button is hidden, and a tap on its place must not even reach
    // the phase lookup that logs a message.
    tapNode(scene()->nextButton);
    harness.step(1.0);
    EXPECT_FALSE(harness.logged("truck-cleaning"));

    dressAll();
    harness.step(3.5);
    {
        // Row 2 has no builder within this block, so the tap finds no scene to go to and input has
        // to come back.
        PhaseRow missing(2, nullptr);
        const double t = tapNode(scene()->nextButton);
        EXPECT_FALSE(gateOpen());
        stepUntil(t, 0.6);
        EXPECT_TRUE(harness.logged("the truck-cleaning phase is not built yet"));
        EXPECT_TRUE(gateOpen());
        // An assertion that ends the test, because scene() is used again below.
        ASSERT_NE(scene(), nullptr) << "the scene must stay for the next tap";
    }
    PhaseRow probe(2, &buildTruckProbe);
    const double t = tapNode(scene()->nextButton);
    stepUntil(t, 0.5);
    EXPECT_NEAR(startOf("TruckProbe") - t, 0.5, kFrame);
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
}

TEST_F(DressupSceneTest, TheBackKeyClosesTheCardThenThePopupThenLeavesOncePerPress) {
    enter();
    at(2.9);
    harness.key();
    // Refused at 2.9 s and accepted at 3.1 s: the card has to have been up for a while before the
    // key closes it.
    EXPECT_EQ(scene()->storyLayer->getPositionX(), 0.f);
    at(3.1);
    harness.key();
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", start + 3.0), 1);
    EXPECT_FALSE(gateOpen());
    harness.step(1.1);
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(scene()->storyLayer->getPositionX(), -1300.f);

    const double t = photo();
    stepUntil(t, 1.3);
    // Without a popup to close, the key would leave the scene.
    ASSERT_GT(scene()->photoPopupLayer->getScaleX(), 0.f) << "the photo popup is not popping in";
    // The Tab key code counts as a back key as well.
    harness.key(EventKeyboard::KeyCode::KEY_TAB);
    stepUntil(t, 2.1);
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(scene()->photoPopupLayer->getScaleX(), 0.f);

    harness.step(0.5);
    const double leave = harness.now();
    harness.key();
    // The key leaves at once, without the half second that the menu button waits.
    EXPECT_EQ(startOf("Levelscreen"), harness.now());
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
    int scenes = 0;
    for (const auto& e : harness.eventsOf("scene")) scenes += e.t >= leave;
    // One press must start one scene; a key handled twice would show up as a second event.
    EXPECT_EQ(scenes, 1);
}

TEST_F(DressupSceneTest, LeavingByTheBackKeyCancelsTheScenesTimers) {
    enterPastStory();
    auto* leaving = scene();
    // Kept alive by a reference of the test's own, since the scene is asked about its timers after
    // it has been left. The release at the end balances it.
    leaving->retain();
    ASSERT_TRUE(leaving->isScheduled(&Phase1_dressup::GirlIdleAnimation));
    harness.key();
    EXPECT_FALSE(leaving->isScheduled(&Phase1_dressup::GirlIdleAnimation));
    leaving->release();
}

TEST_F(DressupSceneTest, ABackKeyWhoseMapCannotBeBuiltLeavesTheSceneWhole) {
    enterPastStory();
    openCategory(1);
    const double picked = pick(1, 2);
    // A timer is now pending that frees the lock after 2 s. Had the failed exit cancelled the
    // timers before trying the map, the lock would stay taken for good.
    ASSERT_TRUE(scene()->voiceBusy) << "the pick's praise takes the voice lock";
    {
        NoLevelMap noMap;
        harness.key();
        EXPECT_TRUE(harness.logged("Phase1_dressup: the level map could not be built; staying"));
        EXPECT_TRUE(gateOpen());
        // Beyond the 2 s of the lock, so its release must have come if the timer survived.
        stepUntil(picked, 3.0);
    }
    // The lock's release and the idle loop were kept.
    EXPECT_FALSE(scene()->voiceBusy);
    EXPECT_TRUE(scene()->isScheduled(&Phase1_dressup::GirlIdleAnimation));
    // The back key still answers, and leaves once the map can be built.
    const double key = harness.now();
    harness.key();
    EXPECT_GE(startOf("Levelscreen"), key);
}

TEST_F(DressupSceneTest, ALoopingClipOfTheCompletionStopsWhenTheMenuTakesTheSceneAway) {
    enterPastStory();
    const double done = dressAll();
    stepUntil(done, 1.0);
    tapNode(scene()->menuButton);
    // The menu is tapped about a second after the completing pick, yet the completion's sounds are
    // due 2 s and 3 s after it. Waiting to 4 s takes in both, though the scene is on its way out.
    stepUntil(done, 4.0);
    ASSERT_GT(startOf("Levelscreen"), done);
    std::set<int> stopped;
    for (const auto& e : harness.eventsOf("effect_stop")) stopped.insert(e.get("id").asInt());
    int looping = 0;
    for (const auto& e : harness.eventsOf("effect")) {
        // Looks at clips started since the completing pick with the loop flag set; the id of each
        // must be among those stopped.
        if (e.t < done || !e.get("loop").asBool()) continue;
        ++looping;
        EXPECT_TRUE(stopped.count(e.get("id").asInt())) << e.get("file").asString();
    }
    EXPECT_EQ(effectsPlayed(kClosingLine, done), 1);
    // Without looping clips the loop above would pass having checked nothing.
    EXPECT_GE(looping, 2);
}

TEST_F(DressupSceneTest, OneFingerAtATimeAndACancelledTouchEndsLikeARelease) {
    enterPastStory();
    const Vec2 button = menus_test::centreOnScreen(scene()->categoryButton[1]);
    harness.touchDown({300, 600}, 1);
    // The first finger is still down, so the second is ignored from press to release, even on a
    // button.
    harness.touchDown(button, 2);
    harness.touchUp(button, 2);
    EXPECT_FALSE(scene()->subPanelOpen);
    harness.touchCancel({310, 600}, 1);
    // The logged point is that of the cancel, 10 to the right of the press, which shows that the
    // release code ran for it.
    EXPECT_TRUE(harness.logged("Vec2(POSX*310,POSY*600)"));

    // A finger whose release came while input was off is not followed any more.
    harness.touchDown(button, 1);
    EXPECT_TRUE(scene()->subPanelOpen);
    // The press opened the panel and shut the gate, so this release does not arrive. If the scene
    // still waited for finger 1, finger 3 below would be refused.
    harness.touchUp(button, 1);
    // Longer than the 0.5 s for which opening the panel locks input.
    harness.step(0.6);
    const double t = harness.now();
    const Vec2 thumb = menus_test::centreOnScreen(scene()->thumbnail[1][2]);
    harness.touchDown(thumb, 3);
    harness.touchUp(thumb, 3);
    EXPECT_EQ(scene()->selectedItem, 2);
    EXPECT_EQ(effectsPlayed("Other button.mp3", t), 1);
}

}  // namespace
