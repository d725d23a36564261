#pragma once

#include <string>

namespace engine::spine {

// Something a slot can show. Only region attachments are drawn; the other
// kinds of the format are skipped when a skeleton is read.
class Attachment {
public:
    enum class Type { Region };

    explicit Attachment(std::string name) : name_(std::move(name)) {}
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& getName() const { return name_; }
    virtual Type getType() const = 0;

private:
    std::string name_;
};

}  // namespace engine::spine
