/*
 * Drives the dress-up scene's item panel with taps on a stepped clock and checks what is shown,
 * worn, stored in the Selected globals and heard. A test enters the scene, opens a category, turns
 * pages and picks thumbnails; the moment of an action is kept, and later waits and sound counts
 * are measured from it. The fixture class reads thumbnails and outfit slots back as lists of
 * numbers, so one comparison covers both what must show and what must not. Paging runs once per
 * category from a table; the other tests are single scenarios.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dressup_test_fixture.h"
#include "engine/platform/Random.h"
#include "frame/Globals.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"

using namespace engine;
using dressup_test::kEps;
using dressup_test::kFrame;
using menus_test::gateOpen;

namespace {

class DressupPanelTest : public dressup_test::DressupTest {
protected:
    // Items whose thumbnail is at a scale above 0, over every category;
    // category * 100 + item, the none thumbnails as item 0.
    std::vector<int> shownThumbnails() const {
        std::vector<int> shown;
        // Categories and items are walked upwards, so the list comes out ascending. The numbers
        // cannot collide: items stop at 10, so category 2 ends at 210 and the none thumbnail of
        // category 3 is 300.
        for (int c = 1; c <= 5; ++c) {
            // A none thumbnail may be null and is checked first; the item thumbnails are read
            // unchecked and must exist before this is called.
            if (scene()->noneThumbnail[c] && scene()->noneThumbnail[c]->getScaleX() > 0.f)
                shown.push_back(c * 100);
            for (int i = 1; i <= 10; ++i)
                if (scene()->thumbnail[c][i]->getScaleX() > 0.f) shown.push_back(c * 100 + i);
        }
        return shown;
    }
    std::string slotName(int category, int item) const {
        return panelName(Phase1_dressup::kOutfitSlots[category], item);
    }
    // The items of `category` whose outfit slot is shown.
    std::vector<int> worn(int category) const {
        // A list rather than one number, so that two items left on together fail the comparison.
        // The alpha must be exactly 1: a half-faded slot does not count as worn.
        std::vector<int> out;
        for (int i = 1; i <= 10; ++i)
            if (slotAlpha(slotName(category, i)) == 1.f) out.push_back(i);
        return out;
    }
};

TEST_F(DressupPanelTest, TheGirlStartsInTheDefaultOutfitWithTheSubPanelParked) {
    enter();
    EXPECT_EQ(worn(1), std::vector<int>{1});
    EXPECT_EQ(worn(2), std::vector<int>{1});
    EXPECT_EQ(worn(3), std::vector<int>{});
    EXPECT_EQ(worn(4), std::vector<int>{});
    EXPECT_EQ(worn(5), std::vector<int>{1});
    EXPECT_EQ(slotAlpha("03"), 0.f);
    EXPECT_TRUE(shownThumbnails().empty());
    EXPECT_EQ(scene()->subPanelLayer->getPosition(), Vec2(300, 0));
    EXPECT_EQ(scene()->currentCategory, 1);
    EXPECT_EQ(scene()->currentPage, 1);
    EXPECT_EQ(scene()->wigglingCategory, 1);
    EXPECT_FALSE(scene()->nextButton->isVisible());
    // The globals are 0 although item 1 of categories 1, 2 and 5 is drawn: the default outfit is
    // not recorded as a pick.
    for (int* g : {&SelectedTshirt, &SelectedPent, &SelectedAppron, &SelectedCap, &SelectedShoe})
        EXPECT_EQ(*g, 0);
}

// The expected page layout of one category, written out because the page sizes are uneven:
// category 2 holds 4, 3 and 3 items.
struct PagingCase {
    int category;
    std::vector<std::vector<int>> pages;  // items per page, 0 = the none thumbnail
};
// GoogleTest finds this by argument-dependent lookup and prints the category in its messages
// instead of the raw bytes of the struct.
void PrintTo(const PagingCase& c, std::ostream* os) { *os << "category " << c.category; }

class DressupPagingTest : public DressupPanelTest, public ::testing::WithParamInterface<PagingCase> {};

// A case needs at least two pages, as the test ends by stepping back to page last - 1 and
// expectPage(0) would index in front of the list.
TEST_P(DressupPagingTest, ArrowsPageThroughTheCategoryAndDimAtItsEnds) {
    const PagingCase& c = GetParam();
    const int last = static_cast<int>(c.pages.size());
    // Compares with the thumbnails shown over all five categories, so one left over from another
    // page or category fails too.
    const auto expectPage = [&](int page) {
        std::vector<int> want;
        for (int item : c.pages[page - 1]) want.push_back(c.category * 100 + item);
        // Matches the ascending order of shownThumbnails(), so a table row may name its items in
        // any order.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(scene()->currentPage, page);
        EXPECT_EQ(shownThumbnails(), want) << "page " << page;
        for (int v : want) {
            // Undoes the numbering: 310 % 100 gives item 10, 300 % 100 gives 0 and so the none
            // thumbnail.
            Sprite* s =
                v % 100 == 0 ? scene()->noneThumbnail[c.category] : scene()->thumbnail[c.category][v % 100];
            // Being listed as shown takes no more than a scale above 0; here the thumbnail must
            // have its full scale on both axes.
            EXPECT_EQ(Vec2(s->getScaleX(), s->getScaleY()), yVariantScale());
        }
    };
    enterPastStory();
    openCategory(c.category);
    expectPage(1);
    EXPECT_EQ(scene()->upArrow->getOpacity(), 150);
    EXPECT_EQ(scene()->downArrow->getOpacity(), 255);
    // A dimmed arrow ignores the tap.
    const size_t sounds = harness.effects().size();
    harness.tap(menus_test::centreOnScreen(scene()->upArrow));
    // The count covers every effect, so even the tap sound that a working arrow makes would be
    // noticed.
    EXPECT_EQ(harness.effects().size(), sounds);
    EXPECT_EQ(scene()->currentPage, 1);

    for (int page = 2; page <= last; ++page) {
        toPage(page);
        expectPage(page);
        EXPECT_EQ(scene()->upArrow->getOpacity(), 255);
        EXPECT_EQ(scene()->downArrow->getOpacity(), page == last ? 150 : 255);
    }
    // The waits on both sides keep a page change still under way from being mistaken for an
    // ignored tap, or the other way round.
    harness.step(0.5);
    tapNode(scene()->downArrow);
    harness.step(0.5);
    expectPage(last);

    const double back = tapNode(scene()->upArrow);
    EXPECT_EQ(effectsPlayed("Other button.mp3", back), 1);
    expectPage(last - 1);
    EXPECT_EQ(scene()->downArrow->getOpacity(), 255);
}

// The pages of a case together hold items 1 to 10 once each; 0 leads the first page of categories
// 3 and 4, the two that start with nothing worn.
INSTANTIATE_TEST_SUITE_P(DressupCategories, DressupPagingTest,
                         ::testing::Values(PagingCase{1, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10}}},
                                           PagingCase{2, {{1, 2, 3, 4}, {5, 6, 7}, {8, 9, 10}}},
                                           PagingCase{3, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10}}},
                                           PagingCase{4, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10}}},
                                           PagingCase{5, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}}));

TEST_F(DressupPanelTest, ACategoryTapOpensItsPageOneLocksInputAndMovesTheWiggle) {
    enterPastStory();
    const double t = tapNode(scene()->categoryButton[2]);
    EXPECT_FALSE(gateOpen());
    EXPECT_TRUE(scene()->subPanelOpen);
    EXPECT_EQ(scene()->currentCategory, 2);
    EXPECT_EQ(scene()->wigglingCategory, 2);
    EXPECT_GT(scene()->categoryButton[2]->getNumberOfRunningActions(), 0u);
    const std::vector<std::string> all = harness.effects();
    // The three latest sounds in playing order. Taking end() - 3 needs a log of at least three.
    const std::vector<std::string> sounds(all.end() - 3, all.end());
    EXPECT_EQ(sounds, (std::vector<std::string>{"Other button.mp3", "Panel Entry.mp3", "Tap Button.mp3"}));
    // One frame before and then at 0.5 s: this pins the unlocking to a single frame, and the slide
    // must have arrived by then.
    stepUntil(t, 0.5 - kFrame);
    EXPECT_FALSE(gateOpen());
    stepUntil(t, 0.5);
    EXPECT_TRUE(gateOpen());
    EXPECT_EQ(scene()->subPanelLayer->getPosition(), Vec2::ZERO);

    // While it is open, the main panel's buttons do not answer.
    tapNode(scene()->categoryButton[4]);
    // Longer than the 0.5 s an opening takes, so an accepted tap would have shown its result by
    // now.
    harness.step(0.6);
    EXPECT_EQ(scene()->currentCategory, 2);
    EXPECT_EQ(scene()->wigglingCategory, 2);

    const double closed = closePanel();
    EXPECT_FALSE(scene()->subPanelOpen);
    EXPECT_EQ(effectsPlayed("Tool Entry & Exit 1.mp3", closed), 1);
    stepUntil(closed, 0.4 + kFrame);
    EXPECT_EQ(scene()->subPanelLayer->getPosition(), Vec2(300, 0));

    openCategory(4);
    // The wiggle of category 2 outlasts closing the panel's test so far; opening another category
    // must end it and turn the button upright, or it would stay tilted.
    EXPECT_EQ(scene()->categoryButton[2]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene()->categoryButton[2]->getRotation(), 0.f);
    EXPECT_EQ(scene()->wigglingCategory, 4);
}

TEST_F(DressupPanelTest, ACategoryTappedWhileTheCloseSlideRunsEndsOpen) {
    enterPastStory();
    openCategory(1);
    tapNode(scene()->subPanelCloseButton);
    // The close button lies off the panel's background: input stays open.
    ASSERT_TRUE(gateOpen());
    // Tapped with the closing slide still running. After 1 s both slides, 0.4 s out and 0.5 s in,
    // would be over, so a close that won would leave the layer at 300.
    tapNode(scene()->categoryButton[5]);
    harness.step(1.0);
    EXPECT_TRUE(scene()->subPanelOpen);
    EXPECT_EQ(scene()->currentCategory, 5);
    EXPECT_EQ(scene()->subPanelLayer->getPosition(), Vec2::ZERO);
}

TEST_F(DressupPanelTest, APickFliesAppliesAfterAThirdOfASecondAndSparkles) {
    enterPastStory();
    openCategory(1);
    // Item 6 of category 1 is on page 2; on page 1 its thumbnail is not shown and cannot be
    // picked.
    toPage(2);
    // Worked out, the sparkle is 2 + 1 = 3, hence "Sparkle 3.mp3" below, and the cool-down is 0 +
    // 4 = 4.
    setRandomSequence({2});  // praise 2, sparkle (2 & 3) + 1, cool-down (2 & 1) + 4
    Sprite* flyer = scene()->flyingItemSprite[1];
    Sprite* thumb = scene()->thumbnail[1][6];
    const size_t bursts = par_phase1->getChildrenCount();
    const double t = tapNode(thumb);
    EXPECT_FALSE(gateOpen());
    // The choice and the category's done mark are set at the tap, while the outfit and
    // SelectedTshirt wait until the flight ends at 0.3 s.
    EXPECT_EQ(scene()->selectedItem, 6);
    EXPECT_EQ(scene()->categoryDone[1], 1);
    EXPECT_EQ(effectsPlayed("Good One.mp3", t), 1);
    EXPECT_EQ(Vec2(flyer->getScaleX(), flyer->getScaleY()), yVariantScale());
    EXPECT_GT(thumb->getNumberOfRunningActions(), 0u);

    stepUntil(t, 0.3 - kFrame);
    EXPECT_EQ(SelectedTshirt, 0);
    EXPECT_EQ(worn(1), std::vector<int>{1});
    stepUntil(t, 0.3);
    EXPECT_EQ(flyer->getPosition(), Vec2(281, 493));
    EXPECT_EQ(flyer->getScaleX(), 0.f);
    EXPECT_EQ(SelectedTshirt, 6);
    EXPECT_EQ(worn(1), std::vector<int>{6});
    EXPECT_EQ(effectsPlayed("Sparkle 3.mp3", t), 1);

    stepUntil(t, 0.5 - kFrame);
    EXPECT_EQ(par_phase1->getChildrenCount(), bursts);
    stepUntil(t, 0.5);
    ASSERT_EQ(par_phase1->getChildrenCount(), bursts + 1);
    EXPECT_EQ(par_phase1->getChildren().back()->getPosition(), Vec2(270, 504));
    EXPECT_EQ(effectsPlayed("particle 1.mp3", t), 0);

    // The thumbnail wiggles on until the next touch on the sub-panel.
    stepUntil(t, 1.5);
    EXPECT_GT(thumb->getNumberOfRunningActions(), 0u);
    harness.tap(scene()->subPanelBackground->getPosition() + Vec2(0, -60));
    EXPECT_EQ(thumb->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(thumb->getRotation(), 0.f);

    // The same item again is applied again.
    harness.step(0.6);
    // Cleared by hand, since the 6 left by the first pick would otherwise hide that the second one
    // wrote nothing.
    SelectedTshirt = 0;
    const double again = pick(1, 6);
    EXPECT_EQ(SelectedTshirt, 6);
    EXPECT_EQ(effectsPlayed("Sparkle 3.mp3", again), 1);
}

TEST_F(DressupPanelTest, ATapOnAThumbnailsExactCentrePicksOnlyTheShownOne) {
    enterPastStory();
    openCategory(1);
    // Items 5 and 9 wait at scale 0 on the very place of item 1.
    ASSERT_EQ(scene()->thumbnail[1][5]->getPosition(), scene()->thumbnail[1][1]->getPosition());
    // A sprite at scale 0 shrinks to a single point at its position, so this exact spot is where a
    // hidden item could still be hit.
    touch(scene()->thumbnail[1][1]->getPosition());
    harness.step(0.4);
    EXPECT_EQ(scene()->selectedItem, 1);
    EXPECT_EQ(SelectedTshirt, 1);
}

TEST_F(DressupPanelTest, NoneThumbnailsAreInertUntilAnItemIsWornAndThenTakeItOff) {
    enterPastStory();
    openCategory(3);
    Sprite* none = scene()->noneThumbnail[3];
    EXPECT_EQ(none->getOpacity(), 150);
    pick(3, 0);
    EXPECT_EQ(scene()->categoryDone[3], 0);

    pick(3, 2);
    EXPECT_EQ(none->getOpacity(), 255);
    EXPECT_EQ(worn(3), std::vector<int>{2});
    EXPECT_EQ(SelectedAppron, 2);
    EXPECT_EQ(scene()->apronWorn, 1);

    // Counted after item 2 has been put on, so the comparison below sees nothing but the sounds of
    // taking it off.
    const size_t sounds = harness.effects().size();
    pick(3, 0);
    EXPECT_EQ(worn(3), std::vector<int>{});
    EXPECT_EQ(SelectedAppron, 0);
    EXPECT_EQ(scene()->apronWorn, 0);
    EXPECT_EQ(scene()->selectedItem, 0);
    // No flight, sparkle or praise: the tap sound only.
    harness.step(0.5);
    const std::vector<std::string> all = harness.effects();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(sounds), all.end()),
              std::vector<std::string>{"Other button.mp3"});

    // Shut while nothing is worn, it is inert again.
    closePanel();
    EXPECT_EQ(none->getOpacity(), 150);
}

TEST_F(DressupPanelTest, TheLastCategoryCompletesThePhaseOnce) {
    enterPastStory();
    for (int c = 1; c <= 4; ++c) {
        openCategory(c);
        // Each of these picks changes the outfit: categories 1 and 2 start in item 1, 3 and 4
        // start bare.
        pick(c, c == 3 || c == 4 ? 1 : 2);
        closePanel();
    }
    EXPECT_FALSE(scene()->nextButton->isVisible());
    // The voice lock is free once the last praise is 2 s old.
    harness.step(2.0);
    openCategory(5);
    const size_t before = harness.effects().size();
    const double done = tapNode(scene()->thumbnail[5][3]);
    EXPECT_TRUE(scene()->allDressed);
    // The closing line takes the voice lock first: the completing pick is not praised.
    EXPECT_EQ(harness.effects().size(), before + 1);
    // The lock is taken at the tap, although the line is heard 2 s later.
    EXPECT_TRUE(scene()->voiceBusy);
    EXPECT_TRUE(scene()->nextButton->isVisible());
    stepUntil(done, 2.0 - kFrame);
    EXPECT_EQ(effectsPlayed("pop up open.mp3", done), 0);
    stepUntil(done, 2.0 + kFrame);
    EXPECT_EQ(effectsPlayed("pop up open.mp3", done), 1);
    EXPECT_EQ(effectsPlayed("Wow i look so gorgeous,i am ready for the food fest.mp3", done), 1);
    stepUntil(done, 3.0 - kFrame);
    EXPECT_EQ(effectsPlayed("particle.mp3", done), 0);
    stepUntil(done, 3.0 + kFrame);
    EXPECT_EQ(effectsPlayed("particle.mp3", done), 1);

    // Later picks still apply but complete nothing again.
    const double later = pick(5, 4);
    // Past both the 2.0 s and the 3.0 s mark, so a second completion would have been heard.
    stepUntil(later, 3.5);
    EXPECT_EQ(SelectedShoe, 4);
    EXPECT_EQ(effectsPlayed("pop up open.mp3", later), 0);
    EXPECT_EQ(effectsPlayed("particle.mp3", later), 0);
}

TEST_F(DressupPanelTest, ThePraiseLockHoldsForTwoSecondsAndCanSilenceTheClosingLine) {
    enterPastStory();
    openCategory(1);
    // Draws of 0 give the praise clip "Beautiful.mp3" and sparkle 0 + 1 = 1.
    setRandomSequence({0});
    // Item 1 is worn already, yet picking it is praised like any other.
    const double first = pick(1, 1);
    EXPECT_EQ(effectsPlayed("Beautiful.mp3", first), 1);
    const double locked = pick(1, 2);
    EXPECT_EQ(effectsPlayed("Beautiful.mp3", locked), 0);
    EXPECT_EQ(effectsPlayed("Sparkle 1.mp3", locked), 1);
    // Measured from the first pick, not the second: a pick refused its praise must not prolong the
    // lock.
    stepUntil(first, 2.0 + kFrame);
    EXPECT_FALSE(scene()->voiceBusy);
    EXPECT_EQ(effectsPlayed("Beautiful.mp3", pick(1, 3)), 1);

    // Closing comes first in the loop, so category 4 is still open afterwards and the next pick
    // needs no opening.
    for (int c = 2; c <= 4; ++c) {
        closePanel();
        openCategory(c);
        pick(c, 1);
    }
    harness.step(2.1);
    // A praise clip 1.1 s before the completing pick keeps the closing line silent.
    const double praise = pick(4, 2);
    EXPECT_EQ(effectsPlayed("Beautiful.mp3", praise), 1);
    closePanel();
    openCategory(5);
    const double done = pick(5, 1);
    // Guards the scenario: with 2 s or more between the picks the lock would be free and the
    // silence below would prove nothing.
    EXPECT_LT(done - praise, 2.0);
    EXPECT_TRUE(scene()->allDressed);
    stepUntil(done, 3.0);
    // The popup sound keeps its place at 2 s after the pick; the spoken line alone is lost.
    EXPECT_EQ(effectsPlayed("pop up open.mp3", done), 1);
    EXPECT_EQ(effectsPlayed("Wow i look so gorgeous,i am ready for the food fest.mp3"), 0);
}

}  // namespace
