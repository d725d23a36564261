/*
 * Plays the main menu in a simulated engine, from the splash or back from the level map, and
 * checks its intro, music, characters, buttons and exits by the recorded events and the state of
 * its nodes. Times count from the start of the menu's scene or from a tap. Two conditions recur:
 * the input gate, which holds back touches and keys for a time, and an opacity of 254, which marks
 * a single node as busy until it returns to 255. The switches and the language are globals that
 * the tests read beside the nodes. Random picks are fixed with setRandomSequence where a test
 * names the animation it expects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/TrackEntry.h"
#include "menus_test_fixture.h"
#include "no_level_map.h"
#include "png_header.h"

using namespace engine;
using engine::spine::SkeletonAnimation;
using menus_test::centreOnScreen;
using menus_test::gateOpen;

namespace {

// Slack for event times that are sums of frame steps and may fall just short of the exact value.
constexpr double kEps = 1e-4;
// Timers started by a touch may count the frame that delivered it.
constexpr double kFrame = 1.0 / 60 + 1e-6;

// Empty when nothing plays on the track. The menu's characters are checked on track 1, hence the
// default.
std::string currentAnimation(const SkeletonAnimation* who, int track = 1) {
    const spine::TrackEntry* e = who->getCurrent(track);
    return e ? e->getAnimation()->getName() : "";
}

// Looks only at the entry right behind the current one; an empty result means that nothing waits.
std::string queuedAnimation(const SkeletonAnimation* who, int track = 1) {
    const spine::TrackEntry* e = who->getCurrent(track);
    return e && e->getNext() ? e->getNext()->getAnimation()->getName() : "";
}

// The cache hands out one texture per file, so comparing pointers tells whether the sprite shows
// that file. The first test matters for a missing file: two null textures would otherwise count as
// a match.
bool showsPicture(const Sprite* sprite, const std::string& file) {
    return sprite->getTexture() && sprite->getTexture() == TextureCache::getInstance()->addImage(file);
}

// The world box of a node whose parent is not scaled unevenly or rotated.
Rect worldBox(const Node* node) {
    // The bounding box is in the parent's space, so its two opposite corners are converted through
    // the parent. That is enough as long as the box stays upright.
    const Rect box = node->getBoundingBox();
    const Vec2 lo = node->getParent()->convertToWorldSpace(box.origin);
    const Vec2 hi = node->getParent()->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    return {lo, Size(hi.x - lo.x, hi.y - lo.y)};
}

void expectAt(const Node* node, Vec2 position, Vec2 scale, const char* what) {
    // Adds the node's name to each failure in this function, which would otherwise point to the
    // same few lines for every node.
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(node->getPositionX(), position.x);
    EXPECT_FLOAT_EQ(node->getPositionY(), position.y);
    EXPECT_FLOAT_EQ(node->getScaleX(), scale.x);
    EXPECT_FLOAT_EQ(node->getScaleY(), scale.y);
}

// Inherits the base constructors so that the language tests can hand one a language.
class MainscreenTest : public menus_test::MenusTest {
protected:
    using MenusTest::MenusTest;
    Mainscreen* menu() const { return harness.layer<Mainscreen>(); }

    // The menu, reached again from the level map's back button.
    double backFromMap() {
        // Needs a menu that already takes input, because the way to the map goes through the play
        // button. The result is the start of the new visit; menu pointers fetched before belong to
        // the old one.
        playToMap();
        auto* map = harness.layer<Levelscreen>();
        tapAt(centreOnScreen(map->backButton));
        return startOf("Mainscreen");
    }

    // Lists the music starts and stops since `start`, each after its time in tenths of a second.
    // Adding 0.5 before the cut rounds to the nearest tenth: an event at 0.8 s gives 8.5 and reads
    // "8 ".
    std::vector<std::string> musicTimeline(double start) const {
        std::vector<std::string> out;
        for (const auto& e : harness.events()) {
            if (e.t < start - kEps) continue;
            const std::string at = std::to_string(static_cast<int>((e.t - start) * 10 + 0.5)) + " ";
            if (e.ev == "music") out.push_back(at + e.get("file").asString());
            if (e.ev == "music_stop") out.push_back(at + "stop");
        }
        return out;
    }
};

TEST_F(MainscreenTest, FromTheSplashNoTouchOrKeyCountsBeforeThreeSeconds) {
    // Gives the splash time to hand over; the check that follows fails if the menu has not started
    // by then.
    harness.step(0.25);
    const double start = startOf("Mainscreen");
    ASSERT_GE(start, 0.0);
    EXPECT_FALSE(gateOpen());

    // Three signs tell whether input counted: getInstance for the back key, hideMore for the play
    // button, and the logged position for a touch anywhere.
    stepUntil(start, 2.9);
    harness.key();
    harness.tap(centreOnScreen(menu()->playButton));
    EXPECT_EQ(hostCalls("getInstance"), 0);
    EXPECT_EQ(hostCalls("hideMore", start), 0);
    EXPECT_FALSE(harness.logged("Vec2(POSX*"));

    stepUntil(start, 3.0);
    EXPECT_TRUE(gateOpen());
    harness.key();
    EXPECT_EQ(hostCalls("getInstance"), 1);
    harness.tap(centreOnScreen(menu()->playButton));
    EXPECT_EQ(hostCalls("hideMore", start), 1);
}

// On this way in the transition opens the gate after one second, while the back key waits for its
// own timer. So between 1 and 3 seconds a tap is logged and a key does nothing.
TEST_F(MainscreenTest, ThroughTheRoundFadeTouchesCountFromOneSecondAndTheBackKeyFromThree) {
    toMenu();
    const double start = backFromMap();
    ASSERT_GT(start, 0.0);
    // Drops the log lines and host calls of the first visit, which would satisfy or spoil the
    // checks below.
    harness.clearRecords();

    stepUntil(start, 0.95);
    harness.tap({700, 500});
    EXPECT_FALSE(harness.logged("Vec2(POSX*"));

    stepUntil(start, 1.05);
    harness.tap({700, 500});
    EXPECT_TRUE(harness.logged("Vec2(POSX*700,POSY*500)"));
    harness.key();
    stepUntil(start, 2.95);
    harness.key();
    EXPECT_EQ(hostCalls("getInstance"), 0);

    stepUntil(start, 3.05);
    harness.key();
    EXPECT_EQ(hostCalls("getInstance"), 1);
}

TEST_F(MainscreenTest, TheIntroEndsWithEverythingInPlaceAndTheColumnOpen) {
    const double start = toMenu();
    Mainscreen* m = menu();
    // The resting scale of the gear, the play button and the column, wider than high.
    const Vec2 xVariant{1.2f, 1.0f};
    expectAt(m->background, {6, 512}, {1, 1}, "background");
    expectAt(m->truckLayer, {40, 0}, {1, 0.8f}, "truck layer");
    expectAt(m->englishTitleLayer, {40, 0}, {1, 0.8f}, "English title layer");
    // The height scale is 0.8 of the width scale for both characters: 0.6 gives 0.48 and 0.8 gives
    // 0.64.
    expectAt(m->boy, {105, -30}, {0.6f, 0.48f}, "boy");
    expectAt(m->girl, {642, -30}, {0.8f, 0.64f}, "girl");
    expectAt(m->playButton, {416, 217}, xVariant, "play");
    expectAt(m->playShadow, {407, 125}, {1, 1}, "play shadow");
    expectAt(m->gearButton, {50, 966}, xVariant, "gear");
    expectAt(m->shareButton, {55, 873}, xVariant, "share");
    expectAt(m->soundButton, {55, 778}, xVariant, "sound");
    expectAt(m->musicButton, {55, 683}, xVariant, "music");
    EXPECT_EQ(m->settingsOpen, 1);
    // No action left on the background means that the intro is over and the gear is not locked.
    EXPECT_EQ(m->background->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(truckDecorate);
    // The ten cap slots of the girl's skeleton must exist and be fully transparent.
    for (int i = 1; i <= 10; ++i) {
        const spine::Slot* cap = m->girl->findSlot("cap_" + std::to_string(i));
        ASSERT_NE(cap, nullptr) << i;
        EXPECT_EQ(cap->color.a, 0.f) << i;
    }
    // Host calls of the build and of ShowPopup; the menu never says it is hidden.
    EXPECT_EQ(hostMethods(start), (std::vector<std::string>{"mainScreenTrue", "showMore", "sendScreen",
                                                            "showMore", "mainScreenTrue"}));
}

TEST_F(MainscreenTest, MenuMusicTakesOverAfterTheShortLoopAndTheJingleSoundsWithIt) {
    harness.step(0.25);
    const double start = startOf("Mainscreen");
    stepUntil(start, 1.1);
    EXPECT_EQ(musicTimeline(start),
              (std::vector<std::string>{"8 stop", "8 MIAN SCREEN.mp3", "10 stop", "10 main screen.mp3"}));
    for (const auto& e : harness.eventsOf("music")) EXPECT_TRUE(e.get("loop").asBool());
    EXPECT_EQ(effectsPlayed("tumbleberry.mp3", start + 1.0 - kEps), 1);
    // 254 is the busy mark: the jingle that starts with the menu music holds the title as a tap
    // would.
    EXPECT_EQ(menu()->englishTitle[1]->getOpacity(), 254);

    // Coming back from the map, the map's loop plays until the menu stops it.
    stepUntil(start, 3.05);
    const double again = backFromMap();
    stepUntil(again, 1.1);
    // Compared as a whole, so the return adds no music event before 0.8 s.
    EXPECT_EQ(musicTimeline(again - kEps),
              (std::vector<std::string>{"8 stop", "8 MIAN SCREEN.mp3", "10 stop", "10 main screen.mp3"}));
    EXPECT_EQ(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying(), true);
}

TEST_F(MainscreenTest, IdlePicksQueueAPairEverySecondUnlessTheCharacterIsBusyOrBackedUp) {
    harness.step(0.25);
    const double start = startOf("Mainscreen");
    // Makes each random pick take the first choice, so that the animation names below are fixed.
    setRandomSequence({0});
    stepUntil(start, 1.0);
    EXPECT_EQ(currentAnimation(menu()->boy), "Down");
    EXPECT_EQ(queuedAnimation(menu()->boy), "Idle");
    EXPECT_EQ(currentAnimation(menu()->truckGirl), "Left");
    EXPECT_EQ(queuedAnimation(menu()->truckGirl), "Idle_EB");

    stepUntil(start, 3.05);
    // Sets the busy mark by hand and empties the track. A second later the boy's track is still
    // empty, while the girl, who is not marked, has received her pair.
    menu()->boy->setOpacity(254);
    menu()->boy->clearTrack(1);
    stepUntil(start, 4.05);
    EXPECT_EQ(menu()->boy->getCurrent(1), nullptr);
    EXPECT_EQ(currentAnimation(menu()->girl), "Down");

    // A character whose queue does not drain gets no more pairs once two
    // entries wait: the queue stays bounded.
    SkeletonAnimation* girl = menu()->girl;
    // At time scale 0 no entry ends, so the queue can only grow.
    girl->setTimeScale(0.f);
    stepUntil(start, 12.05);
    int waiting = 0;
    for (const spine::TrackEntry* e = girl->getCurrent(1)->getNext(); e; e = e->getNext()) ++waiting;
    // One entry waits behind the current one. The next pick still finds fewer than two and adds a
    // pair, 1 + 2 = 3, and from then on the later picks are skipped.
    EXPECT_EQ(waiting, 3);
}

class MainscreenLanguageTest : public MainscreenTest, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam is a static function in googletest, so it can be called here before the parameter
    // interface itself is constructed.
    MainscreenLanguageTest() : MainscreenTest(GetParam()) {}
};

// For English the title is made of separate images with a busy time of their own; for other
// languages a single picture takes the taps. Each branch also taps the title that is not in use
// and expects no answer.
TEST_P(MainscreenLanguageTest, TitleFollowsTheLanguageAndOnlyItsOwnTitleAnswers) {
    const double start = toMenu();
    Mainscreen* m = menu();
    const bool english = LanguageID == 13;
    EXPECT_EQ(m->englishTitleLayer->isVisible(), english);
    EXPECT_EQ(m->languageTitle->isVisible(), !english);
    // The per-language picture is loaded for English too, just hidden.
    EXPECT_TRUE(showsPicture(m->languageTitle, "Mainscreentitle" + std::to_string(LanguageID) + ".png"));

    // The jingle and the music of the intro have been recorded by now; clearing them leaves the
    // sounds of the taps.
    harness.clearRecords();
    if (english) {
        // Image 1 is busy from the jingle at 1.0 s until 6.0 s.
        stepUntil(start, 5.9);
        // Tapping image 2 is refused while image 1 is busy, so the mark on image 1 stands for the
        // whole title.
        harness.tap(centreOnScreen(m->englishTitle[2]));
        EXPECT_EQ(harness.effects(), std::vector<std::string>{});
        stepUntil(start, 6.05);
        harness.tap(centreOnScreen(m->englishTitle[2]));
        EXPECT_EQ(harness.effects(), std::vector<std::string>{"tumbleberry.mp3"});
        EXPECT_EQ(m->englishTitle[1]->getOpacity(), 254);
        // The English title plays its jingle without touching the music, unlike the per-language
        // picture below, which starts the menu music again.
        EXPECT_TRUE(harness.eventsOf("music").empty());
        // The per-language title is hidden and never answers.
        harness.tap(centreOnScreen(m->languageTitle));
        EXPECT_EQ(m->languageTitle->getOpacity(), 255);
    } else {
        const double tap = tapAt(centreOnScreen(m->languageTitle));
        EXPECT_EQ(m->languageTitle->getOpacity(), 254);
        // One tap plays the jingle twice.
        EXPECT_EQ(harness.effects(), (std::vector<std::string>{"tumbleberry.mp3", "tumbleberry.mp3"}));
        ASSERT_EQ(harness.eventsOf("music").size(), 1u);
        EXPECT_EQ(harness.eventsOf("music")[0].get("file").asString(), "main screen.mp3");
        // Busy for 3.0 s; the English images, behind it, are not tested at all.
        harness.clearRecords();
        stepUntil(tap, 2.5);
        harness.tap(centreOnScreen(m->englishTitle[2]));
        EXPECT_TRUE(harness.effects().empty());
        // The picture is free again exactly 3.0 s after the tap, when its opacity is back at 255.
        stepUntil(tap, 3.0);
        EXPECT_EQ(m->languageTitle->getOpacity(), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MainscreenLanguageTest, ::testing::Values("en", "fr"));

TEST_F(MainscreenTest, SwitchesChangeOnlyTheVolumeAndRestForAMomentEach) {
    toMenu();
    Mainscreen* m = menu();
    auto* audio = SimpleAudioEngine::getInstance();
    // The time of this tap is the reference for the rest period and for the sounds counted at the
    // end.
    const double first = tapAt(centreOnScreen(m->musicButton));
    EXPECT_EQ(music, 0);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.f);
    EXPECT_TRUE(showsPicture(m->musicButton, "Setting44.png"));
    EXPECT_EQ(m->musicButton->getOpacity(), 254);

    // The music switch rests for 1.1 s; the other switch answers at once.
    harness.step(0.5);
    // Falls into the rest period, so the value must stay 0; a tap that counted would switch the
    // music on again.
    harness.tap(centreOnScreen(m->musicButton));
    EXPECT_EQ(music, 0);
    harness.tap(centreOnScreen(m->soundButton));
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(audio->getEffectsVolume(), 0.f);
    EXPECT_TRUE(showsPicture(m->soundButton, "Setting33.png"));

    // The rest began with a touch, so its timer may be one frame late.
    stepUntil(first, 1.1 + kFrame);
    EXPECT_EQ(m->musicButton->getOpacity(), 255);
    harness.tap(centreOnScreen(m->musicButton));
    EXPECT_EQ(music, 1);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.f);
    EXPECT_TRUE(showsPicture(m->musicButton, "Setting4.png"));
    // Silenced, never restarted.
    for (const auto& e : harness.eventsOf("music")) EXPECT_LT(e.t, first);
    EXPECT_TRUE(harness.eventsOf("music_stop").empty() || harness.eventsOf("music_stop").back().t < first);
    // Music off, sound off and music on make three; the refused tap is silent. The third one is
    // recorded although the effects volume is 0 by then, since the switch changes the volume and
    // does not hold back the call.
    EXPECT_EQ(effectsPlayed("Other button.mp3", first), 3);
}

TEST_F(MainscreenTest, TheSwitchPicturesFollowTheSwitchesOnTheNextVisit) {
    toMenu();
    harness.tap(centreOnScreen(menu()->musicButton));
    harness.tap(centreOnScreen(menu()->soundButton));
    // The switches outlive the menu object, and the new menu has to choose its pictures from them
    // as it is built.
    const double again = backFromMap();
    stepUntil(again, 0.1);
    EXPECT_TRUE(showsPicture(menu()->musicButton, "Setting44.png"));
    EXPECT_TRUE(showsPicture(menu()->soundButton, "Setting33.png"));
}

TEST_F(MainscreenTest, GearFoldsAndUnfoldsTheColumnAndLocksItForATap) {
    toMenu();
    Mainscreen* m = menu();
    const double tap = tapAt(centreOnScreen(m->gearButton));
    EXPECT_EQ(m->settingsOpen, 0);
    // The background runs an action for as long as the gear is locked.
    EXPECT_GT(m->background->getNumberOfRunningActions(), 0u);

    harness.step(0.3);
    // Within the lock neither a second tap nor the back key counts: the column stays folded, the
    // host hears nothing and just one button sound is played.
    harness.tap(centreOnScreen(m->gearButton));
    harness.key();
    EXPECT_EQ(m->settingsOpen, 0);
    EXPECT_EQ(hostCalls("getInstance"), 0);
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 1);

    stepUntil(tap, 1.0 + kFrame);
    // Folded means that the three buttons lie at the gear's height of 966, shrunk to nothing.
    for (const Sprite* b : {m->shareButton, m->soundButton, m->musicButton})
        expectAt(b, {55, 966}, {0, 0}, "folded");
    // With the column folded a switch's place answers nothing.
    stepUntil(tap, 1.1 + kFrame);
    // The music switch stood here while the column was open.
    harness.tap({55, 683});
    EXPECT_EQ(music, 1);
    EXPECT_EQ(m->settingsOpen, 0);

    const double reopen = tapAt(centreOnScreen(m->gearButton));
    EXPECT_EQ(m->settingsOpen, 1);
    // Unfolding takes 0.7 s, less than the 1.0 s allowed for folding above.
    stepUntil(reopen, 0.7 + kFrame);
    expectAt(m->shareButton, {55, 873}, {1.2f, 1.0f}, "share");
    expectAt(m->soundButton, {55, 778}, {1.2f, 1.0f}, "sound");
    expectAt(m->musicButton, {55, 683}, {1.2f, 1.0f}, "music");
    // Each accepted tap adds an endless pulse that stays about the X-variant rest.
    for (int f = 0; f < 90; ++f) {
        // 90 frames cover a second and a half of pulsing. Two taps have been accepted, so two
        // pulses run at once, and the scale must still stay between 1.2 and 1.2 * 1.1 = 1.32.
        harness.frame();
        ASSERT_GE(m->gearButton->getScaleX(), 1.2f - 1e-4f);
        ASSERT_LE(m->gearButton->getScaleX(), 1.32f + 1e-4f);
    }
}

TEST_F(MainscreenTest, ShareSavesTheMenuAsAnRgbPictureThenOpensTheShareSheet) {
    toMenu();
    Mainscreen* m = menu();
    const double tap = tapAt(centreOnScreen(m->shareButton));

    // Gathers four kinds of events in one list, so that their order can be compared and not just
    // their presence.
    std::vector<std::string> steps;
    for (const auto& e : harness.events()) {
        if (e.t < tap - kEps) continue;
        if (e.ev == "effect") steps.push_back(e.get("file").asString());
        if (e.ev == "gate") steps.push_back(e.get("on").asBool() ? "gate on" : "gate off");
        if (e.ev == "file") steps.push_back("file " + e.get("name").asString());
        if (e.ev == "host") steps.push_back(e.get("method").asString() + " " + e.get("arg").asString());
    }
    // The file comes before the host call: the share sheet is opened with a picture that has been
    // written already. Input is closed before either.
    EXPECT_EQ(steps, (std::vector<std::string>{"Other button.mp3", "gate off", "file Image_Save.png",
                                               "SaveImageAndroidJNI Image_Save.png"}));
    const PngHeader png =
        readPngHeader((std::filesystem::path(harness.writablePath()) / "Image_Save.png").string());
    EXPECT_EQ(png.width, 768u);
    EXPECT_EQ(png.height, 1024u);
    EXPECT_EQ(png.colourType, 2u);  // RGB, no alpha

    for (const Sprite* b : {m->musicButton, m->soundButton, m->shareButton, m->gearButton, m->playButton})
        EXPECT_TRUE(b->isVisible());
    // Right after the tap the layer and both characters have their resting scales again; nothing
    // of the change made for the picture may remain.
    expectAt(m->truckLayer, {40, 0}, {1, 0.8f}, "truck layer");
    EXPECT_FLOAT_EQ(m->boy->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(m->girl->getScaleX(), 0.8f);

    // Two frames before the four seconds are over the gate must still be closed, and one frame
    // after them it must be open.
    stepUntil(tap, 4.0 - kFrame - 1.0 / 60);
    EXPECT_FALSE(gateOpen());
    stepUntil(tap, 4.0 + kFrame);
    EXPECT_TRUE(gateOpen());
    // The back key, armed a second time, still reaches the host once a release.
    harness.key();
    // One call for one release shows that the second arming did not leave two listeners answering
    // the same key.
    EXPECT_EQ(hostCalls("getInstance"), 1);
}

TEST_F(MainscreenTest, AShareWhoseSaveFailsKeepsTheShareSheetClosedAndRestoresTheMenu) {
    toMenu();
    Mainscreen* m = menu();
    // A folder in the file's place makes the write fail, even for root.
    std::filesystem::create_directories(std::filesystem::path(harness.writablePath()) / "Image_Save.png");
    const double tap = tapAt(centreOnScreen(m->shareButton));
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    // Without a written file the host is not asked to share anything.
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 0);
    for (const Sprite* b : {m->musicButton, m->soundButton, m->shareButton, m->gearButton, m->playButton})
        EXPECT_TRUE(b->isVisible());
    EXPECT_FLOAT_EQ(m->boy->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(m->girl->getScaleX(), 0.8f);
    // The gate opens after the same four seconds as after a successful save.
    stepUntil(tap, 4.0 + kFrame);
    EXPECT_TRUE(gateOpen());
}

// Shares at 2.5 s, while the entry's own timer still has to run to 3.0 s. The gate closes for the
// share and opens when that earlier timer ends, not four seconds after the tap at 6.5 s.
TEST_F(MainscreenTest, ShareDuringTheEntryLockKeepsTheLocksPendingTime) {
    toMenu();
    const double start = backFromMap();
    stepUntil(start, 2.5);
    harness.tap(centreOnScreen(menu()->shareButton));
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 1);
    EXPECT_FALSE(gateOpen());
    stepUntil(start, 3.0);
    EXPECT_TRUE(gateOpen());
}

TEST_F(MainscreenTest, PlayLeadsToTheLevelMapWithoutATapSound) {
    toMenu();
    Mainscreen* m = menu();
    // Down and up are sent apart to show that the touch down alone closes input and hides the
    // promotion button.
    harness.touchDown(centreOnScreen(m->playButton));
    const double tap = harness.now();
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(hostCalls("hideMore", tap), 1);
    harness.touchUp(centreOnScreen(m->playButton));

    stepUntil(tap, 0.1 + kFrame);
    ASSERT_EQ(effectsPlayed("particle 1.mp3", tap), 1);
    // The burst and its sound come 0.1 s after the touch; the usual button sound is absent, as
    // checked next.
    EXPECT_NEAR(harness.eventsOf("effect").back().t - tap, 0.1, kFrame);
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 0);
    stepUntil(tap, 0.4 + kFrame);
    // The Y-variant bump: it ends flat, not at its wider rest.
    EXPECT_FLOAT_EQ(m->playButton->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(m->playButton->getScaleY(), 0.8f);

    stepUntil(tap, 1.0 + kFrame);
    const double map = startOf("Levelscreen");
    ASSERT_GT(map, 0.0);
    EXPECT_NEAR(map - tap, 1.0, kFrame);
    EXPECT_EQ(harness.eventsOf("scene").back().get("via").asString(), "TransitionRoundFade");
    // Time is now counted from the map's start: input stays closed for the first second of the
    // transition and opens right after it.
    stepUntil(map, 1.0 - kFrame);
    EXPECT_FALSE(gateOpen());
    stepUntil(map, 1.0 + 2 * kFrame);
    EXPECT_TRUE(gateOpen());
    EXPECT_NE(harness.layer<Levelscreen>(), nullptr);
}

TEST_F(MainscreenTest, PlayWhoseMapCannotBeBuiltStaysOnTheMenuWithInputAndBackKey) {
    toMenu();
    Mainscreen* m = menu();
    {
        // The map cannot be built while this object lives. The block ends its life, so the second
        // tap below finds the map buildable again.
        NoLevelMap noMap;
        const double tap = harness.now();
        harness.tap(centreOnScreen(m->playButton));
        stepUntil(tap, 1.0 + kFrame);
        EXPECT_TRUE(harness.logged("Mainscreen: the level map could not be built; staying on the menu"));
        // A negative time means that no such scene has started at all.
        EXPECT_LT(startOf("Levelscreen"), 0.0);
        // The failure has to undo what the tap did: with the gate left closed the menu would be
        // stuck.
        EXPECT_TRUE(gateOpen());
        // The back key still answers: it goes to the host as ever.
        harness.key();
        EXPECT_EQ(hostCalls("getInstance", tap), 1);
    }
    const double again = harness.now();
    // The same menu object must take the tap a second time, so the failed attempt may not leave
    // the button blocked.
    harness.tap(centreOnScreen(m->playButton));
    stepUntil(again, 1.0 + kFrame);
    EXPECT_GT(startOf("Levelscreen"), again);
}

TEST_F(MainscreenTest, ATappedCharacterReactsOnceAndABusyOneLetsTheTapThrough) {
    toMenu();
    Mainscreen* m = menu();
    // Where the girl's box and the truck girl's box overlap.
    const Rect girl = worldBox(m->girl);
    const Rect truckGirl = worldBox(m->truckGirl);
    // The intersection of the two boxes: the larger of the lower bounds and the smaller of the
    // upper ones. The two ordering checks below fail if the boxes do not overlap, in which case
    // the midpoint would hit neither character.
    const float x0 = std::max(girl.getMinX(), truckGirl.getMinX()),
                x1 = std::min(girl.getMaxX(), truckGirl.getMaxX());
    const float y0 = std::max(girl.getMinY(), truckGirl.getMinY()),
                y1 = std::min(girl.getMaxY(), truckGirl.getMaxY());
    ASSERT_LT(x0, x1);
    ASSERT_LT(y0, y1);
    const Vec2 overlap{(x0 + x1) / 2, (y0 + y1) / 2};

    harness.clearRecords();
    // Fixes the random choice, so that both reactions have known names.
    setRandomSequence({1});
    harness.tap(overlap);
    EXPECT_EQ(currentAnimation(m->girl), "Happy_EB");
    // The reaction replaces what was playing and leaves no entry waiting behind it.
    EXPECT_EQ(queuedAnimation(m->girl), "");
    EXPECT_EQ(m->girl->getOpacity(), 254);
    EXPECT_EQ(m->truckGirl->getOpacity(), 255);
    EXPECT_EQ(harness.effects(), std::vector<std::string>{"Main Character Girl_Happy.mp3"});

    // The girl is busy now, so the same point reaches the truck girl behind her.
    harness.tap(overlap);
    EXPECT_EQ(currentAnimation(m->truckGirl), "Cute");
    EXPECT_EQ(m->truckGirl->getOpacity(), 254);
    EXPECT_EQ(harness.effects(),
              (std::vector<std::string>{"Main Character Girl_Happy.mp3", "Girl_Cute.mp3"}));

    // Both busy: the third tap reaches nobody.
    harness.tap(overlap);
    EXPECT_EQ(harness.effects().size(), 2u);
    // A second is enough for the girl's busy mark to be taken off.
    harness.step(1.0);
    EXPECT_EQ(m->girl->getOpacity(), 255);
}

TEST_F(MainscreenTest, TheBackKeyGoesToTheHostOncePerRelease) {
    toMenu();
    harness.key();
    harness.key();
    // Two releases straight after each other give two calls: the key has no rest period, unlike
    // the switches.
    EXPECT_EQ(hostCalls("getInstance"), 2);
    EXPECT_EQ(std::count(harness.logs().begin(), harness.logs().end(), "multi open1"), 2);
    // The menu itself does not leave on the back key; it only passes the key on to the host.
    EXPECT_NE(harness.layer<Mainscreen>(), nullptr);
}

}  // namespace
