#pragma once

#include <box2d/box2d.h>

#include "phases/timed/TimedRound.h"

class HintAnimation;
class ParticleSetup;

// The maze drive: the truck, a picture on a Box2D body, is steered with four
// arrow buttons from the start at the bottom left to the destination at the
// top before the round's time runs out. Bodies and pictures meet at 32 points
// to the metre. The round around the drive (story card, countdown, bar,
// deadline, result popup, exits, back key) is the timed-round frame's.
class phase_joystick : public TimedRound {
public:
    static engine::Scene* createScene();
    static phase_joystick* create();

    phase_joystick();
    ~phase_joystick() override;
    void update(float dt) override;
    bool init() override;

    // Every touch that ends stops the car, whatever it began on.
    void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

    // The card's own close, 5.76 s after the start, unless its tag closed it.
    void storyGone();

    // The replay: a new maze scene at once, without a transition, that skips
    // the story card from now on.
    void viewReplace();
    // One edge fixture on `edgeBody`; the points are in window points and are
    // scaled once more by the window over fixed 1024 x 768 divisors.
    void createEdge(float x1, float y1, float x2, float y2, int group);
    // The round start: the car stops where it is, the bar empties and the
    // per-frame step runs again.
    void resetall() override;

    engine::Sprite* mazeSprite = nullptr;
    engine::Sprite* carSprite = nullptr;
    engine::Sprite* roadSprite = nullptr;
    // Degrees, clockwise: 0 up, 90 right, 180 down, 270 left.
    int carAngle = 0;
    bool moving = false;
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
    engine::Sprite* progressBarBack = nullptr;
    engine::Sprite* treeSprite = nullptr;
    engine::Label* exitLabel = nullptr;
    b2MouseJoint* mouseJoint = nullptr;
    b2MouseJointDef mouseJointDef;

protected:
    bool storyHidden() const override;
    void storyTagTapped() override { storyClosedByTag = true; }
    void roundStarting() override;
    // An arrival before the countdown leaves a popup up when the countdown's
    // own deadline comes due: that one ends nothing.
    bool mayEndRound() const override { return !resultShown && !popupOpen(); }
    void freezeRound() override;
    bool roundIsWon() const override { return arrived == 1; }
    void replayTapped() override { viewReplace(); }
    engine::Scene* createNextScene() override;
    bool playTouchBegan(engine::Touch* touch) override;
    const char* sceneName() const override { return "phase_joystick"; }

private:
    void listenForFingers();
    void buildSceneGraph();
    void buildWorld();
    void arrive();
    // The arrow under `touchPoint`, if any, takes the drive.
    void pressArrow();
    void stopCar();
};

// The running maze's particle layer and hint hand; null while no maze exists.
extern ParticleSetup* par_phase5;
extern HintAnimation* hint_phase6;
