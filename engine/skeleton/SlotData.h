#pragma once

#include <string>

#include "engine/skeleton/Color.h"

namespace engine::spine {

struct BoneData;

enum class BlendMode { Normal, Additive, Multiply, Screen };

// A slot's set-up pose. Slots are listed in set-up draw order.
struct SlotData {
    int index = 0;
    std::string name;
    const BoneData* boneData = nullptr;
    Color color;
    std::string attachmentName;  // empty: no attachment in the set-up pose
    BlendMode blendMode = BlendMode::Normal;
};

}  // namespace engine::spine
