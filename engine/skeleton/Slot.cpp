/*
 * Puts a slot into its set-up colour and attachment, at construction and on request.
 */
#include "engine/skeleton/Slot.h"

#include "engine/skeleton/Skeleton.h"

namespace engine::spine {

Slot::Slot(const SlotData& data, Bone& bone, Skeleton& skeleton)
    : data_(&data), bone_(&bone), skeleton_(&skeleton) {
    // Looks up the attachment through the skeleton, which must be able to answer while its slots
    // are being built.
    setToSetupPose();
}

void Slot::setToSetupPose() {
    color = data_->color;
    attachment_ = data_->attachmentName.empty()
                      ? nullptr
                      : skeleton_->getAttachment(data_->index, data_->attachmentName);
}

}  // namespace engine::spine
