#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace engine::spine {

class Atlas;

// Reads skeleton JSON as the editor exports it, in the 3.5-3.7 layout (skins
// as an object keyed by skin name) and the 3.8 layout (skins as an array).
// Lengths and positions (bone lengths and offsets, attachment offsets and
// sizes, translate keys, the skeleton's size) are multiplied by the scale.
// Region attachments take their pictures from the atlas; the other kinds of
// attachment, and constraints, are skipped.
class SkeletonJson {
public:
    // The atlas is not owned and must outlive the data read with it.
    explicit SkeletonJson(Atlas* atlas) : atlas_(atlas) {}

    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }

    // The most bytes a skeleton file may have; a larger one is refused from
    // its size, unread. The game's skeletons are a few hundred kilobytes.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Null on failure, with the reason in getError(): the file cannot be read
    // or is too large, is not JSON, or names a bone, slot or region that does
    // not exist.
    std::unique_ptr<SkeletonData> readSkeletonDataFile(const std::string& file);
    std::unique_ptr<SkeletonData> readSkeletonData(const std::string& jsonText);

    // Why the last read failed; empty after a read that succeeded.
    const std::string& getError() const { return error_; }

private:
    Atlas* atlas_;
    float scale_ = 1.f;
    std::string error_;
};

}  // namespace engine::spine
