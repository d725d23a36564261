#pragma once

#include "engine/scene/Scene.h"

namespace engine {
class Sprite;
}

// A pointing hand that shows the player where to drag: it slides from one
// point to another, vanishes, jumps back and slides again. Scenes read the
// hand's opacity to know whether a hint is on (0 = none showing).
class HintAnimation : public engine::Layer {
public:
    static constexpr const char* kHandFile = "Indication_Hand.png";
    // The hand is drawn this many design units right of the given points, so
    // that its fingertip is on them.
    static constexpr float kFingertipShift = 50.f;

    static HintAnimation* create();
    bool init() override;

    // After `delay` seconds the hand shows at full opacity 50 units right of
    // (fromX, fromY), then `repeatCount` times slides in `moveSeconds` to 50
    // units right of (toX, toY), hides, jumps back and shows again 0.2 s later.
    // Any count works: the cycles are repeated, not unrolled. During the delay
    // the hand keeps its old opacity and visibility. Points are in this layer's
    // own space.
    void OneWayHintAnimation(float delay, float fromX, float fromY, float toX, float toY, int repeatCount,
                             int moveSeconds);
    // Stops the hand, parks it far away and sets its opacity to 0; its
    // visibility stays as it is.
    void HideHint();

    engine::Sprite* hand = nullptr;
};
