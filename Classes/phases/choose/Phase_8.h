#pragma once

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine
namespace engine::spine {
class SkeletonAnimation;
}

class ParticleSetup;
class SkeletonSprite;

// The last scene of the road: the girl in her outfit, holding the ice cream
// she built, in front of her truck inside a tablet frame. She and the truck
// can be dragged about (each turns to face the way it went), the scene can be
// shared, and the menu button or the back key lead to the level map.
class Phase_8 : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Phase_8* create();

    ~Phase_8() override;
    bool init() override;
    // Does nothing and is never scheduled.
    void update(float dt) override;
    // Only the back key (code 6) answers.
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    // Every touch is taken, so moves and ends always follow.
    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    void SettouchEnableWithDuration(float seconds);
    void Touch_Enable();
    void Touch_Disable();
    void EnabledKeyBack();
    void fullScreenPar();
    void viewReplace();
    void hideAll();
    void GirlIdleAnimationCall();
    void GirlIdleAnimation();

    engine::Sprite* menuButton = nullptr;
    engine::Sprite* shareButton = nullptr;
    // 0 nothing, 1 the girl, 2 the truck is being dragged.
    int dragTarget = 0;
    engine::Sprite* tabletFrame = nullptr;
    engine::Sprite* truck = nullptr;
    // In the scene layer's space.
    engine::Vec2 touchPoint;
    engine::Vec2 dragStartPoint;
    engine::Vec2 dragEndPoint;
    // Each is null when its picture or the bone could not be had, or (the ice
    // cream's parts) when its global is 0.
    SkeletonSprite* handSprite = nullptr;
    SkeletonSprite* coneSprite = nullptr;
    SkeletonSprite* flavourSprite = nullptr;
    SkeletonSprite* toppingSprite = nullptr;
    engine::spine::SkeletonAnimation* girl = nullptr;

private:
    void buildTruck();
    void buildGirl();
    void dressGirl();
    void putIceCreamInHand();
    // A picture on the girl's "Hand" bone; null (logged, nothing added) when
    // the picture or the bone is missing.
    SkeletonSprite* rideOnHand(const char* file, float x, float y);
    void setSlotAlpha(const char* slot, float alpha);
    void share();
    void stayHere(const char* reason);

    engine::EventListenerKeyboard* keyListener_ = nullptr;
};

// The final scene's particle layer; points into the running scene.
extern ParticleSetup* par_phase8;
