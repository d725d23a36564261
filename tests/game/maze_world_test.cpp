/*
 * Checks the maze's physics world and scene graph as they stand right after the scene is entered,
 * before any play. The fixture's tests boot the game, enter through a round fade and read Box2D
 * bodies, joints and nodes straight from the layer. Lengths in the world are metres, 32 points
 * each, while nodes are placed in points, so most positions appear in both forms. The last test
 * boots a game of its own, because its overlay of broken shape files must be in the asset path
 * before the harness is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "kit/HintAnimation.h"
#include "kit/ParticleSetup.h"
#include "maze_test_fixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class MazeWorldTest : public maze_test::MazeTest {};

TEST_F(MazeWorldTest, BodiesStartWhereTheirPicturesGoAndThePicturesFollowFromTheFirstFrame) {
    enterMaze();
    phase_joystick* m = maze();
    ASSERT_NE(m, nullptr);
    b2World* world = m->world;
    EXPECT_EQ(world->GetGravity(), b2Vec2(0, 0));
    EXPECT_TRUE(world->GetContinuousPhysics());
    EXPECT_FALSE(world->GetAllowSleeping());

    b2Body* car = m->carBody;
    EXPECT_EQ(car->GetType(), b2_dynamicBody);
    // The start point (168, 60) over 32 points to the metre gives (5.25, 1.875). The maze body
    // below follows the same rule: (322, 386) becomes (10.0625, 12.0625).
    EXPECT_FLOAT_EQ(car->GetPosition().x, 5.25f);
    EXPECT_FLOAT_EQ(car->GetPosition().y, 1.875f);
    EXPECT_TRUE(car->IsFixedRotation());
    EXPECT_TRUE(car->IsBullet());
    // A disabled body is left out of collision and stepping but keeps its position, so the car's
    // picture can still be placed from it before anyone drives.
    EXPECT_FALSE(car->IsEnabled());
    EXPECT_EQ(reinterpret_cast<Node*>(car->GetUserData().pointer), m->carSprite);

    b2Body* mazeBody = nullptr;
    // The maze's body is recognised by the node its user data points to, the same link that ties
    // the car's body to its sprite.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (reinterpret_cast<Node*>(b->GetUserData().pointer) == m->mazeSprite) mazeBody = b;
    ASSERT_NE(mazeBody, nullptr);
    EXPECT_EQ(mazeBody->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(mazeBody->GetPosition().x, 10.0625f);
    EXPECT_FLOAT_EQ(mazeBody->GetPosition().y, 12.0625f);
    EXPECT_NE(mazeBody->GetFixtureList(), nullptr);

    // Both helper bodies sit at the world origin and carry no node, so there is no picture for
    // them to move.
    for (b2Body* b : {m->groundBody, m->edgeBody}) {
        EXPECT_EQ(b->GetType(), b2_staticBody);
        EXPECT_EQ(b->GetPosition(), b2Vec2(0, 0));
        EXPECT_EQ(b->GetUserData().pointer, 0u);
    }
    // Without fixtures the ground body can touch nothing; it serves as the fixed end of the car's
    // mouse joint.
    EXPECT_EQ(m->groundBody->GetFixtureList(), nullptr);

    // Both pictures wait at the origin for the first step to place them.
    harness.frame();
    EXPECT_EQ(m->carSprite->getPosition(), Vec2(168, 60));
    EXPECT_EQ(m->mazeSprite->getPosition(), Vec2(322, 386));
    EXPECT_EQ(m->mazeSprite->getPosition(), m->roadSprite->getPosition());
    EXPECT_EQ(m->carSprite->getTag(), 10000);
    EXPECT_EQ(m->mazeSprite->getLocalZOrder(), 50);
}

// The callers pass window points and the edge scales them again by the
// window over 1024 x 768, so in the portrait window the walls sit low and to
// the left of the points named.
TEST_F(MazeWorldTest, EdgesLieAtTheirTwiceScaledPointsAndKeepToTheirGroup) {
    enterMaze();
    struct Edge {
        b2Vec2 a, b;
    };
    // Metres again: times 32, the first edge runs from (2.25, 5.33) to (174.75, 2.67) points. The
    // second leaves the same corner and climbs to (1.5, 101.33), so the two form the lower left
    // corner.
    const std::vector<Edge> expected = {{{0.0703125f, 0.1666667f}, {5.4609375f, 0.0833333f}},
                                        {{0.0703125f, 0.1666667f}, {0.046875f, 3.1666667f}}};
    std::vector<Edge> found;
    for (b2Fixture* f = maze()->edgeBody->GetFixtureList(); f; f = f->GetNext()) {
        ASSERT_EQ(f->GetType(), b2Shape::e_edge);
        auto* edge = static_cast<b2EdgeShape*>(f->GetShape());
        // A two-sided edge stops bodies coming from either side, so the order of its end points
        // does not matter.
        EXPECT_FALSE(edge->m_oneSided);
        // In Box2D two fixtures with the same negative group never collide, whatever their masks.
        // Against fixtures outside group -1 the category and mask below decide, and those are
        // Box2D's defaults.
        EXPECT_EQ(f->GetFilterData().groupIndex, -1);
        EXPECT_EQ(f->GetFilterData().categoryBits, 1);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FALSE(f->IsSensor());
        found.insert(found.begin(), {edge->m_vertex1, edge->m_vertex2});  // Box2D lists the newest first
    }
    ASSERT_EQ(found.size(), expected.size());
    // The expected values are rounded decimals, such as 0.1666667 for one sixth, hence the
    // tolerance instead of an exact comparison.
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].a.x, expected[i].a.x, 1e-5) << i;
        EXPECT_NEAR(found[i].a.y, expected[i].a.y, 1e-5) << i;
        EXPECT_NEAR(found[i].b.x, expected[i].b.x, 1e-5) << i;
        EXPECT_NEAR(found[i].b.y, expected[i].b.y, 1e-5) << i;
    }
}

TEST_F(MazeWorldTest, TheJointHoldsTheCarFromTheOriginWithAForceFromItsInertia) {
    enterMaze();
    phase_joystick* m = maze();
    b2MouseJoint* joint = m->mouseJoint;
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetBodyA(), m->groundBody);
    EXPECT_EQ(joint->GetBodyB(), m->carBody);
    // The target is the world origin and not the car's place at (5.25, 1.875). Box2D does not
    // solve a joint while one of its bodies is disabled, so this pulls on nothing yet.
    EXPECT_EQ(joint->GetTarget(), b2Vec2(0, 0));
    EXPECT_FALSE(joint->GetCollideConnected());
    // The inertia comes from the fixtures, so they must be on the car before the joint is made; a
    // joint made earlier would get a force limit of 0.
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 1000.f * m->carBody->GetInertia());
    // 5 Hz at a damping ratio of 1 on the car's mass (the ground has none).
    const float mass = m->carBody->GetMass();
    // Omega is about 31.4 radians per second, which makes the stiffness about 987 times the mass
    // and the damping about 62.8 times.
    const float omega = 2.f * b2_pi * 5.f;
    // With a mass of 0 the two checks below would compare 0 with 0 and prove nothing.
    EXPECT_GT(mass, 0.f);
    EXPECT_FLOAT_EQ(joint->GetStiffness(), mass * omega * omega);
    EXPECT_FLOAT_EQ(joint->GetDamping(), 2.f * mass * omega);
    EXPECT_FLOAT_EQ(m->mouseJointDef.stiffness, joint->GetStiffness());
}

TEST_F(MazeWorldTest, TheSceneGraphStandsAsBuilt) {
    enterMaze();
    phase_joystick* m = maze();
    struct Row {
        Node* node;
        Vec2 position;
        int z;
        Vec2 scale;
    };
    const Vec2 design(1, 1), yVariant(1, 0.8f), xVariant(1.2f, 1);
    const std::vector<Row> rows = {
        {m->background, {384, 512}, 0, design},    {m->roadSprite, {322, 386}, 0, design},
        {m->sourceSprite, {70, 6}, 0, design},     {m->destinationSprite, {533, 924}, 0, design},
        {m->menuButton, {70, 950}, 100, xVariant}, {m->upArrow, {639, 196}, 60, yVariant},
        {m->downArrow, {642, 55}, 60, yVariant},   {m->leftArrow, {570, 126}, 60, yVariant},
        {m->rightArrow, {712, 126}, 60, yVariant}, {m->progressBarBack, {397, 968}, 2, design},
        {m->progressBar, {395, 971}, 2, design},   {m->treeSprite, {267, 35}, 50, design},
        {m->exitLabel, {635, 792}, 50, design},
    };
    for (const Row& r : rows) {
        ASSERT_NE(r.node, nullptr);
        // Each listed node is a direct child of the layer, so its position and order are relative
        // to the layer itself.
        EXPECT_EQ(r.node->getParent(), m);
        EXPECT_EQ(r.node->getPosition(), r.position);
        EXPECT_EQ(r.node->getLocalZOrder(), r.z);
        EXPECT_FLOAT_EQ(r.node->getScaleX(), r.scale.x);
        EXPECT_FLOAT_EQ(r.node->getScaleY(), r.scale.y);
    }
    EXPECT_EQ(m->progressBar->getType(), ProgressTimer::Type::BAR);
    EXPECT_EQ(m->progressBar->getPercentage(), 0.f);
    EXPECT_EQ(m->exitLabel->getString(), "Exit");
    EXPECT_EQ(m->exitLabel->getContentSize(), Size(200, 150));

    ASSERT_NE(par_phase5, nullptr);
    EXPECT_EQ(par_phase5->getParent(), m);
    EXPECT_EQ(par_phase5->getLocalZOrder(), 100);
    ASSERT_NE(hint_phase6, nullptr);
    EXPECT_EQ(hint_phase6->getParent(), m);
    EXPECT_FLOAT_EQ(hint_phase6->getScale(), 0.7f);
    EXPECT_EQ(hint_phase6->hand->getOpacity(), 0);
    std::vector<std::string> screens;
    for (const auto& e : harness.eventsOf("host"))
        if (e.get("method").asString() == "sendScreen") screens.push_back(e.get("arg").asString());
    // Screens entered earlier may have reported too, so only the latest report is compared.
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back(), "KOVRA_PhaseJoystick");
}

TEST_F(MazeWorldTest, TheScenesGlobalsAreClearedWithIt) {
    enterMaze();
    // The pointer has to be set first, or finding it null after the scene change would mean
    // nothing.
    ASSERT_NE(par_phase5, nullptr);
    Director::getInstance()->replaceScene(Levelscreen::createScene());
    // The scene change is carried out in a frame. After it the old nodes are gone, and globals
    // still holding them would dangle.
    harness.frame();
    EXPECT_EQ(par_phase5, nullptr);
    EXPECT_EQ(hint_phase6, nullptr);
}

}  // namespace

// A shape file that cannot be read leaves the maze without those outlines
// (or with the ones loaded before), never without a scene.
TEST(MazeAssetsTest, AnUnreadableShapeFileIsLoggedAndTheMazeStillBuildsAndDrives) {
    testsupport::TempDir overlay;
    overlay.write("MazeNew.plist", "<plist><dict><key>metadata</key>");
    overlay.write("Untitled1111.plist", "");
    engine::testing::HarnessOptions options = menus_test::packOptions();
    // The overlay goes in front of the pack, so its two broken files are found before the good
    // ones of the same name.
    options.assetDirs.insert(options.assetDirs.begin(), overlay.path());
    engine::testing::Harness harness(options);
    ResetGlobals();
    GameApplication app;
    harness.boot(app);
    harness.step(0.25);
    // A replay has no story card and its countdown begins at once. The round start at 2.5 s stops
    // the car, so the arrow is pressed only after 2.7 s.
    viewreplace = true;
    Director::getInstance()->replaceScene(phase_joystick::createScene());
    harness.step(2.7);
    auto* m = harness.layer<phase_joystick>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(harness.logged("MazeNew.plist"));
    EXPECT_TRUE(harness.logged("Untitled1111.plist"));
    ASSERT_NE(m->carBody, nullptr);
    harness.touchDown(menus_test::centreOnScreen(m->upArrow));
    harness.step(0.5);
    // Without its outline (when no earlier load left one) the car has no
    // mass and the drive cannot move it; with one it drives in its corridor.
    const b2Vec2 p = m->carBody->GetPosition();
    // The car starts at 60 points and the up arrow can only raise it, so the lower bound holds
    // whether or not it has mass.
    EXPECT_GE(p.y * 32, 60.f);
    EXPECT_LT(p.y * 32, 200.f);
    // The direction records the arrow pressed, even when the body cannot move.
    EXPECT_EQ(m->direction, 1);
}
