#include "engine/skeleton/Bone.h"

#include <cmath>
#include <numbers>

#include "engine/skeleton/Skeleton.h"

namespace engine::spine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
constexpr float kRadToDeg = 180.f / std::numbers::pi_v<float>;

}  // namespace

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : data_(&data), skeleton_(&skeleton), parent_(parent) {
    setToSetupPose();
}

void Bone::setToSetupPose() {
    const BoneData& d = *data_;
    x_ = d.x, y_ = d.y, rotation_ = d.rotation;
    scaleX_ = d.scaleX, scaleY_ = d.scaleY, shearX_ = d.shearX, shearY_ = d.shearY;
}

void Bone::updateWorldTransform() {
    // The local 2x2 part: X axis turned by rotation + shearX, Y axis by
    // rotation + 90 + shearY, each stretched by its scale.
    float rx = (rotation_ + shearX_) * kDegToRad;
    float ry = (rotation_ + 90.f + shearY_) * kDegToRad;
    float la = std::cos(rx) * scaleX_, lc = std::sin(rx) * scaleX_;
    float lb = std::cos(ry) * scaleY_, ld = std::sin(ry) * scaleY_;
    const float sx = skeleton_->getScaleX(), sy = skeleton_->getScaleY();

    if (!parent_) {
        a_ = la * sx, b_ = lb * sx, c_ = lc * sy, d_ = ld * sy;
        worldX_ = x_ * sx + skeleton_->getX();
        worldY_ = y_ * sy + skeleton_->getY();
        return;
    }

    float pa = parent_->a_, pb = parent_->b_, pc = parent_->c_, pd = parent_->d_;
    worldX_ = pa * x_ + pb * y_ + parent_->worldX_;
    worldY_ = pc * x_ + pd * y_ + parent_->worldY_;

    // The part of the parent's 2x2 that this bone inherits. The skeleton's
    // own flip (the sign of its scale) is always kept.
    switch (data_->transformMode) {
        case TransformMode::Normal:
            break;
        case TransformMode::OnlyTranslation:
            pa = sx, pb = 0.f, pc = 0.f, pd = sy;
            break;
        case TransformMode::NoRotationOrReflection: {
            float lenX = std::hypot(pa, pc), lenY = std::hypot(pb, pd);
            pa = std::copysign(lenX, sx), pb = 0.f, pc = 0.f, pd = std::copysign(lenY, sy);
            break;
        }
        case TransformMode::NoScale:
        case TransformMode::NoScaleOrReflection: {
            // Keep the direction of the parent's X axis at unit length and
            // put a unit Y axis square to it, on the mirrored side when the
            // mode keeps the mirroring.
            bool mirrored =
                data_->transformMode == TransformMode::NoScale ? pa * pd - pb * pc < 0.f : sx * sy < 0.f;
            float lenX = std::hypot(pa, pc);
            if (lenX > 0.f) pa /= lenX, pc /= lenX;
            pb = mirrored ? pc : -pc;
            pd = mirrored ? -pa : pa;
            break;
        }
    }
    a_ = pa * la + pb * lc;
    b_ = pa * lb + pb * ld;
    c_ = pc * la + pd * lc;
    d_ = pc * lb + pd * ld;
}

float Bone::getWorldRotationX() const { return std::atan2(c_, a_) * kRadToDeg; }
float Bone::getWorldRotationY() const { return std::atan2(d_, b_) * kRadToDeg; }
float Bone::getWorldScaleX() const { return std::hypot(a_, c_); }
float Bone::getWorldScaleY() const { return std::hypot(b_, d_); }

void Bone::localToWorld(float localX, float localY, float& worldX, float& worldY) const {
    worldX = a_ * localX + b_ * localY + worldX_;
    worldY = c_ * localX + d_ * localY + worldY_;
}

void Bone::worldToLocal(float worldX, float worldY, float& localX, float& localY) const {
    float det = a_ * d_ - b_ * c_;
    if (det == 0.f) {
        localX = localY = 0.f;
        return;
    }
    float dx = worldX - worldX_, dy = worldY - worldY_;
    localX = (dx * d_ - dy * b_) / det;
    localY = (dy * a_ - dx * c_) / det;
}

}  // namespace engine::spine
