#pragma once

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine

class ParticleSetup;

// The level map: a tall map scrolled with a finger, whose seven houses open
// phases one to seven; the back button and the back key lead to the menu.
class Levelscreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Levelscreen* create();

    ~Levelscreen() override;
    void update(float dt) override;
    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    void EnabledKeyBack();
    void Touch_Enable();
    void Touch_Disable();
    void RandomEffect();
    void LoadVeskPromotion();
    void redirectMethod();

    // Only its y moves, within [-1000 x ScreenScaleY, 0].
    engine::Layer* mapLayer = nullptr;
    engine::Sprite* mapBackground = nullptr;
    engine::Sprite* houses[8] = {};   // 1..7
    engine::Sprite* candies[8] = {};  // 1..7
    engine::Sprite* balloon = nullptr;
    engine::Sprite* backButton = nullptr;
    engine::Sprite* clouds[4] = {};  // 1..3

    // In the scene layer's space.
    engine::Vec2 touchPoint;
    engine::Vec2 touchStartPoint;
    // Touch-down y minus the map's y at touch-down.
    float dragOffset = 0.f;

private:
    void buildMap();
    void buildBackButton();
    void buildClouds();
    void scrollToLastHouse();
    void openHouse(int n, const engine::Vec2& onScreen);
    bool houseHit(int n, const engine::Vec2& point, engine::Vec2& onScreen) const;
    // Makes the map usable again after a scene change that could not happen.
    void stayOnMap(const char* reason);

    engine::EventListenerKeyboard* keyListener_ = nullptr;
};

// This scene's particle layer; points into the running map.
extern ParticleSetup* Level_prtcl;
