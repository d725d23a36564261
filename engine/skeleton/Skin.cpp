/*
 * Keeps attachments in an ordered map that owns them, keyed by slot index and name together.
 */
#include "engine/skeleton/Skin.h"

namespace engine::spine {

// Replacing an attachment destroys the old one, so pointers handed out for it earlier dangle.
void Skin::setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    attachments_[{slotIndex, name}] = std::move(attachment);
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    auto it = attachments_.find(std::pair<int, std::string>(slotIndex, name));
    return it == attachments_.end() ? nullptr : it->second.get();
}

}  // namespace engine::spine
