#pragma once

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

// A node that shows a skeleton and plays its animations.
//
// The skeleton's space is the node's own space: bone world positions, the
// bounding box before it is taken into the parent's space, and the node's
// children all live in it, so children move, scale and mirror with the node.
//
// The node advances itself by a per-frame update registered when it is built,
// so it runs before the updates of nodes built after it (a picture riding on a
// bone reads this frame's pose). Each update advances the tracks, poses the
// skeleton and updates its world transforms.
class SkeletonAnimation : public Node {
public:
    // Reads the atlas and the JSON (lengths times `scale`); the node owns both.
    // Files that cannot be read give an empty node: no bones, no slots, no
    // animations, nothing drawn, with a log line naming the file. It is never
    // null.
    static SkeletonAnimation* createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale = 1.f);
    // Uses data that someone else keeps alive for the node's whole life (the
    // game's skeleton-data cache); the node frees it only when `ownsData`.
    // Null data gives an empty node.
    static SkeletonAnimation* createWithData(SkeletonData* data, bool ownsData = false);

    ~SkeletonAnimation() override;

    // --- tracks ---
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    TrackEntry* getCurrent(int trackIndex = 0) const { return state_->getCurrent(trackIndex); }
    void clearTrack(int trackIndex = 0) { state_->clearTrack(trackIndex); }
    void clearTracks() { state_->clearTracks(); }
    // Scales the time the node's update feeds its tracks.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // --- skeleton ---
    // Null when there is none of that name.
    Bone* findBone(const std::string& name) const { return skeleton_->findBone(name); }
    Slot* findSlot(const std::string& name) const { return skeleton_->findSlot(name); }
    const Animation* findAnimation(const std::string& name) const { return data_->findAnimation(name); }
    // Back to the data's set-up pose; world transforms follow at once.
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    bool setSkin(const std::string& name) { return skeleton_->setSkin(name); }
    bool setAttachment(const std::string& slotName, const std::string& attachmentName) {
        return skeleton_->setAttachment(slotName, attachmentName);
    }

    Skeleton* getSkeleton() const { return skeleton_.get(); }
    AnimationState* getState() const { return state_.get(); }
    const SkeletonData* getSkeletonData() const { return data_; }
    // False for the empty node of unreadable files.
    bool isLoaded() const { return !data_->getBones().empty(); }

    void update(float dt) override;
    // Each region attachment of the draw order, in its slot's blend mode,
    // tinted by the node's displayed colour and opacity, the skeleton's colour,
    // its slot's and its own.
    void draw(Renderer* renderer, const DrawState& state) override;
    // The box around the region attachments that show (see Skeleton::getBounds),
    // in the parent's space; a zero-size box at the node's position when none.
    Rect getBoundingBox() const override;

private:
    SkeletonAnimation() = default;
    void initWithData(SkeletonData* data);

    std::unique_ptr<Atlas> ownedAtlas_;
    std::unique_ptr<SkeletonData> ownedData_;
    SkeletonData* data_ = nullptr;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1.f;
};

}  // namespace engine::spine
