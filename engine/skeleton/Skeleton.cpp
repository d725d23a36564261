/*
 * Builds a poseable instance of skeleton data and keeps its bones, slots, draw order and skin in
 * step. Bones and slots sit in vectors indexed as in the data, so name lookups ask the data for an
 * index. Changing a local pose leaves the world transforms stale until updateWorldTransform runs,
 * and getBounds reads those world values. Attachments chosen by name go through getAttachment,
 * which consults the current skin before the default one.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <limits>

#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

Skeleton::Skeleton(const SkeletonData& data) : data_(&data) {
    // Reserved once: bones and slots point at each other by address.
    bones_.reserve(data.getBones().size());
    // A parent must be listed before its children, because its address is taken from bones_ while
    // the vector is still filling.
    for (const auto& bd : data.getBones())
        bones_.emplace_back(*bd, *this, bd->parent ? &bones_[bd->parent->index] : nullptr);
    slots_.reserve(data.getSlots().size());
    for (const auto& sd : data.getSlots()) slots_.emplace_back(*sd, bones_[sd->boneData->index], *this);
    drawOrder_.reserve(slots_.size());
    for (Slot& s : slots_) drawOrder_.push_back(&s);
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    int i = data_->findBoneIndex(name);
    return i < 0 ? nullptr : &bones_[i];
}

Slot* Skeleton::findSlot(const std::string& name) {
    int i = data_->findSlotIndex(name);
    return i < 0 ? nullptr : &slots_[i];
}

void Skeleton::updateWorldTransform() {
    // Storage order puts parents first, so a child reads its parent's fresh matrix and one pass is
    // enough.
    for (Bone& b : bones_) b.updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < slots_.size(); ++i) drawOrder_[i] = &slots_[i];
    for (Slot& s : slots_) s.setToSetupPose();
}

bool Skeleton::setSkin(const std::string& skinName) {
    const Skin* skin = data_->findSkin(skinName);
    if (!skin) return false;
    // Set before the loop, because getAttachment reads skin_.
    skin_ = skin;
    for (Slot& s : slots_) {
        const Attachment* shown = s.getAttachment();
        // An empty slot falls back to its set-up attachment name, so a slot cleared earlier can
        // show something again. A name found in neither skin leaves the slot empty.
        const std::string& name = shown ? shown->getName() : s.getData().attachmentName;
        s.setAttachment(name.empty() ? nullptr : getAttachment(s.getData().index, name));
    }
    return true;
}

Attachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (skin_)
        if (Attachment* a = skin_->getAttachment(slotIndex, attachmentName)) return a;
    const Skin* fallback = data_->getDefaultSkin();
    return fallback ? fallback->getAttachment(slotIndex, attachmentName) : nullptr;
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    Slot* slot = findSlot(slotName);
    if (!slot) return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    Attachment* a = getAttachment(slot->getData().index, attachmentName);
    if (!a) return false;
    slot->setAttachment(a);
    return true;
}

Rect Skeleton::getBounds() const {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    RegionAttachment::Quad q;
    for (const Slot* s : drawOrder_) {
        const Attachment* a = s->getAttachment();
        if (!a || a->getType() != Attachment::Type::Region) continue;
        auto* region = static_cast<const RegionAttachment*>(a);
        // Written as a negated test so that a NaN alpha is skipped too. The skeleton's own colour
        // is not considered.
        if (!(s->color.a * region->color.a > 0.f)) continue;
        region->computeWorldVertices(s->getBone(), q);
        for (int i = 0; i < 8; i += 2) {
            minX = std::min(minX, q[i]), maxX = std::max(maxX, q[i]);
            minY = std::min(minY, q[i + 1]), maxY = std::max(maxY, q[i + 1]);
        }
    }
    // The limits are still crossed, +infinity above -infinity, if no corner was added.
    if (minX > maxX) return Rect::ZERO;
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine::spine
