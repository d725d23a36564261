/*
 * Checks the board that the sorting scene builds, once through the objects on screen and then, for
 * nine seeds, against a small model that replays the draws by hand. The seeded test sets the seed,
 * records 400 raw draws and works out the corners and kinds they must give. It then sets the same
 * seed again and creates the scene, so both sides read the same stream from its beginning. A draw
 * added, dropped or reordered in the scene's setup therefore shows as a mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "sorting_test_fixture.h"

using namespace engine;
using namespace sorting_test;

namespace {

TEST_F(SortingTest, AFreshBoardShowsTheLowerStandsAndAColumnOfThreeKindsFromThem) {
    enterSorting();
    Scene7* s = sorting();
    std::set<int> visibleGroups;
    for (int i = 1; i <= 4; ++i) {
        Sprite* stand = s->standSprites[i];
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(standShown(stand), i);
        EXPECT_EQ(stand->getPosition(), kCorner[s->standCornerOf[i]]);
        EXPECT_EQ(stand->getLocalZOrder(), 6 - i);
        EXPECT_FLOAT_EQ(stand->getScaleY(), 0.8f);
        // Only the two top corners start hidden.
        EXPECT_EQ(stand->isVisible(), stand->getPositionY() < 800) << "stand " << i;
        if (stand->isVisible()) visibleGroups.insert(i);
    }
    ASSERT_EQ(visibleGroups.size(), 2u);

    std::set<int> kinds;
    for (int tag = 1; tag <= 3; ++tag) {
        const int kind = kindAt(tag);
        ASSERT_NE(kind, 0) << "tag " << tag;
        kinds.insert(kind);
        EXPECT_TRUE(visibleGroups.count(groupOf(kind))) << "kind " << kind;
        // An ice cream shares the z order of the stand it belongs to: kind 5 is in group 2, so
        // both it and stand 2 are at 6 - 2 = 4.
        EXPECT_EQ(column(tag)->getLocalZOrder(), 6 - groupOf(kind));
        EXPECT_EQ(column(tag)->getPosition(), kPlace[tag]);
        EXPECT_EQ(column(tag), s->queueSprites[tag]);
    }
    EXPECT_EQ(kinds.size(), 3u);

    EXPECT_EQ(scoreText(), "0");
    EXPECT_EQ(s->targetLabel->getString(), "/30");
    EXPECT_EQ(s->wrongSign->getScaleX(), 0.f);
    EXPECT_EQ(s->wrongSign->getPosition(), kPlace[1]);
    EXPECT_EQ(s->score, 0);
    EXPECT_FALSE(s->dragging || s->resultShown || s->roundWon || s->replayRound || s->lastSwipeCorrect);
    EXPECT_EQ(hostCalls("sendScreen", start), 1);
}

// The two draws read the one random source in a fixed order: first the
// corners, (draw & 3) + 1 until four distinct ones are placed in stand order;
// then the kinds, draw % 12 + 1, skipping the hidden stands' groups and kinds
// already drawn, until six are written.
struct Expected {
    int corner[5] = {};
    std::vector<int> kinds;
};

// Rejected draws still use up a number, so the model has to skip exactly where the scene does.
// Draws 5, 1, 2 give corners 2, 2, 3, and the repeated 2 is dropped. With group 1 hidden, a draw
// of 13 gives kind 2 and is passed over, while 16 gives kind 5. Should the recorded draws run out,
// at() throws instead of reading past the end.
Expected expectedBoard(const std::vector<uint32_t>& draws) {
    Expected e;
    size_t next = 0;
    std::vector<int> corners;
    while (corners.size() < 4) {
        const int c = static_cast<int>(draws.at(next++) & 3u) + 1;
        if (std::find(corners.begin(), corners.end(), c) == corners.end()) corners.push_back(c);
    }
    for (int i = 1; i <= 4; ++i) e.corner[i] = corners[i - 1];
    // Stands at the top corners (1 and 2) are hidden.
    std::set<int> hiddenGroups;
    for (int i = 1; i <= 4; ++i)
        if (e.corner[i] <= 2) hiddenGroups.insert(i);
    // Two hidden groups of three leave exactly six of the twelve kinds, so this ends once each of
    // those has come up.
    while (e.kinds.size() < 6) {
        const int k = static_cast<int>(draws.at(next++) % 12) + 1;
        if (hiddenGroups.count(groupOf(k))) continue;
        if (std::find(e.kinds.begin(), e.kinds.end(), k) != e.kinds.end()) continue;
        e.kinds.push_back(k);
    }
    return e;
}

class SortingDrawTest : public SortingTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(SortingDrawTest, CornersAreAPermutationAndTheKindsAreTheVisibleGroupsSix) {
    toMenu();
    std::vector<uint32_t> draws;
    setRandomSeed(GetParam());
    for (int i = 0; i < 400; ++i) draws.push_back(arc4random());
    const Expected expected = expectedBoard(draws);

    // Nothing may draw between this line and create(), or the scene would start further along the
    // stream than the model did.
    setRandomSeed(GetParam());
    Scene7* s = Scene7::create();
    ASSERT_NE(s, nullptr);
    std::set<int> corners;
    std::set<int> hidden;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(s->standCornerOf[i], expected.corner[i]) << "stand " << i;
        corners.insert(s->standCornerOf[i]);
        if (!s->standSprites[i]->isVisible())
            for (int k = 3 * i - 2; k <= 3 * i; ++k) hidden.insert(k);
    }
    EXPECT_EQ(corners, (std::set<int>{1, 2, 3, 4}));

    // Slots 1..6 hold the hidden stands' kinds in stand order, 7..12 the draw.
    std::vector<int> excluded(s->kindTable + 1, s->kindTable + 7);
    // The set comparison ignores order, so the sortedness check that follows is what pins the
    // stand order: hidden stands 2 and 4 must give 4, 5, 6, 10, 11, 12.
    EXPECT_EQ(std::set<int>(excluded.begin(), excluded.end()), hidden);
    EXPECT_TRUE(std::is_sorted(excluded.begin(), excluded.end()));
    const std::vector<int> drawn(s->kindTable + 7, s->kindTable + 13);
    EXPECT_EQ(drawn, expected.kinds);
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(kindShown(s->getChildByTag(tag)), drawn[tag - 1]);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SortingDrawTest,
                         ::testing::Values(1, 2, 3, 7, 42, 99, 1234, 65537, 0xC0FFEE));

}  // namespace
