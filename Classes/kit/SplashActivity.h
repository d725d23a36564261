#pragma once

#include "engine/scene/Scene.h"

namespace engine {
class Sprite;
}

// The first scene: "Default.png" for 0.2 s, then the main menu at once.
class SplashActivity : public engine::Layer {
public:
    static constexpr const char* kPictureFile = "Default.png";
    static constexpr float kShowSeconds = 0.2f;

    static engine::Scene* createScene();
    static SplashActivity* create();
    bool init() override;

    // Replaces the running scene by the main menu, with no transition.
    void Navigate();

    engine::Sprite* splashPicture = nullptr;
};
