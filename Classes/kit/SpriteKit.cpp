/*
 * Builds sprites and skeleton nodes, places them and attaches them to a parent, and runs scale
 * pulses on nodes. The shorter createSprite overloads funnel into the one that takes a z, and
 * sprites and skeletons alike are attached by addToParent. Each pulse function takes its targets
 * from yVariant or xVariant, has bump turn them into a two-step sequence and leaves tagging and
 * starting it to runPulse.
 */
#include "kit/SpriteKit.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "frame/Globals.h"
#include "kit/SceneKit.h"
#include "kit/SkeletonDataCache.h"

using namespace engine;

namespace {
// A null parent is the caller's error: the node is handed back unattached.
void addToParent(Node* parent, Node* child, int z, const std::string& file) {
    if (!parent) {
        logWarning("SpriteKit: no parent for \"%s\"; the node is not added", file.c_str());
        return;
    }
    parent->addChild(child, z);
}
}  // namespace

// --- sprites -------------------------------------------------------------------

Sprite* createSprite(Node* parent, std::string file, Vec2 position, int z) {
    // A missing picture leaves an empty sprite; the texture cache names the file.
    Sprite* sprite = Sprite::create(file);
    sprite->setPosition(position);
    // A null parent fails this cast too, so its sprite keeps scale 1.
    if (dynamic_cast<Layer*>(parent)) {
        sprite->setScaleX(ScreenScaleX());
        sprite->setScaleY(ScreenScaleY());
    }
    addToParent(parent, sprite, z, file);
    return sprite;
}

Sprite* createSprite(Node* parent, std::string file, Vec2 position) {
    return createSprite(parent, std::move(file), position, 0);
}

Sprite* createSprite(Node* parent, std::string file, float x, float y) {
    return createSprite(parent, std::move(file), Vec2(x, y), 0);
}

// --- skeletons -----------------------------------------------------------------

spine::SkeletonAnimation* createSkeletonAnimation(Node* parent, const char* jsonFile, const char* atlasFile,
                                                  float scale, Vec2 position, int z) {
    // Nodes of one atlas share the data and its scale, so the data scale stays 1 and the caller's
    // scale goes on the node, where each can differ.
    spine::SkeletonAnimation* skeleton = SkeletonDataCache::createSkeletonAnimation(
        jsonFile ? jsonFile : "", atlasFile ? atlasFile : "", 1.0f);
    skeleton->setScale(scale);
    skeleton->setPosition(position);
    addToParent(parent, skeleton, z, jsonFile ? jsonFile : "");
    return skeleton;
}

float GetAnimationDuration(spine::SkeletonAnimation* skeleton, const char* name) {
    // A missing node, name or data gives the same 0 as an animation that is not found.
    if (!skeleton || !name || !skeleton->getSkeletonData()) return 0.f;
    for (const auto& animation : skeleton->getSkeletonData()->getAnimations())
        if (animation->getName() == name) return animation->getDuration();
    return 0.f;
}

// --- sounds --------------------------------------------------------------------

void TapSound() { playEffect("Other button.mp3"); }

// --- pulses --------------------------------------------------------------------

namespace {

struct PulseScales {
    float highX, highY, restX, restY;
};

// The factor 1.1 is applied in double and the result stored as a float; the
// targets never depend on the node's current scale.
PulseScales yVariant() {
    // For example, sx = 1, sy = 2 and BTN_ScaleY = 0.5 give a high of (1.1, 1.1) and a rest of (1,
    // 1).
    const float sx = ScreenScaleX(), sy = ScreenScaleY();
    return {static_cast<float>(1.1 * sx), static_cast<float>(1.1 * sy * BTN_ScaleY), sx, sy * BTN_ScaleY};
}

PulseScales xVariant() {
    const float sx = ScreenScaleX(), sy = ScreenScaleY();
    return {static_cast<float>(1.1 * sx * BTN_ScaleX), static_cast<float>(1.1 * sy), sx * BTN_ScaleX, sy};
}

// Both steps aim at absolute scales, so repeating the bump does not let the size drift.
Sequence* bump(float seconds, const PulseScales& s) {
    return Sequence::create(ScaleTo::create(seconds, s.highX, s.highY),
                            ScaleTo::create(seconds, s.restX, s.restY));
}

// Beside whatever the node already runs.
void runPulse(Node* node, ActionInterval* pulse) {
    if (!node) return;
    // One-shot bumps and endless pulses share this tag, so a lookup by tag cannot tell them apart.
    pulse->setTag(kPulseActionTag);
    node->runAction(pulse);
}

// Seconds for one leg: a bump takes 0.4 s in all, an endless pulse 1 s per cycle.
constexpr float kBumpSeconds = 0.2f;
constexpr float kPulseSeconds = 0.5f;

}  // namespace

void ScaleInOutEffectOnce(Node* node) { runPulse(node, bump(kBumpSeconds, yVariant())); }

void ScaleInOutEffectOnce1(Node* node) { runPulse(node, bump(kBumpSeconds, xVariant())); }

// RepeatForever does not end by itself; the pulse runs until the action is stopped or its node is
// cleaned up.
void ScaleInOutEffect(Node* node) { runPulse(node, RepeatForever::create(bump(kPulseSeconds, yVariant()))); }

void ScaleInOutEffect1(Node* node) { runPulse(node, RepeatForever::create(bump(kPulseSeconds, xVariant()))); }
