// The decoration's category panel: layout and pages, the main-panel tap, tool
// picks and their flights, the part change, the categories counted and the
// praise cool-down.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "decoration_test_fixture.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"

using namespace engine;
using decoration_test::gateOpen;
using decoration_test::shows;

namespace {

// One 60 Hz frame plus a hair. Added to a due time, it lets the frame on which the event falls run
// before the check, despite rounding.
constexpr double kFrame = 1.0 / 60 + 1e-6;
using P3 = Phase3_TruckDecoration;

// Helpers for the tests below. Categories, tools and pages are numbered from 1, so index 0 of the
// sprite tables is not used here.
class DecorationPanelTest : public decoration_test::DecorationTest {
protected:
    // Tools of category c with a scale above 0, in tool order.
    std::vector<int> toolsShown(int c) const {
        // A hidden tool is told by its zero scale, not by its visible flag, so a check of
        // isVisible() would not do here.
        std::vector<int> shown;
        for (int k = 1; k <= P3::kToolsPerCategory; ++k)
            if (deco()->toolSprite[c][k]->getScaleX() > 0.f) shown.push_back(k);
        return shown;
    }
    // Sums over the categories, so a test can also catch tools of another category left on show.
    int toolsShownAnywhere() const {
        int n = 0;
        for (int c = 1; c <= P3::kCategories; ++c) n += static_cast<int>(toolsShown(c).size());
        return n;
    }
    // The effects recorded since a moment whose effects().size() was kept as `first`. It must not
    // exceed the present count, or the iterator range would be invalid.
    std::vector<std::string> effectsAfter(size_t first) const {
        const std::vector<std::string> all = harness.effects();
        return {all.begin() + static_cast<long>(first), all.end()};
    }
    // Waits 1.55 s from the tap: past the page's showing at 0.5 s, the arrow's 1.0 s lock and the
    // sub-panel's busy time, so the next tap or pick is taken.
    void turnPage(bool forward) {
        const double t = tapNode(forward ? deco()->nextPageArrow : deco()->prevPageArrow);
        stepUntil(t, 1.55);
    }
};

// One page as it should look once it has come to rest. `tools` and `places` run in parallel and
// need the same length, since the test reads both with one index.
struct PageCase {
    int category;
    int page;
    std::vector<int> tools;
    std::vector<Vec2> places;  // of the tools shown, in the sub-panel
    // 255 is a lit arrow and 150 a dim one, which ignores taps: the previous arrow is dim on page
    // 1, the next arrow on a category's last page.
    int prevOpacity;
    int nextOpacity;
};
// Found by GoogleTest through argument-dependent lookup, so it has to stay in the same namespace
// as PageCase. It makes a failing case print as its category and page instead of raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << "category " << c.category << " page " << c.page; }

class DecorationPageTest : public DecorationPanelTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DecorationPageTest, EachPageShowsItsToolsAtTheirSlotsAndSetsTheArrows) {
    const PageCase& c = GetParam();
    enterAndSettle();
    // Before a category is opened no tool may show and the sub-panel waits 500 units below its
    // open position.
    EXPECT_EQ(toolsShownAnywhere(), 0);
    EXPECT_FLOAT_EQ(deco()->subPanelLayer->getPositionY(), -500.f);
    openCategory(c.category);
    // A category opens on page 1, so page p takes p - 1 turns: page 3 is reached with two.
    for (int p = 1; p < c.page; ++p) turnPage(true);
    EXPECT_EQ(deco()->currentPage, c.page);
    // Fatal on a mismatch, because the loop below relies on this tool list to choose the sprites
    // and places it compares.
    ASSERT_EQ(toolsShown(c.category), c.tools);
    // The total equals this page's count when no other category has tools showing at the same
    // time.
    EXPECT_EQ(toolsShownAnywhere(), static_cast<int>(c.tools.size()));
    for (size_t i = 0; i < c.tools.size(); ++i) {
        const Sprite* tool = deco()->toolSprite[c.category][c.tools[i]];
        EXPECT_EQ(tool->getPosition(), c.places[i]) << "tool " << c.tools[i];
        EXPECT_FLOAT_EQ(tool->getScaleY(), ScreenScaleY() * BTN_ScaleY);
    }
    EXPECT_EQ(deco()->prevPageArrow->getOpacity(), c.prevOpacity);
    EXPECT_EQ(deco()->nextPageArrow->getOpacity(), c.nextOpacity);
}

