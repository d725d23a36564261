/*
 * Steps the game's final scene, Phase_8, frame by frame and checks its timers, the girl's idles,
 * outfit and hand, the truck, dragging, sharing and the ways out to the level map. A test first
 * sets the globals that hold the player's choices, then calls enter(), which builds the scene,
 * swaps it in and returns the moment its timers count from. stepUntil() then moves to times
 * relative to that moment. Results are read from the live layer through fin, and from the sounds,
 * host calls, scene starts and log lines the harness has recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/TextureCache.h"
#include "engine/platform/Random.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/TrackEntry.h"
#include "kit/ParticleSetup.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SkeletonSprite.h"
#include "kit/TransitionRoundFade.h"
#include "menus_test_fixture.h"
#include "no_level_map.h"
#include "phases/choose/Phase_8.h"
#include "png_header.h"

using namespace engine;
using engine::spine::SkeletonAnimation;
using menus_test::centreOnScreen;
using menus_test::gateOpen;

namespace {

// Slack for comparing event times, which are sums of doubles and may miss the exact value by a
// rounding error.
constexpr double kEps = 1e-4;
// One frame. Timers are often checked one frame before they are due and again when due, so firing
// early and firing late both fail.
constexpr double kFrame = 1.0 / 60;

// The outfit slots the scene knows, every item of every category.
std::vector<std::string> outfitSlots() {
    std::vector<std::string> all;
    // Five prefixes times ten numbers give 50 names. The empty prefix yields the apron slots,
    // which are bare numbers such as "2". The 0 in "phase1_subpanelitem2_0" belongs to the prefix
    // and is no padding, so item 10 becomes "phase1_subpanelitem2_010".
    for (int n = 1; n <= 10; ++n)
        for (const char* prefix : {"T_shart_", "phase1_subpanelitem2_0", "", "cap_", "shoes_"})
            all.push_back(prefix + std::to_string(n));
    return all;
}

// A slot the skeleton lacks gives -1, which matches neither shown (1) nor hidden (0), so a
// misspelt name fails instead of passing as hidden.
float slotAlpha(const SkeletonAnimation* who, const std::string& name) {
    const spine::Slot* slot = who->findSlot(name);
    return slot ? slot->color.a : -1.f;
}

// Follows the chain from the entry now playing through those queued behind it, so the result is in
// playing order. An idle track gives an empty list. The idles checked here run on track 1, hence
// the default.
std::vector<std::string> trackNames(const SkeletonAnimation* who, int track = 1) {
    std::vector<std::string> names;
    for (const spine::TrackEntry* e = who->getCurrent(track); e; e = e->getNext())
        names.push_back(e->getAnimation()->getName());
    return names;
}

class FinalSceneTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        // Each test is a fresh run: the first build of the girl fixes her data.
        SkeletonDataCache::clearForNewRun();
        MenusTest::SetUp();
        toMenu();
    }
    void TearDown() override {
        MenusTest::TearDown();
        // The idle tests feed the generator a fixed sequence; reseeding here keeps their draws
        // from leaking into the next test.
        setRandomSeed(1);
    }

    // Builds the final scene and brings it in as the sorting phase does;
    // returns the time its transition started (its timers count from then).
    double enter() {
        // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        Scene* scene = Phase_8::createScene();
        EXPECT_NE(scene, nullptr);
        // The cast is unchecked, so the Phase_8 layer has to stay the scene's first child. A
        // second enter() in the same test points fin at the new layer.
        fin = static_cast<Phase_8*>(scene->getChildren().front());
        // On a second visit startOf() still reports the first one until the new scene starts. If
        // the first started at 5.0 and the second is asked for at 5.1, 5.0 < 5.1 keeps the loop
        // stepping until the new start is recorded.
        const double asked = harness.now();
        Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, scene));
        while (startOf("Phase_8") < asked) harness.frame();
        return startOf("Phase_8");
    }
    // The same, and waits until the back key is armed.
    double enterAndSettle() {
        const double start = enter();
        // The back key is armed at 3 s; the extra frame makes sure that timer has fired. By then
        // input is open and the burst of the second second has begun too.
        stepUntil(start, 3.0 + kFrame);
        return start;
    }

    // A picture of that size and colour in the truck's file, as the
    // decoration phase leaves it.
    void writeDecoratedTruck(int width, int height, float red) {
        // Fills the whole picture with one colour. The tests tell one picture from another by its
        // size, so pictures that must differ need different sizes. A failed ASSERT here leaves
        // only this helper, not the calling test.
        RenderTexture* picture = RenderTexture::create(width, height);
        picture->clear(red, 0.f, 0.f, 1.f);
        ASSERT_TRUE(picture->saveToFile("Image_Save_C.png", true));
    }

    void drag(Vec2 from, Vec2 to) { harness.drag({from, to}, 0.2); }

    // Full path of a file in the game's writable folder, used to plant a broken file or a folder
    // there and to read back what the scene saved.
    std::string writable(const std::string& name) const {
        return (std::filesystem::path(harness.writablePath()) / name).string();
    }

    // Layer of the latest enter(), null before the first. Its scene owns it; the fixture only
    // looks at it.
    Phase_8* fin = nullptr;
};

}  // namespace

TEST_F(FinalSceneTest, InputOpensAfterOneSecondAndTheBurstSoundsAfterTwo) {
    const double start = enter();
    // Has to be read before anything else calls the host, since only the last host event is looked
    // at.
    const TraceEvent screen = harness.eventsOf("host").back();
    EXPECT_EQ(screen.get("method").asString(), "sendScreen");
    EXPECT_EQ(screen.get("arg").asString(), "KOVRA_Phase8");
    stepUntil(start, 1.0 - kFrame);
    EXPECT_FALSE(gateOpen());
    stepUntil(start, 1.0);
    EXPECT_TRUE(gateOpen());
    stepUntil(start, 2.0 - kFrame);
    EXPECT_EQ(effectsPlayed("particle.mp3", start), 0);
    stepUntil(start, 2.0);
    EXPECT_EQ(effectsPlayed("particle.mp3", start), 1);
    // The burst is reachable through a global, which must point at a node hanging on this very
    // layer.
    EXPECT_NE(par_phase8, nullptr);
    EXPECT_EQ(par_phase8->getParent(), fin);
}

// One random draw and what it must lead to. No row may expect a lone "Idle", because the test
// waits for the track to differ from exactly that.
struct IdleCase {
    uint32_t draw;
    std::vector<std::string> track;  // track 1 right after the pick
    int happyVoices;
};
void PrintTo(const IdleCase& c, std::ostream* os) { *os << "draw " << c.draw; }

class FinalIdleTest : public FinalSceneTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(FinalIdleTest, TheGirlStartsIdleInTheNextFrameThenPicksAnIdleEverySecond) {
    // Only the low three bits choose the row.
    setRandomSequence({GetParam().draw});
    enter();
    // Nothing plays yet in the frame that starts the scene; the first idle comes one frame later.
    EXPECT_TRUE(trackNames(fin->girl).empty());
    harness.frame();
    // The one-second wait for the pick is measured from this frame, not from the scene's start.
    const double called = harness.now();
    EXPECT_EQ(trackNames(fin->girl), (std::vector<std::string>{"Idle"}));
    // "Idle" has ended long before the pick and holds its last pose.
    while (trackNames(fin->girl) == std::vector<std::string>{"Idle"} && harness.now() < called + 1.5)
        harness.frame();
    // Half a frame either way leaves room for a single frame, so a pick one frame off fails. If no
    // pick comes, the loop gives up after 1.5 s and this fails as well.
    EXPECT_NEAR(harness.now(), called + 1.0, kFrame / 2);
    EXPECT_EQ(trackNames(fin->girl), GetParam().track);
    EXPECT_EQ(effectsPlayed("Girl_Happy.mp3"), GetParam().happyVoices);
}

// The draws cover all eight rows: 12 is 1100 in binary, whose low three bits make 4, and
// 0xFFFFFFFF ends in 111, which makes 7. Only row 4 plays the happy voice.
INSTANTIATE_TEST_SUITE_P(
    IdleRows, FinalIdleTest,
    ::testing::Values(IdleCase{0, {"Idle", "Left", "Idle"}, 0}, IdleCase{1, {"Idle", "Idle", "Idle_EB"}, 0},
                      IdleCase{2, {"Idle", "Right", "Idle"}, 0}, IdleCase{3, {"Idle", "Down", "Idle_EB"}, 0},
                      IdleCase{12, {"Happy"}, 1}, IdleCase{5, {"Happy_EB"}, 0}, IdleCase{6, {"laugh"}, 0},
                      IdleCase{0xFFFFFFFF, {"Idle", "Idle_EB", "Idle"}, 0}));

// The item number chosen in each category, and the slots that must then be visible. Slots of
// outfitSlots() not named in shown must be hidden.
struct OutfitCase {
    const char* what;
    int tshirt, pants, apron, cap, shoes;
    std::set<std::string> shown;
};
void PrintTo(const OutfitCase& c, std::ostream* os) { *os << c.what; }

class FinalOutfitTest : public FinalSceneTest, public ::testing::WithParamInterface<OutfitCase> {};

TEST_P(FinalOutfitTest, TheGirlWearsWhatTheDressUpChose) {
    const OutfitCase& c = GetParam();
    // The choices are globals and have to be in place before enter() builds and dresses the girl.
    SelectedTshirt = c.tshirt;
    SelectedPent = c.pants;
    SelectedAppron = c.apron;
    SelectedCap = c.cap;
    SelectedShoe = c.shoes;
    enter();
    // Goes through all 50 slots, so an item shown by mistake fails just like one that is missing.
    for (const std::string& slot : outfitSlots()) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slotAlpha(fin->girl, slot), c.shown.count(slot) ? 1.f : 0.f);
    }
    // This slot is not among the 50 names and stays hidden whatever the outfit.
    EXPECT_EQ(slotAlpha(fin->girl, "03"), 0.f);
    // The log carries the number as chosen, even one beyond the table such as 11.
    EXPECT_TRUE(harness.logged("selected tshirt1 " + std::to_string(c.tshirt)));
    EXPECT_TRUE(harness.logged("selected appron1 " + std::to_string(c.apron)));
}

// Zero means different things by category: T-shirt, pants and shoes fall back to item 1, while
// apron and cap stay off. Numbers outside the table get no such fallback: T-shirt 11 and cap -1
// show nothing, and the other categories are dressed as usual.
INSTANTIATE_TEST_SUITE_P(
    Outfits, FinalOutfitTest,
    ::testing::Values(OutfitCase{"dress-up skipped: item 1 of the three, no apron, no cap",
                                 0,
                                 0,
                                 0,
                                 0,
                                 0,
                                 {"T_shart_1", "phase1_subpanelitem2_01", "shoes_1"}},
                      OutfitCase{"the last item of every category",
                                 10,
                                 10,
                                 10,
                                 10,
                                 10,
                                 {"T_shart_10", "phase1_subpanelitem2_010", "10", "cap_10", "shoes_10"}},
                      OutfitCase{"a mixed outfit",
                                 3,
                                 5,
                                 2,
                                 7,
                                 4,
                                 {"T_shart_3", "phase1_subpanelitem2_05", "2", "cap_7", "shoes_4"}},
                      OutfitCase{"a value beyond the table shows nothing of its category",
                                 11,
                                 2,
                                 0,
                                 -1,
                                 1,
                                 {"phase1_subpanelitem2_02", "shoes_1"}}));

// Item numbers of the three ice cream parts; 1 to 10 have a picture, and 0 or a larger number
// means the part is left out.
struct HandCase {
    const char* what;
    int cone, cream, candy;
};
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.what; }

class FinalHandTest : public FinalSceneTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(FinalHandTest, TheIceCreamsPartsRideOnTheHandUnderTheHandPicture) {
    const HandCase& c = GetParam();
    selectedCone = c.cone;
    selectedCream = c.cream;
    Selectedcandy = c.candy;
    const double start = enter();
    // Lets the idle run for a while, so the hand bone is read from a playing animation and not
    // from the frame of the start.
    stepUntil(start, 0.5);

    const spine::Bone* hand = fin->girl->findBone("Hand");
    ASSERT_NE(hand, nullptr);
    // Each part with its place relative to the hand bone. The patterns end in 0, so item 10 loads
    // "phase6_applyitem1_010.png".
    const struct {
        SkeletonSprite* sprite;
        int item;
        const char* pattern;
        Vec2 offset;
    } parts[] = {{fin->coneSprite, c.cone, "phase6_applyitem1_0", {0, 40}},
                 {fin->flavourSprite, c.cream, "phase6_applyitem2_0", {-10, 90}},
                 {fin->toppingSprite, c.candy, "phase6_applyitem3_0", {-10, 90}}};
    std::vector<Node*> expectedOrder;
    for (const auto& part : parts) {
        SCOPED_TRACE(part.pattern);
        // A part out of range has no sprite, and the others are still built: cone 2, flavour 11,
        // candy 5 gives cone and topping with no flavour between them. The same holds for a
        // flavour without a cone.
        if (part.item < 1 || part.item > 10) {
            EXPECT_EQ(part.sprite, nullptr);
            continue;
        }
        ASSERT_NE(part.sprite, nullptr);
        expectedOrder.push_back(part.sprite);
        // Comparing pointers is enough, because the cache returns the texture already loaded under
        // that name.
        EXPECT_EQ(part.sprite->getTexture(),
                  TextureCache::getInstance()->addImage(part.pattern + std::to_string(part.item) + ".png"));
        // Measured against the bone's present position and not fixed numbers, so the check holds
        // for whatever pose the idle has reached.
        EXPECT_FLOAT_EQ(part.sprite->getPositionX(), hand->getWorldX() + part.offset.x);
        EXPECT_FLOAT_EQ(part.sprite->getPositionY(), hand->getWorldY() + part.offset.y);
        EXPECT_FLOAT_EQ(part.sprite->getScaleX(), 0.2f);
        EXPECT_FLOAT_EQ(part.sprite->getScaleY(), 0.2f);
        EXPECT_FLOAT_EQ(part.sprite->getRotation(), -10.f);
    }
    ASSERT_NE(fin->handSprite, nullptr);
    // The hand comes last, so it is drawn over cone, flavour and topping, and the ice cream looks
    // held.
    expectedOrder.push_back(fin->handSprite);
    EXPECT_FLOAT_EQ(fin->handSprite->getPositionX(), hand->getWorldX());
    EXPECT_FLOAT_EQ(fin->handSprite->getPositionY(), hand->getWorldY() + 20.f);
    EXPECT_FLOAT_EQ(fin->handSprite->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(fin->handSprite->getScaleX(), hand->getWorldScaleY());
    // The skeleton's own hand is hidden, since the separate hand sprite stands in for it above the
    // ice cream.
    EXPECT_EQ(slotAlpha(fin->girl, "Hand"), 0.f);

    std::vector<Node*> children;
    // Other kinds of children are left out; only the order among the skeleton sprites counts.
    for (Node* child : fin->girl->getChildren())
        if (dynamic_cast<SkeletonSprite*>(child)) children.push_back(child);
    EXPECT_EQ(children, expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(IceCreams, FinalHandTest,
                         ::testing::Values(HandCase{"nothing built: the hand alone", 0, 0, 0},
                                           HandCase{"a flavour without a cone", 0, 3, 0},
                                           HandCase{"the whole ice cream, items 10", 10, 10, 10},
                                           HandCase{"a value beyond the table is skipped", 2, 11, 5}));

TEST_F(FinalSceneTest, TheDefaultTruckShowsUntilTheTruckIsDecorated) {
    // The picture exists but truckDecorate is not set, which shows that the flag decides and not
    // the presence of the file.
    writeDecoratedTruck(768, 1024, 1.f);
    enter();
    EXPECT_EQ(fin->truck->getTexture(), TextureCache::getInstance()->addImage("Phase8_defaultCar.png"));
    // The centre of the 768 by 1024 window.
    EXPECT_FLOAT_EQ(fin->truck->getPositionX(), 384.f);
    EXPECT_FLOAT_EQ(fin->truck->getPositionY(), 512.f);
}

// Both visits read the same file name. A texture kept from the first visit would still be 768
// wide, so the 500 by 400 size proves that the file was read again.
TEST_F(FinalSceneTest, EachVisitShowsTheLatestDecoratedTruck) {
    truckDecorate = true;
    writeDecoratedTruck(768, 1024, 1.f);
    enter();
    EXPECT_FLOAT_EQ(fin->truck->getContentSize().width, 768.f);
    Phase_8* first = fin;
    // Decorated again in the same run, a smaller picture this time.
    writeDecoratedTruck(500, 400, 0.5f);
    enter();
    EXPECT_NE(fin, first);
    EXPECT_FLOAT_EQ(fin->truck->getContentSize().width, 500.f);
    EXPECT_FLOAT_EQ(fin->truck->getContentSize().height, 400.f);
}

TEST_F(FinalSceneTest, AnUnreadableTruckPictureLeavesAnEmptyTruckAndTheSceneBuilds) {
    truckDecorate = true;
    std::ofstream(writable("Image_Save_C.png")) << "not a picture";
    const double start = enter();
    // The truck node still exists, only without a texture, so code that moves or asks the truck
    // keeps working.
    EXPECT_EQ(fin->truck->getTexture(), nullptr);
    EXPECT_TRUE(harness.logged("\"Image_Save_C.png\" could not be read"));
    EXPECT_NE(fin->girl, nullptr);
    stepUntil(start, 1.0);
    EXPECT_TRUE(gateOpen());
    // A touch where the truck would be drags nothing.
    const Vec2 before = fin->truck->getPosition();
    drag({600, 600}, {650, 650});
    EXPECT_EQ(fin->truck->getPosition(), before);
    harness.clearRecords();  // the unreadable file is this test's own
}

TEST_F(FinalSceneTest, DraggingTurnsTheGirlOrTheTruckTheWayItWent) {
    enterAndSettle();
    // Where she stands in front of the truck, the girl is taken.
    const Rect girlBox = fin->girl->getBoundingBox();
    const Rect truckBox = fin->truck->getBoundingBox();
    ASSERT_TRUE(girlBox.intersectsRect(truckBox));
    // A point in the overlap: halfway between the larger left edge and the girl's right edge, and
    // halfway between the truck's bottom and the girl's top. With the girl from 100 to 300 and the
    // truck from 200 to 700, x is (200 + 300) / 2 = 250. The assertion below catches a layout
    // where this no longer lands in both boxes.
    const Vec2 both((std::max(girlBox.getMinX(), truckBox.getMinX()) + girlBox.getMaxX()) / 2,
                    (truckBox.getMinY() + girlBox.getMaxY()) / 2);
    ASSERT_TRUE(girlBox.containsPoint(both) && truckBox.containsPoint(both));
    const Vec2 truckAt = fin->truck->getPosition();

    drag(both, {both.x + 200, both.y});
    // The dragged figure is centred on the finger instead of keeping its offset from it, so its
    // position equals the end of the drag.
    EXPECT_EQ(fin->girl->getPosition(), Vec2(both.x + 200, both.y));
    EXPECT_FLOAT_EQ(fin->girl->getScaleX(), -1.f);
    EXPECT_FLOAT_EQ(fin->girl->getScaleY(), 0.8f);
    EXPECT_EQ(fin->truck->getPosition(), truckAt);
    // Zero means nothing is held; the release has to bring it back.
    EXPECT_EQ(fin->dragTarget, 0);

    // Back to the left unmirrors her; so does a tap without a move.
    const Vec2 onHer = centreOnScreen(fin->girl);
    drag(onHer, {onHer.x - 100, onHer.y});
    EXPECT_FLOAT_EQ(fin->girl->getScaleX(), 1.f);
    // Mirrors her once more, so that the tap below has something to undo.
    drag(centreOnScreen(fin->girl), {centreOnScreen(fin->girl).x + 50, centreOnScreen(fin->girl).y});
    ASSERT_FLOAT_EQ(fin->girl->getScaleX(), -1.f);
    harness.tap(centreOnScreen(fin->girl));
    EXPECT_FLOAT_EQ(fin->girl->getScaleX(), 1.f);

    // The truck, taken away from the girl, flips the same way.
    const Vec2 onTruck(truckBox.getMaxX() - 20, truckBox.getMaxY() - 20);
    ASSERT_FALSE(fin->girl->getBoundingBox().containsPoint(onTruck));
    // Only the sideways part of the way decides the turn: 30 to the right flips the truck although
    // it went 300 down.
    drag(onTruck, {onTruck.x + 30, onTruck.y - 300});
    EXPECT_EQ(fin->truck->getPosition(), Vec2(onTruck.x + 30, onTruck.y - 300));
    EXPECT_TRUE(fin->truck->isFlippedX());
    // The truck is now centred where the last drag ended, so its position is a point on it to
    // grab.
    drag(fin->truck->getPosition(), {fin->truck->getPosition().x - 10, 0});
    EXPECT_FALSE(fin->truck->isFlippedX());
    EXPECT_FLOAT_EQ(fin->truck->getPositionY(), 0.f);  // no bounds
    EXPECT_TRUE(harness.logged("Vec2(POSX*"));
}

TEST_F(FinalSceneTest, ATouchThatBeginsOnNothingMovesAndTurnsNothing) {
    enterAndSettle();
    const Vec2 girlAt = fin->girl->getPosition(), truckAt = fin->truck->getPosition();
    // Near the lower right corner. The assertions make the test stop here, not mislead, if either
    // figure should ever reach this point.
    const Vec2 empty(740, 40);
    ASSERT_FALSE(fin->girl->getBoundingBox().containsPoint(empty));
    ASSERT_FALSE(fin->truck->getBoundingBox().containsPoint(empty));
    // What a touch drags is settled where it begins, so nothing is picked up on the way.
    drag(empty, {300, 400});
    EXPECT_EQ(fin->girl->getPosition(), girlAt);
    EXPECT_EQ(fin->truck->getPosition(), truckAt);
    EXPECT_FLOAT_EQ(fin->girl->getScaleX(), 1.f);
    EXPECT_FALSE(fin->truck->isFlippedX());
}

TEST_F(FinalSceneTest, TheDecoratedTruckAnswersAnyTouchOffTheGirlAndTheShareStillWorksUnderIt) {
    truckDecorate = true;
    // A picture as large as the window makes the truck's box cover the whole screen, including the
    // share button.
    writeDecoratedTruck(768, 1024, 1.f);
    enterAndSettle();
    // A finger that taps share and moves on drags the window-size picture.
    const Vec2 share = centreOnScreen(fin->shareButton);
    harness.touchDown(share);
    // The share happens on touch down, before the finger moves or lifts, and the same touch still
    // takes hold of the truck.
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 1);
    harness.touchMove({400, 300});
    EXPECT_EQ(fin->truck->getPosition(), Vec2(400, 300));
    harness.touchUp({400, 300});
    // The finger went right, from the button near the left edge to x = 400, so the truck ends up
    // flipped.
    EXPECT_TRUE(fin->truck->isFlippedX());
}

TEST_F(FinalSceneTest, ShareSavesTheSceneAsAnRgbPictureAndLocksItselfForOneAndAHalfSeconds) {
    enterAndSettle();
    const double tap = tapAt(centreOnScreen(fin->shareButton));
    std::vector<std::string> steps;
    for (const auto& e : harness.events()) {
        // Skips what was recorded before the tap; the slack keeps events stamped with the tap's
        // own time.
        if (e.t < tap - kEps) continue;
        if (e.ev == "effect") steps.push_back(e.get("file").asString());
        if (e.ev == "file") steps.push_back("file " + e.get("name").asString());
        if (e.ev == "host") steps.push_back(e.get("method").asString() + " " + e.get("arg").asString());
    }
    // The order matters: the file has to be written before the host is asked to share it.
    EXPECT_EQ(steps, (std::vector<std::string>{"Other button.mp3", "file Image_Save.png",
                                               "SaveImageAndroidJNI Image_Save.png"}));
    const PngHeader png = readPngHeader(writable("Image_Save.png"));
    EXPECT_EQ(png.width, 768u);
    EXPECT_EQ(png.height, 1024u);
    EXPECT_EQ(png.colourType, 2u);  // RGB, no alpha
    EXPECT_TRUE(fin->menuButton->isVisible());
    EXPECT_TRUE(fin->shareButton->isVisible());
    // The lock belongs to the share button alone; the rest of the scene keeps taking input.
    EXPECT_TRUE(gateOpen());

    // Still within the 1.5 s lock, so this tap gives neither a sound nor a second share.
    stepUntil(tap, 1.4);
    tapAt(centreOnScreen(fin->shareButton));
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 1);
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 1);
    // Two frames past the lock, which leaves room for the timer counting the frame of the tap or
    // not.
    stepUntil(tap, 1.5 + 2 * kFrame);
    tapAt(centreOnScreen(fin->shareButton));
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 2);
}

TEST_F(FinalSceneTest, AShareWhoseSaveFailsKeepsTheShareSheetClosedAndTheButtonsShown) {
    enterAndSettle();
    // A folder in the file's place makes the write fail, even for root.
    std::filesystem::create_directories(writable("Image_Save.png"));
    tapAt(centreOnScreen(fin->shareButton));
    EXPECT_TRUE(harness.logged("\"Image_Save.png\" could not be written"));
    // The host is called only after a successful save, so it is never handed a missing picture.
    EXPECT_EQ(hostCalls("SaveImageAndroidJNI"), 0);
    EXPECT_TRUE(fin->menuButton->isVisible());
    EXPECT_TRUE(fin->shareButton->isVisible());
    EXPECT_TRUE(gateOpen());
}

TEST_F(FinalSceneTest, TheMenuButtonBumpsAndTheLevelMapFollowsHalfASecondLater) {
    const double start = enterAndSettle();
    (void)start;
    EXPECT_FLOAT_EQ(fin->menuButton->getPositionX(), 701.f);
    EXPECT_FLOAT_EQ(fin->shareButton->getPositionX(), 75.f);
    EXPECT_FLOAT_EQ(fin->menuButton->getScaleX(), 1.2f);
    const double tap = tapAt(centreOnScreen(fin->menuButton));
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 1);
    float highest = 0.f;
    // Samples the scale each frame to catch the peak of the bump, which is a tenth above normal:
    // 1.2 * 1.1 = 1.32. Ending at 0.45 s keeps the loop before the change of scene.
    while (harness.now() < tap + 0.45) {
        highest = std::max(highest, fin->menuButton->getScaleX());
        harness.frame();
    }
    EXPECT_FLOAT_EQ(highest, 1.32f);
    EXPECT_FLOAT_EQ(fin->menuButton->getScaleX(), 1.2f);
    // startOf() gives the latest start, or -1 if there was none, so an earlier time than the tap
    // means the map has not begun since.
    EXPECT_LT(startOf("Levelscreen"), tap);
    // The timer counts the frame that delivered the tap.
    stepUntil(tap, 0.5);
    EXPECT_NEAR(startOf("Levelscreen"), tap + 0.5, kFrame + kEps);
    // Input stays shut from the tap until the map has taken over, so no second exit can be started
    // meanwhile.
    EXPECT_FALSE(gateOpen());
}

TEST_F(FinalSceneTest, OnlyTheBackKeyLeavesAndNotBeforeThreeSeconds) {
    const double start = enter();
    stepUntil(start, 2.9);
    // key() without an argument presses the back key, here too early to count.
    harness.key();
    stepUntil(start, 3.0 + kFrame);
    // Now the back key is armed, but other keys must still do nothing.
    harness.key(EventKeyboard::KeyCode::KEY_BACKSPACE);
    harness.key(EventKeyboard::KeyCode::KEY_RETURN);
    harness.step(0.1);
    EXPECT_LT(startOf("Levelscreen"), start);
    EXPECT_TRUE(gateOpen());

    const double key = harness.now();
    harness.key();
    // Checked without stepping a frame: the key handler itself closes the input.
    EXPECT_FALSE(gateOpen());
    EXPECT_FALSE(harness.eventsOf("effects_stop_all").empty());
    EXPECT_GE(harness.eventsOf("effects_stop_all").back().t, key - kEps);
    // Unlike the menu button with its half second, the back key brings the map in the very next
    // frame.
    harness.frame();
    EXPECT_GE(startOf("Levelscreen"), key - kEps);
    // Gone with its scene once the round fade is over.
    stepUntil(key, 1.1);
    EXPECT_EQ(par_phase8, nullptr);
}

TEST_F(FinalSceneTest, ExitsWhoseMapCannotBeBuiltKeepTheSceneGoing) {
    enterAndSettle();
    {
        // While this object lives the level map cannot be built; the end of the block makes it
        // available again.
        NoLevelMap noMap;
        const double tap = tapAt(centreOnScreen(fin->menuButton));
        // Waits past the menu button's half second, so its exit has failed before the back key
        // tries its own. That makes the two log lines counted below.
        stepUntil(tap, 0.6);
        harness.key();
        // Exactly -1: no map has started at any time in this test.
        EXPECT_EQ(startOf("Levelscreen"), -1.0);
        EXPECT_EQ(std::count_if(harness.logs().begin(), harness.logs().end(),
                                [](const std::string& line) {
                                    return line.find("Phase_8: the level map could not be built; staying") !=
                                           std::string::npos;
                                }),
                  2);
        // An exit closes the input, so a failed one has to open it again, or the player would be
        // stuck.
        EXPECT_TRUE(gateOpen());
        // The girl's idle picks must go on as well.
        EXPECT_TRUE(fin->isScheduled(&Phase_8::GirlIdleAnimation));
        // Still dragged about.
        const Vec2 onHer = centreOnScreen(fin->girl);
        drag(onHer, {onHer.x + 40, onHer.y});
        EXPECT_FLOAT_EQ(fin->girl->getScaleX(), -1.f);
    }
    // With the map available again the same key works, so a failed exit must not use up the
    // scene's one way out.
    const double key = harness.now();
    harness.key();
    EXPECT_GE(startOf("Levelscreen"), key - kEps);
}

// Whether another scene built the girl before this one, and the data scale she must then have.
struct DataScaleCase {
    const char* what;
    bool dressUpFirst;
    float scale;
};
void PrintTo(const DataScaleCase& c, std::ostream* os) { *os << c.what; }

class FinalDataScaleTest : public FinalSceneTest, public ::testing::WithParamInterface<DataScaleCase> {};

TEST_P(FinalDataScaleTest, WhicheverSceneBuildsTheGirlFirstFixesHerDataScale) {
    if (GetParam().dressUpFirst) {
        // The dress-up's girl, built at its own scale and gone with its scene.
        SkeletonAnimation* earlier =
            SkeletonDataCache::createSkeletonAnimation("Main.json", "Main.atlas", 1.0f);
        // Only the cached data matters from here on; the skeleton itself is not used again.
        ASSERT_TRUE(earlier->isLoaded());
    }
    enter();
    // Reads the bone's setup data, which no animation changes. The final scene alone gives 250 *
    // 0.8 = 200; after the dress-up's girl at 1.0 it stays 250, because the cache keeps the data
    // first built and the later scale has no effect.
    const spine::Bone* hand = fin->girl->findBone("Hand");
    ASSERT_NE(hand, nullptr);
    // The hand bone sits 250 units along the arm in the girl's files.
    EXPECT_FLOAT_EQ(hand->getData().x, 250.f * GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(DataScales, FinalDataScaleTest,
                         ::testing::Values(DataScaleCase{"without the dress-up", false, 0.8f},
                                           DataScaleCase{"after the dress-up", true, 1.0f}));
