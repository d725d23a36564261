#pragma once

#include <box2d/box2d.h>

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
class Touch;
}  // namespace engine

class HintAnimation;
class ParticleSetup;

// The maze drive: the truck, a picture on a Box2D body, is steered with four
// arrow buttons from the start at the bottom left to the destination at the
// top before the round's time runs out. Bodies and pictures meet at 32 points
// to the metre.
class phase_joystick : public engine::Layer {
public:
    static engine::Scene* createScene();
    static phase_joystick* create();

    ~phase_joystick() override;
    void update(float dt) override;
    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    // The replay: a new maze scene at once, without a transition, that skips
    // the story card from now on.
    void viewReplace();
    // One edge fixture on `edgeBody`; the points are in window points and are
    // scaled once more by the window over fixed 1024 x 768 divisors.
    void createEdge(float x1, float y1, float x2, float y2, int group);
    // The round start: the car stops where it is, the bar empties and the
    // per-frame step runs again.
    void resetall();

    engine::Sprite* menuButton = nullptr;
    engine::Sprite* mazeSprite = nullptr;
    engine::Sprite* carSprite = nullptr;
    engine::Sprite* roadSprite = nullptr;
    // Degrees, clockwise: 0 up, 90 right, 180 down, 270 left.
    int carAngle = 0;
    bool moving = false;
    bool resultShown = false;
    bool roundWon = false;
    // 0 none, 1 up, 2 down, 3 left, 4 right.
    int direction = 0;
    b2Body* carBody = nullptr;
    b2World* world = nullptr;  // owned; its bodies and joints go with it
    b2Body* groundBody = nullptr;
    b2Body* edgeBody = nullptr;
    int arrived = 0;
    // Newtons, applied at the car's centre in the frame it is set.
    b2Vec2 driveForce{0.f, 0.f};
    bool storyClosedByTag = false;
    b2Vec2 gravity{0.f, 0.f};
    engine::Sprite* sourceSprite = nullptr;
    engine::Sprite* destinationSprite = nullptr;
    engine::Sprite* upArrow = nullptr;
    engine::Sprite* downArrow = nullptr;
    engine::Sprite* leftArrow = nullptr;
    engine::Sprite* rightArrow = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* progressBarBack = nullptr;
    // In this layer's space.
    engine::Vec2 touchPoint;
    engine::ProgressTimer* progressBar = nullptr;
    engine::Sprite* treeSprite = nullptr;
    engine::Label* exitLabel = nullptr;
    b2MouseJoint* mouseJoint = nullptr;
    b2MouseJointDef mouseJointDef;

private:
    void listenForFingers();
    void buildSceneGraph();
    void buildWorld();
    void arrive();
    // The arrow under `touchPoint` takes the drive; false when none is there.
    bool pressArrow();
    void stopCar();
};

// The running maze's particle layer and hint hand; null while no maze exists.
extern ParticleSetup* par_phase5;
extern HintAnimation* hint_phase6;