// Ten tools per category, split by page size: category 1 holds 3 a page (3+3+3+1, four pages), 2
// and 4 hold 5 (two pages), 3 and 5 hold 4 (4+4+2, three pages). Places belong to the tool as much
// as to the slot: category 5's second slot is at y 91 on page 1 but 87 on page 3, so they are
// written out.
INSTANTIATE_TEST_SUITE_P(
    Pages, DecorationPageTest,
    ::testing::Values(
        PageCase{1, 1, {1, 2, 3}, {{214, 97}, {388, 97}, {567, 97}}, 150, 255},
        PageCase{1, 3, {7, 8, 9}, {{214, 97}, {388, 97}, {567, 97}}, 255, 255},
        PageCase{1, 4, {10}, {{214, 97}}, 255, 150},
        PageCase{2, 1, {1, 2, 3, 4, 5}, {{170, 90}, {284, 105}, {403, 102}, {514, 99}, {618, 99}}, 150, 255},
        PageCase{
            2, 2, {6, 7, 8, 9, 10}, {{167, 105}, {282, 98}, {393, 103}, {506, 106}, {601, 105}}, 255, 150},
        PageCase{3, 2, {5, 6, 7, 8}, {{180, 97}, {318, 97}, {460, 97}, {604, 97}}, 255, 255},
        PageCase{3, 3, {9, 10}, {{180, 97}, {318, 97}}, 255, 150},
        PageCase{4, 2, {6, 7, 8, 9, 10}, {{177, 98}, {283, 98}, {396, 99}, {501, 100}, {608, 98}}, 255, 150},
        PageCase{5, 1, {1, 2, 3, 4}, {{194, 91}, {322, 91}, {461, 91}, {580, 89}}, 150, 255},
        PageCase{5, 3, {9, 10}, {{194, 91}, {322, 87}}, 255, 150}));

// Three times matter after the tap: 0.5 s for the entry sound and prompt, 0.8 s for input, 1.5 s
// for the sub-panel to accept picks.
TEST_F(DecorationPanelTest, AMainPanelTapOpensPageOneHalfASecondLaterAndPromptsOnlyOnce) {
    enterAndSettle();
    const double tap = tapNode(deco()->mainPanelItem[4]);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(deco()->currentCategory, 4);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", tap), 0);
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", tap), 1);
    EXPECT_EQ(effectsPlayed("Choose the tires.mp3", tap), 1);
    stepUntil(tap, 0.8 + kFrame);
    EXPECT_TRUE(gateOpen());
    // The sub-panel is busy until 1.5 s: a tool tap meanwhile is refused.
    tapNode(deco()->toolSprite[4][1]);
    // 0 stands for no tool picked. The gate is already open here, so it is the busy sub-panel that
    // refuses the tap.
    EXPECT_EQ(deco()->selectedItem, 0);
    stepUntil(tap, 1.55);
    EXPECT_FLOAT_EQ(deco()->subPanelLayer->getPositionY(), 0.f);
    // With the sub-panel up the main panel does nothing.
    tapNode(deco()->mainPanelItem[1]);
    EXPECT_EQ(deco()->currentCategory, 4);

    closeSubPanel();
    const double again = tapNode(deco()->mainPanelItem[4]);
    // Well past the 0.5 s at which the first opening spoke, so a count of zero means the prompt
    // was left out and is not merely late.
    stepUntil(again, 1.0);
    EXPECT_EQ(effectsPlayed("Choose the tires.mp3", again), 0);
}

TEST_F(DecorationPanelTest, AToolPickWigglesFliesAndChangesThePartWithABurst) {
    enterAndSettle();
    openCategory(1);
    const double tap = tapNode(deco()->toolSprite[1][2]);
    EXPECT_EQ(deco()->selectedItem, 2);
    // Flying copies are indexed like the truck's parts, by category number, with slot 6 added for
    // the back tyre.
    Sprite* copy = deco()->flyingItemSprite[1];
    EXPECT_TRUE(shows(copy, "P3_Panel1UseTool2.png"));
    // Halfway through the 0.5 s flight: the copy is on its way, the tool is wiggling and the truck
    // has not changed yet.
    stepUntil(tap, 0.25);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_NE(deco()->toolSprite[1][2]->getRotation(), 0.f);
    // A second pick while the copy flies is ignored.
    tapNode(deco()->toolSprite[1][3]);
    EXPECT_EQ(deco()->selectedItem, 2);
    EXPECT_FALSE(deco()->truckPart[1]->isVisible());
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(deco()->truckPart[1]->isVisible());
    EXPECT_TRUE(shows(deco()->truckPart[1], "P3_Panel1UseTool2.png"));
    // categoryDone is a flag per category, while categoriesDone counts the categories done. The
    // part's landing updates both, before the burst sounds 0.3 s later.
    EXPECT_EQ(deco()->categoryDone[1], 1);
    EXPECT_EQ(deco()->categoriesDone, 1);
    EXPECT_EQ(effectsPlayed("particle 1.mp3", tap), 0);
    stepUntil(tap, 0.8 + kFrame);
    EXPECT_EQ(effectsPlayed("particle 1.mp3", tap), 1);

    // The same category again changes the part but counts nothing more.
    pick(3);
    EXPECT_TRUE(shows(deco()->truckPart[1], "P3_Panel1UseTool3.png"));
    EXPECT_EQ(deco()->categoriesDone, 1);
}

