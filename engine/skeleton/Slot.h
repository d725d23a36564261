#pragma once

#include "engine/skeleton/Color.h"
#include "engine/skeleton/SlotData.h"

namespace engine::spine {

class Attachment;
class Bone;
class Skeleton;

// A slot's current state: the attachment it shows and its colour.
class Slot {
public:
    Slot(const SlotData& data, Bone& bone, Skeleton& skeleton);
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    Slot(Slot&&) = default;

    const SlotData& getData() const { return *data_; }
    Bone& getBone() const { return *bone_; }
    Skeleton& getSkeleton() const { return *skeleton_; }

    // Multiplies the attachment's colour; alpha 0 hides the slot (and keeps it
    // out of the skeleton's bounding box). Colour timelines write it.
    Color color;
    Color& getColor() { return color; }
    const Color& getColor() const { return color; }
    void setColor(const Color& c) { color = c; }

    // Null: the slot shows nothing.
    Attachment* getAttachment() const { return attachment_; }
    void setAttachment(Attachment* attachment) { attachment_ = attachment; }

    // The set-up colour and the set-up attachment (looked up in the skeleton's
    // skins).
    void setToSetupPose();

private:
    const SlotData* data_;
    Bone* bone_;
    Skeleton* skeleton_;
    Attachment* attachment_ = nullptr;
};

}  // namespace engine::spine
