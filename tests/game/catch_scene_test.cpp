// The catch scene as built: its nodes, its fresh state, the road in from the
// level map's house 4, the items the catch test still judges, and what its
// end leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "catch_test_fixture.h"
#include "kit/ParticleSetup.h"
#include "road/Road.h"

using namespace engine;
using catch_test::kFrame;
using catch_test::kIngredientAside;
using menus_test::centreOnScreen;

namespace {

class CatchSceneTest : public catch_test::CatchTest {};

// One row per node. The member is read through a function because the table is built before any
// scene exists; lambdas without captures convert to this plain pointer type.
struct NodeCase {
    const char* name;
    Node* (*member)(const Phase4_fruitCollect*);
    Vec2 position;
    int z;
    Vec2 scale;
};
void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.name; }

class CatchNodeTest : public CatchSceneTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(CatchNodeTest, EachNodeStandsWhereTheTableSays) {
    const NodeCase c = GetParam();
    // The scene is checked as soon as it has been entered, before the countdown or a round can
    // move anything.
    enterCatch();
    Node* node = c.member(game());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), game());
    EXPECT_EQ(node->getPosition(), c.position);
    EXPECT_EQ(node->getLocalZOrder(), c.z);
    EXPECT_FLOAT_EQ(node->getScaleX(), c.scale.x);
    EXPECT_FLOAT_EQ(node->getScaleY(), c.scale.y);
}

// At the exact-fit design size: design scale (1, 1), Y-variant (1, 0.8),
// X-variant (1.2, 1).
INSTANTIATE_TEST_SUITE_P(
    Nodes, CatchNodeTest,
    ::testing::Values(NodeCase{"background",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->background; },
                               {384, 512},
                               0,
                               {1, 1}},
                      NodeCase{"progressBack",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->progressBack; },
                               {464, 954},
                               2,
                               {1, 1}},
                      NodeCase{"progressBar",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->progressBar; },
                               {465, 955},
                               2,
                               {1, 1}},
                      NodeCase{"scoreBack",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->scoreBack; },
                               {181, 934},
                               2,
                               {1, 1}},
                      NodeCase{"ropeSprite",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->ropeSprite; },
                               {260, 932},
                               2,
                               {1, 1}},
                      NodeCase{"targetLabel",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->targetLabel; },
                               {274, 874},
                               2,
                               {1, 1}},
                      NodeCase{"scoreLabel",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->scoreLabel; },
                               {242, 873},
                               2,
                               {1, 1}},
                      NodeCase{"girlShadow",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->girlShadow; },
                               {170, 46},
                               2,
                               {1, 1}},
                      NodeCase{"girlSkeleton",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->girlSkeleton; },
                               {209, 46},
                               2,
                               {0.7f, 0.56f}},
                      NodeCase{"catchZone",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->catchZone; },
                               {287, 351},
                               -2,
                               {2.2f, 2.2f}},
                      NodeCase{"menuButton",
                               [](const Phase4_fruitCollect* g) -> Node* { return g->menuButton; },
                               {701, 950},
                               0,
                               {1.2f, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatchSceneTest, AFreshSceneHasItsLivesHeartsAndLabelsBeforeAnyRound) {
    enterCatch();
    Phase4_fruitCollect* g = game();
    EXPECT_EQ(g->lives, 3);
    EXPECT_EQ(g->score, 0);
    EXPECT_EQ(g->spawnCount, 0);
    EXPECT_EQ(g->scoreLabel->getString(), "0");
    EXPECT_EQ(g->targetLabel->getString(), "/15");
    EXPECT_EQ(g->progressBar->getPercentage(), 0.f);
    // Hearts are numbered from 1 to 3, as the lives are, so slot 0 is an unused filler.
    const Vec2 hearts[4] = {{}, {374, 983}, {472, 983}, {572, 983}};
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(g->heartBack[n]->getPosition(), hearts[n]);
        EXPECT_EQ(g->lifeHeart[n]->getPosition(), hearts[n]);
        EXPECT_FLOAT_EQ(g->lifeHeart[n]->getScaleY(), 0.8f);
        EXPECT_EQ(g->heartBack[n]->getLocalZOrder(), 2);
        // Each life is drawn over its place.
        const auto order = g->getSortedChildren();
        // The position in the sorted list is the drawing order, and a later child covers an
        // earlier one. Comparing z-orders alone would not settle nodes that share one.
        EXPECT_LT(std::find(order.begin(), order.end(), g->heartBack[n]),
                  std::find(order.begin(), order.end(), g->lifeHeart[n]));
    }
    // This layer is reached through a global pointer and not through the scene, so its parent is
    // checked to prove it belongs to the scene just built.
    ASSERT_NE(par_fruitCollect, nullptr);
    EXPECT_EQ(par_fruitCollect->getParent(), g);
    EXPECT_EQ(par_fruitCollect->getLocalZOrder(), 50);
    EXPECT_EQ(g->storyLayer->getLocalZOrder(), 100);
}