// Category 4 drives two parts, 4 for the front tyre and 6 for the back. The back picture's name
// repeats the tool number, so tool 3 gives "33".
TEST_F(DecorationPanelTest, ATyrePickChangesBothTyresWithTwoBurstsAndCountsOnce) {
    enterAndSettle();
    openCategory(4);
    const double tap = tapNode(deco()->toolSprite[4][3]);
    EXPECT_TRUE(shows(deco()->flyingItemSprite[6], "P3_Panel4UseTool33.png"));
    stepUntil(tap, 1.0);
    EXPECT_TRUE(shows(deco()->truckPart[4], "P3_Panel4UseTool3.png"));
    EXPECT_TRUE(shows(deco()->truckPart[6], "P3_Panel4UseTool33.png"));
    EXPECT_EQ(effectsPlayed("particle 1.mp3", tap), 2);  // one front, one back
    EXPECT_EQ(deco()->categoriesDone, 1);
    // Tyre 10's back picture carries the number twice too.
    turnPage(true);
    pick(10);
    EXPECT_TRUE(shows(deco()->truckPart[6], "P3_Panel4UseTool1010.png"));
}

TEST_F(DecorationPanelTest, ClosingDuringAFlightStillPutsThePickedPartOn) {
    enterAndSettle();
    openCategory(5);
    tapNode(deco()->toolSprite[5][4]);
    // Closes 0.1 s into a 0.5 s flight. The close sets selectedItem to 0 at once, so the landing
    // must not read the picked tool from there: the part still has to get tool 4.
    harness.step(0.1);
    tapNode(deco()->subPanelCloseButton);
    EXPECT_EQ(deco()->selectedItem, 0);
    stepUntil(harness.now(), 0.6);
    EXPECT_TRUE(deco()->truckPart[5]->isVisible());
    EXPECT_TRUE(shows(deco()->truckPart[5], "P3_Panel5UseTool4.png"));
    EXPECT_EQ(deco()->categoriesDone, 1);
}

TEST_F(DecorationPanelTest, TheCloseDropsThePickDisarmsAndLocksInputForPointEightSeconds) {
    enterAndSettle();
    openCategory(3);
    // Leaves page 1 first, so that the later check of currentPage shows the close really resetting
    // it. Tool 6 is on page 2.
    turnPage(true);
    pick(6);
    tapNode(deco()->paintBrush);
    ASSERT_EQ(deco()->paintState, P3::kPaintArmed);
    const double close = tapNode(deco()->subPanelCloseButton);
    EXPECT_EQ(deco()->selectedItem, 0);
    EXPECT_EQ(deco()->paintState, 0);
    EXPECT_EQ(deco()->currentPage, 1);
    EXPECT_EQ(effectsPlayed("Panel Exit.mp3", close), 1);
    EXPECT_FALSE(gateOpen());
    // Checked at 0.75 s and just after 0.8 s, which pins the moment input reopens from both sides.
    stepUntil(close, 0.75);
    EXPECT_FALSE(gateOpen());
    stepUntil(close, 0.8 + kFrame);
    EXPECT_TRUE(gateOpen());
    stepUntil(close, 1.05);
    EXPECT_FLOAT_EQ(deco()->subPanelLayer->getPositionY(), -500.f);
    // With nothing picked the brush does nothing.
    tapNode(deco()->paintBrush);
    EXPECT_EQ(deco()->paintState, 0);
}

