#pragma once

#include <array>
#include <string>

#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Color.h"

namespace engine::spine {

class Bone;
struct AtlasRegion;

// A rectangle of an atlas region placed in its bone's space. Positions and
// sizes are already multiplied by the read scale; rotation is degrees,
// counter-clockwise.
class RegionAttachment : public Attachment {
public:
    // Corners in this order: bottom-left, bottom-right, top-right, top-left.
    using Quad = std::array<float, 8>;  // x0, y0, x1, y1, ...

    RegionAttachment(std::string name, std::string path)
        : Attachment(std::move(name)), path_(std::move(path)) {}
    Type getType() const override { return Type::Region; }

    const std::string& getPath() const { return path_; }
    float x = 0.f, y = 0.f;
    float rotation = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float width = 0.f, height = 0.f;
    Color color;

    // Binds the region and works out the corners in the bone's space; call
    // after changing the fields above.
    void setRegion(const AtlasRegion* region);
    const AtlasRegion* getRegion() const { return region_; }
    const Quad& getOffsets() const { return offsets_; }

    // The corners in the skeleton's space through the bone's world transform.
    void computeWorldVertices(const Bone& bone, Quad& out) const;

private:
    void updateOffsets();

    std::string path_;
    const AtlasRegion* region_ = nullptr;
    Quad offsets_{};
};

}  // namespace engine::spine