TEST_F(CatchSceneTest, HouseFourOfTheLevelMapOpensTheCatch) {
    toMenu();
    playToMap();
    Levelscreen* map = harness.layer<Levelscreen>();
    harness.step(3.5);  // the first visit's pan
    // The map is scrolled before the house's place is read, because centreOnScreen has to give the
    // point where the house is now.
    map->mapLayer->setPositionY(-400);
    const double tap = tapAt(centreOnScreen(map->houses[4]));
    stepUntil(tap, 1.0 + kFrame);
    // The catch starts one second after the tap on the house, within a frame.
    EXPECT_NEAR(startOf("Phase4_fruitCollect"), tap + 1.0, kFrame);
    EXPECT_EQ(WhichLevel, 4);
    // Other calls may reach the host as well, so the screen report is searched for among all of
    // them.
    bool reported = false;
    for (const auto& e : harness.eventsOf("host"))
        reported |= e.get("method").asString() == "sendScreen" &&
                    e.get("arg").asString() == "KOVRA_Phase4_FruitCollect";
    EXPECT_TRUE(reported);
}

TEST_F(CatchSceneTest, LeavingForTheMapClearsTheSceneParticleLayer) {
    enterCatch();
    // Both key presses, at 4 and 5 s, come before the first round begins at 6 s, so the scene is
    // left without any round having been played.
    at(4.0);
    harness.key();  // closes the card
    at(5.0);
    harness.key();  // leaves
    harness.step(1.2);
    EXPECT_NE(harness.layer<Levelscreen>(), nullptr);
    // The global must be null once the scene has gone; left as it was, it would point at a layer
    // destroyed with its scene.
    EXPECT_EQ(par_fruitCollect, nullptr);
}

TEST_F(CatchSceneTest, TheCatchTestDropsItemsThatCanNoLongerBeCaught) {
    enterCatch();
    inRound(2.6);
    setRandomSequence({kIngredientAside});
    // Items fall for 4 s; one comes every 0.5 s, and each is judged only
    // until it is below the catch zone, about 2.9 s after it was made.
    inRound(15.0);
    // By 15 s of the round 25 items have been made, from 3.0 s on at every half second. With about
    // 2.9 s of judging each, five or six are live at once, and the bounds leave room for one more.
    EXPECT_LE(game()->liveItems().size(), 7u);
    EXPECT_GE(game()->liveItems().size(), 5u);
    for (size_t i = 1; i < game()->liveItems().size(); ++i)
        EXPECT_LT(game()->liveItems()[i - 1]->getTag(), game()->liveItems()[i]->getTag()) << "in tag order";
    // A caught item leaves the list at once.
    Sprite* caught = itemInZone(catch_test::kIngredientInZone);
    harness.frame();
    EXPECT_EQ(std::count(game()->liveItems().begin(), game()->liveItems().end(), caught), 0);
}

TEST_F(CatchSceneTest, AnItemStillFallingWhenTheNextRoundStartsCanBeCaughtInIt) {
    enterCatch();
    // The items of this round all fell at x 550, out of the resting zone's reach, so the score
    // stayed at 0 and any later point must come from the item made below.
    inRound(23.5);  // lost at the deadline
    // Made after the round: falling straight into the resting zone of the next.
    setRandomSequence({catch_test::kIngredientInZone});
    // itemInZone would stop the fall, so the item is made directly here and keeps falling through
    // the countdown of the next round.
    game()->fruitGenrate();
    setRandomSequence({kIngredientAside});
    ASSERT_TRUE(game()->popupOpen() && game()->resultReplayButton) << "the round's result popup is not up";
    const double replay = tapAt(centreOnScreen(game()->resultReplayButton));
    // At 450 units a second the item has come down from 1500 to about 375 by now, close to the
    // zone at 351, but nothing is caught before the round starts.
    stepUntil(replay, 2.5 - kFrame);
    EXPECT_EQ(game()->score, 0);
    stepUntil(replay, 3.0);
    // The new round's own first item is only made at 3.0 s, high above the zone, so this point can
    // only belong to the old one.
    EXPECT_EQ(game()->score, 1);
}

}  // namespace
