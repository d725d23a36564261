/*
 * Keeps the parts of a parsed skeleton in the order they are added and finds them again by name
 * with linear scans. A bone or slot gets its place in its list as index when it is added, so the
 * number a name lookup returns is the one the object itself carries. The lists own their items
 * through unique_ptr, so the addresses handed out stay valid while the lists grow.
 */
#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

namespace {

template <class T>
int indexByName(const std::vector<std::unique_ptr<T>>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

void SkeletonData::setInfo(std::string version, float width, float height) {
    version_ = std::move(version);
    width_ = width;
    height_ = height;
}

void SkeletonData::addBone(std::unique_ptr<BoneData> bone) {
    // Taken before the push, so the first bone gets 0 and bones_[index] is the bone itself.
    bone->index = static_cast<int>(bones_.size());
    bones_.push_back(std::move(bone));
}

void SkeletonData::addSlot(std::unique_ptr<SlotData> slot) {
    slot->index = static_cast<int>(slots_.size());
    slots_.push_back(std::move(slot));
}

void SkeletonData::addSkin(std::unique_ptr<Skin> skin) {
    // Must come before the move, which empties `skin`; the pointer stays good because only
    // ownership moves, not the object.
    if (!defaultSkin_ && skin->getName() == "default") defaultSkin_ = skin.get();
    skins_.push_back(std::move(skin));
}

void SkeletonData::addAnimation(std::unique_ptr<Animation> animation) {
    animations_.push_back(std::move(animation));
}

int SkeletonData::findBoneIndex(const std::string& name) const { return indexByName(bones_, name); }

const BoneData* SkeletonData::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : bones_[i].get();
}

int SkeletonData::findSlotIndex(const std::string& name) const { return indexByName(slots_, name); }

const SlotData* SkeletonData::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : slots_[i].get();
}

const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins_)
        if (s->getName() == name) return s.get();
    return nullptr;
}

const Animation* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animations_)
        if (a->getName() == name) return a.get();
    return nullptr;
}

}  // namespace engine::spine
