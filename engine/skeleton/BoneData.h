#pragma once

#include <string>

namespace engine::spine {

// How much of its parent's world transform a bone inherits.
enum class TransformMode {
    Normal,
    OnlyTranslation,         // the parent's position only
    NoRotationOrReflection,  // the parent's scale, not its rotation or mirroring
    NoScale,                 // the parent's rotation and mirroring, not its scale
    NoScaleOrReflection,     // the parent's rotation only
};

// A bone's set-up pose. Lengths and positions are already multiplied by the
// read scale; angles are degrees, counter-clockwise.
struct BoneData {
    int index = 0;
    std::string name;
    const BoneData* parent = nullptr;  // listed before this bone
    float length = 0.f;
    float x = 0.f, y = 0.f;
    float rotation = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float shearX = 0.f, shearY = 0.f;
    TransformMode transformMode = TransformMode::Normal;
};

}  // namespace engine::spine
