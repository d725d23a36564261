/*
 * Makes a sprite copy a bone's pose each frame. Creation loads the texture, schedules update and
 * then hangs the sprite on the skeleton node; AttachBone looks the bone up once and stores the
 * pointer that update reads, and update does nothing while that pointer is null.
 */
#include "kit/SkeletonSprite.h"

#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "kit/KitCreate.h"

using namespace engine;
using namespace engine::spine;

SkeletonSprite* SkeletonSprite::create(const char* file, SkeletonAnimation* skeleton) {
    auto* sprite = createWith<SkeletonSprite>(&SkeletonSprite::initWithFile, file, skeleton);
    if (!sprite) return nullptr;
    skeleton->addChild(sprite);
    return sprite;
}

bool SkeletonSprite::initWithFile(const char* file, SkeletonAnimation* skeleton) {
    if (!file) {
        logWarning("Invalid filename for sprite");
        return false;
    }
    if (!skeleton) {
        logWarning("SkeletonSprite: no skeleton node for \"%s\"", file);
        return false;
    }
    // The texture cache names a file it cannot load.
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    skeletonNode = skeleton;
    // After the skeleton node's own update, so the pose read is this frame's.
    scheduleUpdate();
    return initWithTexture(texture);
}

void SkeletonSprite::AttachBone(const char* name, float x, float y) {
    boneName = name ? name : "";
    // A failed lookup also drops the bone followed before, leaving the sprite at its last pose.
    bone = skeletonNode->findBone(boneName);
    offsetX = x;
    offsetY = y;
    if (!bone) logWarning("Argument must be non-NULL, Can not find Bone");
}

void SkeletonSprite::update(float) {
    if (!bone) return;
    if (followScale) {
        // Each offset goes with the bone's axis, so offsetScaleY changes the sprite's X scale.
        setScaleX(bone->getWorldScaleY() + offsetScaleY);
        setScaleY(bone->getWorldScaleX() + offsetScaleX);
    }
    // With offsetRotation 10 and the bone at 30 degrees, the sprite turns to -20.
    if (followRotation) setRotation(offsetRotation - bone->getRotation());
    if (followPosition) setPosition(bone->getWorldX() + offsetX, bone->getWorldY() + offsetY);
}
