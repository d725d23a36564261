#pragma once

#include <string>

#include "engine/scene/Sprite.h"

namespace engine::spine {
class Bone;
class SkeletonAnimation;
}  // namespace engine::spine

// A picture riding on one bone of a skeleton node: a child of the skeleton
// node that every frame takes the bone's position and, if asked, its rotation
// and scale, in the skeleton node's own space (so it mirrors with the node).
class SkeletonSprite : public engine::Sprite {
public:
    // The sprite, auto-released and added to the skeleton node (default z, after
    // the children already there); null, with nothing added, when the picture
    // cannot be loaded.
    static SkeletonSprite* create(const char* file, engine::spine::SkeletonAnimation* skeleton);
    virtual bool initWithFile(const char* file, engine::spine::SkeletonAnimation* skeleton);

    // Follows the named bone from the next frame, offset by (x, y) in the
    // skeleton's space. An unknown name is logged and the sprite follows nothing.
    void AttachBone(const char* name, float x, float y);
    void CanUpdateScaling(bool on) { followScale = on; }
    void CanUpdateRotation(bool on) { followRotation = on; }

    // Scale axes cross: the sprite's X scale comes from the bone's world Y
    // scale and its Y scale from the world X scale. Rotation is the bone's
    // local one (relative to its parent bone), turned into the node's
    // clockwise sense.
    void update(float dt) override;

    engine::spine::SkeletonAnimation* skeletonNode = nullptr;  // the parent; not owned
    std::string boneName;
    float offsetX = 0.f, offsetY = 0.f;
    float offsetScaleX = 0.f, offsetScaleY = 0.f;
    float offsetRotation = 0.f;  // degrees
    bool followScale = true;
    bool followRotation = true;
    bool followPosition = true;
    engine::spine::Bone* bone = nullptr;  // lives as long as the skeleton node
};