TEST_F(DecorationPanelTest, ArrowsReactOnlyLitAndIdleAndTwoQuickTapsShowOnePage) {
    enterAndSettle();
    openCategory(1);
    // Page 1: the previous-page arrow is dim and ignores taps.
    tapNode(deco()->prevPageArrow);
    EXPECT_EQ(deco()->currentPage, 1);
    // On page 2 of four both arrows are lit, so from here a refused tap comes from the lock and
    // not from a dim arrow.
    turnPage(true);

    const double first = tapNode(deco()->nextPageArrow);
    EXPECT_EQ(deco()->currentPage, 3);
    // The same arrow again within its 1.0 s lock is ignored; the other one
    // reacts, and the pending ShowSubPanel keeps its time.
    tapNode(deco()->nextPageArrow);
    EXPECT_EQ(deco()->currentPage, 3);
    tapNode(deco()->prevPageArrow);
    EXPECT_EQ(deco()->currentPage, 2);
    stepUntil(first, 0.5 + kFrame);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", first), 1);
    // Long enough for a second ShowSubPanel, timed from the later tap, to have sounded. The count
    // staying at 1 shows that the two taps shared one.
    stepUntil(first, 1.6);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", first), 1);
    // The panel shows the page current when it comes up: page 2 holds tools 4 to 6, whereas page
    // 3, current after the first tap, would have shown 7 to 9.
    EXPECT_EQ(toolsShown(1), (std::vector<int>{4, 5, 6}));
}

TEST_F(DecorationPanelTest, WithTheSubPanelDownItsArrowAndClosePlacesDoNothing) {
    enterAndSettle();
    // Where the next-page arrow and the close button stand when the panel is up.
    for (const Vec2 place : {Vec2{715, 99}, Vec2{668, 201}}) {
        SCOPED_TRACE(place.x);
        const double tap = tapAt(place);
        EXPECT_TRUE(gateOpen());
        // Waits beyond the 0.5 s delay of the entry sound, so a tap wrongly taken would be heard
        // and seen by now.
        stepUntil(tap, 1.6);
        EXPECT_FLOAT_EQ(deco()->subPanelLayer->getPositionY(), -500.f);
        EXPECT_EQ(deco()->currentPage, 1);
        EXPECT_EQ(effectsPlayed("Other button.mp3", tap), 0);
        EXPECT_EQ(effectsPlayed("Panel Entry.mp3", tap), 0);
        EXPECT_EQ(effectsPlayed("Panel Exit.mp3", tap), 0);
    }
    // After a category was opened and closed, the same.
    decorate(2, 1);
    const double tap = tapAt({715, 99});
    stepUntil(tap, 1.6);
    EXPECT_FLOAT_EQ(deco()->subPanelLayer->getPositionY(), -500.f);
    EXPECT_EQ(deco()->currentPage, 1);
    EXPECT_EQ(effectsPlayed("Panel Entry.mp3", tap), 0);
}

TEST_F(DecorationPanelTest, TheFifthCategoryCompletesThePhase) {
    enterAndSettle();
    decorate(1, 1);
    decorate(2, 2);
    decorate(4, 4);
    openCategory(3);
    pick(1);
    // For the body a pick alone does not count. The colour has to be painted on, so category 3
    // needs a stroke where the others need a landing.
    strokeFromBrush(zigzagOverBody());
    // With exactly four done, the next landing is the one that completes the phase, and the next
    // button must still be hidden.
    ASSERT_EQ(deco()->categoriesDone, 4);
    EXPECT_FALSE(deco()->nextButton->isVisible());
    closeSubPanel();
    openCategory(5);
    const double tap = tapNode(deco()->toolSprite[5][2]);
    stepUntil(tap, 0.5 + kFrame);
    EXPECT_EQ(deco()->categoriesDone, 5);
    EXPECT_TRUE(deco()->nextButton->isVisible());
    EXPECT_TRUE(harness.logged("level complete"));
    EXPECT_EQ(effectsPlayed("Wow truck look so beautiful.mp3", tap), 1);
    stepUntil(tap, 1.1);
    EXPECT_EQ(deco()->checkListLayer->getScaleX(), ScreenScaleX());
    EXPECT_FLOAT_EQ(deco()->checkListLayer->getScaleY(), ScreenScaleY() * BTN_ScaleY);
    EXPECT_EQ(effectsPlayed("particle.mp3", tap), 1);
    // DocheckList at 0.5 s ticks each done icon at its number x 0.2 s.
    stepUntil(tap, 2.2);
    EXPECT_EQ(effectsPlayed("right tick.mp3", tap), 5);
    for (int c = 1; c <= P3::kCategories; ++c)
        EXPECT_EQ(deco()->checkIcon[c]->getColor(), Color3B(255, 255, 255));
}

