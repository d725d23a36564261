#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/skeleton/Attachment.h"

namespace engine::spine {

// Attachments by (slot index, attachment name). A skeleton looks in its
// current skin first, then in the data's default skin.
class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    const std::string& getName() const { return name_; }
    // Replaces an attachment of the same slot and name.
    void setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    size_t size() const { return attachments_.size(); }

    template <class F>
    void forEach(F&& f) const {
        for (const auto& [key, attachment] : attachments_) f(key.first, key.second, *attachment);
    }

private:
    std::string name_;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>, std::less<>> attachments_;
};

}  // namespace engine::spine
