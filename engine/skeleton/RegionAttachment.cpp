/*
 * Places an atlas region's packed pixels as a rectangle in bone space, then carries its corners
 * into skeleton space on request. Binding a region runs updateOffsets, which caches the four
 * corners in offsets_; computeWorldVertices combines that cache with the bone's current world
 * transform. A changed size, position or scale therefore has no effect until setRegion runs again.
 */
#include "engine/skeleton/RegionAttachment.h"

#include <cmath>
#include <numbers>

#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Bone.h"

namespace engine::spine {

void RegionAttachment::setRegion(const AtlasRegion* region) {
    region_ = region;
    updateOffsets();
}

void RegionAttachment::updateOffsets() {
    // The attachment's width and height span the region's original size, so
    // stripped whitespace keeps its share of the rectangle.
    float origW = region_ && region_->originalWidth > 0 ? static_cast<float>(region_->originalWidth) : width;
    float origH =
        region_ && region_->originalHeight > 0 ? static_cast<float>(region_->originalHeight) : height;
    float packedW = region_ ? static_cast<float>(region_->width) : width;
    float packedH = region_ ? static_cast<float>(region_->height) : height;
    float offX = region_ ? static_cast<float>(region_->offsetX) : 0.f;
    float offY = region_ ? static_cast<float>(region_->offsetY) : 0.f;
    // Units per original pixel, or 0 when there is no size to divide by. At scale 1, a 100-wide
    // attachment on a region originally 50 wide, packed to 40 with offsetX 5, gets 2 per pixel:
    // left is -50 + 10 = -40 and right is -40 + 80 = 40.
    float perPixelX = origW > 0.f ? width / origW * scaleX : 0.f;
    float perPixelY = origH > 0.f ? height / origH * scaleY : 0.f;

    float left = -width / 2.f * scaleX + offX * perPixelX;
    float bottom = -height / 2.f * scaleY + offY * perPixelY;
    float right = left + packedW * perPixelX;
    float top = bottom + packedH * perPixelY;

    // Scale is already in the corners, so x and y, added last, are neither scaled nor turned.
    float rad = rotation * std::numbers::pi_v<float> / 180.f;
    float c = std::cos(rad), s = std::sin(rad);
    const float corners[8] = {left, bottom, right, bottom, right, top, left, top};
    for (int i = 0; i < 8; i += 2) {
        float lx = corners[i], ly = corners[i + 1];
        offsets_[i] = lx * c - ly * s + x;
        offsets_[i + 1] = lx * s + ly * c + y;
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, Quad& out) const {
    const float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
    const float wx = bone.getWorldX(), wy = bone.getWorldY();
    for (int i = 0; i < 8; i += 2) {
        float ox = offsets_[i], oy = offsets_[i + 1];
        out[i] = a * ox + b * oy + wx;
        out[i + 1] = c * ox + d * oy + wy;
    }
}

}  // namespace engine::spine
