/*
 * Checks that a sprite attached to a skeleton bone takes over the bone's position, and its scale
 * and rotation unless told not to, as frames run. SetUp puts one loaded skeleton at (400, 100);
 * the tests hang Default.png on it, run frames and compare the result with the bone values in
 * kit.json. The sprite is a child of the skeleton node, so its position is in the skeleton's
 * space.
 */
#include <gtest/gtest.h>

#include "engine/skeleton/SkeletonAnimation.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SkeletonSprite.h"
#include "kit_skeleton_files.h"
#include "kit_stage.h"

using namespace engine;
using namespace engine::spine;
using kittest::KitStage;

namespace {

class SkeletonSpriteTest : public ::testing::Test {
protected:
    SkeletonSpriteTest() : stage({files.path(), ICETRUCK_ASSET_DIR}) {}

    void SetUp() override {
        SkeletonDataCache::clearForNewRun();
        girl = SkeletonDataCache::createSkeletonAnimation("kit.json", "kit.atlas", 1.f);
        ASSERT_TRUE(girl->isLoaded());
        girl->setPosition(400, 100);
        stage.layer->addChild(girl);
        stage.harness.frame();
    }
    void TearDown() override { SkeletonDataCache::clearForNewRun(); }

    SkeletonSprite* ride(const char* bone, float x = 0.f, float y = 0.f) {
        SkeletonSprite* s = SkeletonSprite::create("Default.png", girl);
        EXPECT_NE(s, nullptr);
        if (s) s->AttachBone(bone, x, y);
        return s;
    }

    // Declared before stage because the constructor hands files.path() to it.
    kittest::SkeletonFiles files;
    KitStage stage;
    SkeletonAnimation* girl = nullptr;
};

}  // namespace

TEST_F(SkeletonSpriteTest, ItRidesOnItsBoneWithTheOffsetInTheSkeletonsSpace) {
    SkeletonSprite* hand = ride("Hand", -10, 90);
    EXPECT_EQ(hand->getParent(), girl);
    EXPECT_EQ(girl->getChildren().back(), hand);
    stage.harness.frame();
    // 120 - 10 and 300 + 90: the offset is added as it stands, neither turned by the bone's 30
    // degrees nor shrunk by its 0.5 scale.
    EXPECT_FLOAT_EQ(hand->getPositionX(), 110.f);
    EXPECT_FLOAT_EQ(hand->getPositionY(), 390.f);
    // Axes cross: the bone's world scale (1.0, 0.5) gives the sprite (0.5, 1.0).
    EXPECT_FLOAT_EQ(hand->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(hand->getScaleY(), 1.0f);
    // The bone's angle is taken over with its sign reversed.
    EXPECT_FLOAT_EQ(hand->getRotation(), -30.f);

    // It follows the animation frame by frame.
    girl->setAnimation(0, "Wave", false);
    stage.harness.step(0.5);
    // Halfway through Wave the bone has moved by 5, so 120 + 5 - 10 = 115. After 1.1 s the
    // animation is over and the bone holds its full 10, giving 120.
    EXPECT_NEAR(hand->getPositionX(), 115.f, 0.2f);
    stage.harness.step(0.6);
    EXPECT_FLOAT_EQ(hand->getPositionX(), 120.f);

    // Mirroring the skeleton node mirrors the sprite and its offset with it.
    girl->setScaleX(-1.f);
    stage.harness.frame();
    // The sprite's local x is still 120; the flip happens in the parent, so it lands at 400 - 120
    // = 280 in the world.
    EXPECT_FLOAT_EQ(girl->convertToWorldSpace(hand->getPosition()).x, 400.f - 120.f);
}

TEST_F(SkeletonSpriteTest, ScaleAndRotationFollowOnlyWhileAsked) {
    SkeletonSprite* cone = ride("Cone");
    SkeletonSprite* finger = ride("Finger");
    SkeletonSprite* held = ride("Finger");
    // X and Y get different offsets so that the crossing of the axes shows: 0.9 + 0.5 = 1.4 for X
    // and 0.9 + 0.25 = 1.15 for Y.
    cone->offsetScaleX = 0.25f;
    cone->offsetScaleY = 0.5f;
    finger->offsetRotation = 5.f;
    held->CanUpdateScaling(false);
    held->CanUpdateRotation(false);
    held->setScale(0.2f);
    held->setRotation(-10.f);
    // A scale set by the caller while scaling is followed does not hold.
    finger->setScale(3.f);
    stage.harness.frame();

    EXPECT_FLOAT_EQ(cone->getScaleX(), 0.9f + 0.5f) << "world Y scale + offset Y";
    EXPECT_FLOAT_EQ(cone->getScaleY(), 0.9f + 0.25f) << "world X scale + offset X";
    // Its own rotation relative to the arm, not its world rotation of 50.
    EXPECT_FLOAT_EQ(finger->getRotation(), 5.f - 30.f);
    EXPECT_FLOAT_EQ(finger->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(held->getScaleX(), 0.2f);
    EXPECT_FLOAT_EQ(held->getScaleY(), 0.2f);
    EXPECT_FLOAT_EQ(held->getRotation(), -10.f);
    EXPECT_EQ(held->getPosition(), finger->getPosition()) << "position still followed";
    // Finger has no x or y of its own, so it sits at the origin of Arm, (100, 200).
    EXPECT_FLOAT_EQ(finger->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(finger->getPositionY(), 200.f);
}

TEST_F(SkeletonSpriteTest, AnUnknownBoneIsLoggedAndTheSpriteStaysPut) {
    SkeletonSprite* lost = SkeletonSprite::create("Default.png", girl);
    ASSERT_NE(lost, nullptr);
    lost->setPosition(7, 8);
    stage.harness.frame();
    EXPECT_EQ(lost->getPosition(), Vec2(7, 8)) << "nothing to follow before a bone is attached";
    // Bone names are case-sensitive: the skeleton has Hand, not hand. The failed lookup leaves
    // bone null, and the frames after it move nothing.
    lost->AttachBone("hand", 1, 2);
    EXPECT_TRUE(stage.harness.logged("Argument must be non-NULL, Can not find Bone"));
    EXPECT_EQ(lost->bone, nullptr);
    stage.harness.step(0.5);
    EXPECT_EQ(lost->getPosition(), Vec2(7, 8));
    EXPECT_EQ(lost->getScaleX(), 1.f);
}

TEST_F(SkeletonSpriteTest, APictureThatCannotBeLoadedGivesNullAndAddsNothing) {
    const size_t before = girl->getChildrenCount();
    EXPECT_EQ(SkeletonSprite::create("NoSuchCone.png", girl), nullptr);
    EXPECT_TRUE(stage.harness.logged("NoSuchCone.png"));
    EXPECT_EQ(SkeletonSprite::create(nullptr, girl), nullptr);
    EXPECT_TRUE(stage.harness.logged("Invalid filename for sprite"));
    EXPECT_EQ(girl->getChildrenCount(), before);
}