TEST_F(DecorationPanelTest, DocheckListTicksByCategoryNumber) {
    enterAndSettle();
    // Categories 2 and 4 leave gaps on purpose. Ticks timed by rank among the done ones would come
    // at 0.7 s and 0.9 s, and the check at 0.85 s would already find one.
    decorate(2, 1);
    decorate(4, 1);
    const double open = tapNode(deco()->checklistButton);
    // Ticks at 0.5 + 0.4 for category 2 and 0.5 + 0.8 for category 4.
    stepUntil(open, 0.85);
    EXPECT_EQ(effectsPlayed("right tick.mp3", open), 0);
    stepUntil(open, 0.9 + kFrame);
    EXPECT_EQ(effectsPlayed("right tick.mp3", open), 1);
    EXPECT_EQ(deco()->checkIcon[2]->getColor(), Color3B(255, 255, 255));
    // Grey 100 marks an icon not ticked, white a ticked one. Category 4 is done but its turn has
    // not come.
    EXPECT_EQ(deco()->checkIcon[4]->getColor(), Color3B(100, 100, 100));
    stepUntil(open, 1.3 + kFrame);
    EXPECT_EQ(deco()->checkIcon[4]->getColor(), Color3B(255, 255, 255));
    for (int c : {1, 3, 5}) EXPECT_EQ(deco()->checkIcon[c]->getColor(), Color3B(100, 100, 100));
    EXPECT_EQ(effectsPlayed("right tick.mp3", open), 2);
}

// A raw 32-bit random value and the length of the praise cool-down that the scene should derive
// from it.
struct CooldownCase {
    uint32_t draw;
    double seconds;
};
void PrintTo(const CooldownCase& c, std::ostream* os) { *os << "draw " << c.draw; }

class DecorationCooldownTest : public DecorationPanelTest,
                               public ::testing::WithParamInterface<CooldownCase> {};

// Counts the praise clips in a list of effects, whichever was drawn. The clip names differ, so one
// effect adds at most 1.
int praiseClips(const std::vector<std::string>& effects) {
    static const std::vector<std::string> kPraise = {"Ohh Wow.mp3",          "Amazing.mp3", "Fantastic.mp3",
                                                     "Looks Awesome.mp3",    "Lovely.mp3",  "marvellous.mp3",
                                                     "That's Beautiful.mp3", "Too Good.mp3"};
    int n = 0;
    for (const auto& e : effects)
        for (const auto& p : kPraise) n += e == p;
    return n;
}

TEST_P(DecorationCooldownTest, PartChangesWithinTheCooldownGiveOnePraise) {
    enterAndSettle();
    openCategory(2);
    // The first draw sets the cool-down, the second picks the clip (index 5).
    setRandomSequence({GetParam().draw, 5});
    const double tap = tapNode(deco()->toolSprite[2][1]);
    stepUntil(tap, 0.5 + kFrame);
    // The cool-down is measured from the landing, when the part changes, and not from the tap half
    // a second earlier.
    const double landed = harness.now();
    stepUntil(landed, 0.5 + kFrame);
    // Index 5 counts from zero in the praise list: the sixth clip.
    EXPECT_EQ(harness.effects().back(), "marvellous.mp3");
    // Replaces the used-up draws, so the later picks also run on known values.
    setRandomSequence({0, 0});
    // Just before the cool-down ends another change gives no praise; just
    // after it, one.
    stepUntil(landed, GetParam().seconds - 0.6);
    const size_t before = harness.effects().size();
    pick(2);
    stepUntil(harness.now(), 0.6);
    EXPECT_EQ(praiseClips(effectsAfter(before)), 0);
    stepUntil(landed, GetParam().seconds + 0.1);
    // Counted afresh, so only clips started by the third pick are looked at.
    const size_t after = harness.effects().size();
    pick(3);
    stepUntil(harness.now(), 0.6);
    EXPECT_EQ(praiseClips(effectsAfter(after)), 1);
}

// The smallest and largest possible draws give the two ends of the cool-down's range, 5 and 7
// seconds.
INSTANTIATE_TEST_SUITE_P(Draws, DecorationCooldownTest,
                         ::testing::Values(CooldownCase{0u, 5.0}, CooldownCase{0xFFFFFFFFu, 7.0}));

}  // namespace
