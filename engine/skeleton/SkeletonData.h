#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/BoneData.h"
#include "engine/skeleton/Skin.h"
#include "engine/skeleton/SlotData.h"

namespace engine::spine {

// A parsed skeleton: set-up pose, skins and animations. It does not change
// once read, so many skeletons (and skeleton nodes) can share one. Region
// attachments point into the atlas it was read with, which must outlive it.
class SkeletonData {
public:
    SkeletonData() = default;
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    const std::string& getVersion() const { return version_; }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }

    // Parents before children.
    const std::vector<std::unique_ptr<BoneData>>& getBones() const { return bones_; }
    // In set-up draw order.
    const std::vector<std::unique_ptr<SlotData>>& getSlots() const { return slots_; }
    const std::vector<std::unique_ptr<Skin>>& getSkins() const { return skins_; }
    // The skin named "default", or null.
    const Skin* getDefaultSkin() const { return defaultSkin_; }
    // In data order.
    const std::vector<std::unique_ptr<Animation>>& getAnimations() const { return animations_; }

    // Lookups by byte-wise equal name; the first in data order wins. Null (or
    // -1) when there is none.
    const BoneData* findBone(const std::string& name) const;
    int findBoneIndex(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Animation* findAnimation(const std::string& name) const;

    // --- building (readers fill a new data object in this order) ---
    void setInfo(std::string version, float width, float height);
    // Bones must come after their parents, slots after their bones.
    void addBone(std::unique_ptr<BoneData> bone);
    void addSlot(std::unique_ptr<SlotData> slot);
    // The first skin named "default" becomes the default skin.
    void addSkin(std::unique_ptr<Skin> skin);
    void addAnimation(std::unique_ptr<Animation> animation);

private:
    std::string version_;
    float width_ = 0.f, height_ = 0.f;
    std::vector<std::unique_ptr<BoneData>> bones_;
    std::vector<std::unique_ptr<SlotData>> slots_;
    std::vector<std::unique_ptr<Skin>> skins_;
    const Skin* defaultSkin_ = nullptr;
    std::vector<std::unique_ptr<Animation>> animations_;
};

}  // namespace engine::spine
