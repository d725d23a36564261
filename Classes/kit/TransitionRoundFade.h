#pragma once

#include "engine/scene/TransitionScene.h"

// The round fade between two scenes: a circular picture over both scenes
// shrinks from scale 17 to its natural size in the first half, the scenes swap
// behind it, and it grows back to 17 in the second half. Input is off while it
// runs. The swap and the end are timed on the transition itself, so that the
// scene change happens on time even without its picture.
class TransitionRoundFade : public engine::TransitionScene {
public:
    static constexpr const char* kPictureFile = "RoundFade.png";
    static constexpr int kPictureTag = static_cast<int>(0xFADEFADEu);
    static constexpr int kPictureZ = 2;
    static constexpr float kWideScale = 17.f;

    // Null, with a log line, when `scene` is null.
    static TransitionRoundFade* create(float duration, engine::Scene* scene);

    void onEnter() override;
    void onExit() override;

private:
    void swapScenes();
    void finishFade();
};
