#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/Color.h"
#include "engine/skeleton/Slot.h"

namespace engine::spine {

class Attachment;
class Skin;
class SkeletonData;

// One posed instance of skeleton data. The data must outlive it.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return *data_; }
    // In data order (parents first); indices match the data's.
    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }
    Bone* getRootBone() { return bones_.empty() ? nullptr : &bones_.front(); }

    // Null when no bone or slot has that name.
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    // World transforms of all bones from their local poses.
    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    // Set-up colours, attachments and draw order.
    void setSlotsToSetupPose();

    // The current skin (null: only the data's default skin). Slots keep what
    // they show, looked up again by name in the new skin.
    const Skin* getSkin() const { return skin_; }
    // False (and no change) when the data has no skin of that name.
    bool setSkin(const std::string& skinName);
    // From the current skin, else the default skin; null when neither has it.
    Attachment* getAttachment(int slotIndex, const std::string& attachmentName) const;
    // Shows an attachment on a slot by name; an empty name clears the slot.
    // False when the slot or the attachment does not exist.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    // Multiplies every slot's colour when drawn.
    Color color;
    // Placement of the root bone; the skeleton node keeps these at 0 and 1 and
    // places and mirrors itself instead.
    float getX() const { return x_; }
    float getY() const { return y_; }
    void setPosition(float x, float y) { x_ = x, y_ = y; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }

    // Axis-aligned box, in the skeleton's space, around the corners of every
    // region attachment that shows (its slot's and its own alpha above 0), at the current
    // world transforms. An empty rectangle at (0, 0) when nothing shows.
    Rect getBounds() const;

private:
    const SkeletonData* data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    const Skin* skin_ = nullptr;
    float x_ = 0.f, y_ = 0.f, scaleX_ = 1.f, scaleY_ = 1.f;
};

}  // namespace engine::spine
