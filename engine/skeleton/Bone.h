#pragma once

#include "engine/skeleton/BoneData.h"

namespace engine::spine {

class Skeleton;

// A bone's current pose: the local transform that animations write, and the
// world transform (in the skeleton's space, which is the skeleton node's own
// space) that `updateWorldTransform` derives from it and the parent's.
//
// World transform: a point (lx, ly) in the bone's space lands at
//   (a*lx + b*ly + worldX, c*lx + d*ly + worldY).
class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;
    Bone(Bone&&) = default;

    const BoneData& getData() const { return *data_; }
    Skeleton& getSkeleton() const { return *skeleton_; }
    Bone* getParent() const { return parent_; }

    void setToSetupPose();
    // Parents must be up to date first; the skeleton updates in data order.
    void updateWorldTransform();

    // --- local pose (relative to the parent bone) ---
    float getX() const { return x_; }
    void setX(float x) { x_ = x; }
    float getY() const { return y_; }
    void setY(float y) { y_ = y; }
    // Degrees, counter-clockwise.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getScaleX() const { return scaleX_; }
    void setScaleX(float s) { scaleX_ = s; }
    float getScaleY() const { return scaleY_; }
    void setScaleY(float s) { scaleY_ = s; }
    float getShearX() const { return shearX_; }
    void setShearX(float s) { shearX_ = s; }
    float getShearY() const { return shearY_; }
    void setShearY(float s) { shearY_ = s; }

    // --- world transform ---
    float getA() const { return a_; }
    float getB() const { return b_; }
    float getC() const { return c_; }
    float getD() const { return d_; }
    float getWorldX() const { return worldX_; }
    float getWorldY() const { return worldY_; }
    // Direction of the bone's X and Y axes in the world, degrees.
    float getWorldRotationX() const;
    float getWorldRotationY() const;
    // Length of the bone's unit X and Y axes in the world.
    float getWorldScaleX() const;
    float getWorldScaleY() const;

    void localToWorld(float localX, float localY, float& worldX, float& worldY) const;
    void worldToLocal(float worldX, float worldY, float& localX, float& localY) const;

private:
    const BoneData* data_;
    Skeleton* skeleton_;
    Bone* parent_;
    float x_ = 0.f, y_ = 0.f, rotation_ = 0.f, scaleX_ = 1.f, scaleY_ = 1.f, shearX_ = 0.f, shearY_ = 0.f;
    float a_ = 1.f, b_ = 0.f, c_ = 0.f, d_ = 1.f, worldX_ = 0.f, worldY_ = 0.f;
};

}  // namespace engine::spine
