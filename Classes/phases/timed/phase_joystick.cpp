/*
 * Plays a maze round on the TimedRound frame, in which arrow buttons drive a Box2D car to a
 * destination. init builds the sprites, then the story card, then the physics world, and starts
 * the per-frame update. A touch on an arrow only records direction, angle and moving; update steps
 * the world, copies body positions to the pictures and applies the drive. When the car's picture
 * meets the destination's, arrive halts the car and brings the end of the round forward. resetall
 * starts the update again for each countdown, after freezeRound or arrive has stopped it.
 */
#include "phases/timed/phase_joystick.h"

#include <array>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "kit/HintAnimation.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/Physics.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "road/Road.h"

using namespace engine;

// These globals point into the scene built last. While one maze replaces another both exist for a
// time, so a scene may clear them only if they are still its own children.
ParticleSetup* par_phase5 = nullptr;
HintAnimation* hint_phase6 = nullptr;

namespace {

// Bodies live in metres and pictures in points: a body at x 10 puts its picture at x 320.
constexpr float kPointsPerMetre = 32.f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kBodyPictureTag = 10000;
constexpr int kBodyPictureZ = 50;
constexpr int kNextHouse = 6;

// The maze's values of the timed round. The card has no slide-out and no
// countdown timer of its own: storyGone does both.
const TimedRoundTable kRound = {
    .entryDelay = 0.5f,
    .entrySound = "Panel Entry.mp3",
    .storyPicture = "phase5_Story_6.png",
    .captionSentence = "Ohh no Zivi has lost her way, help her to reached to the food fest.",
    .captionDesignScale = true,
    .voiceDelay = 1.3f,
    .voiceFile = "Ohh no Zivi has lost her way,help her to reached to the food fest.mp3",
    .stopEffectsOnStory = false,
    .slideOutDelay = -1.f,
    .countdownDelay = -1.f,
    .countdownZ = 50,
    .countdownFlatScale = false,
    .voicesOnBackground = false,
    .roundStartDelay = 2.5f,
    .barEmptiedAtCountdown = false,  // resetall empties it
    .barDelay = 3.0f,
    .barSeconds = 40.f,
    .deadline = 43.f,
    .popupZ = 110,
    .levelButtonClosesGate = false,
    .nextTestedLast = true,
    .popupButtonsCancelTimers = false,
    .backKeyRestartsInputTimer = false,
    .backKeyRearm = 3.0f,
};

// Which scale a sprite rests at: each axis by its own screen scale, or one of the kit's two
// variants.
enum class Rest { Design, YVariant, XVariant };

// The member pointer lets one loop both create a sprite and store it in the field that the frame
// or the play reads later.
struct SpriteRow {
    Sprite* phase_joystick::*member;
    const char* file;
    Vec2 position;  // design units
    int z;
    Rest scale;
};

// The scene graph up to the time bar, in the order it is added.
const std::array<SpriteRow, 10> kSprites = {{
    {&phase_joystick::background, "P5_ipad_background.png", {384, 512}, 0, Rest::Design},
    {&phase_joystick::roadSprite, "road.png", {322, 386}, 0, Rest::Design},
    {&phase_joystick::sourceSprite, "Phase5_source.png", {70, 6}, 0, Rest::Design},
    {&phase_joystick::destinationSprite, "Phase5_destination.png", {533, 924}, 0, Rest::Design},
    {&phase_joystick::menuButton, "menu.png", {70, 950}, 100, Rest::XVariant},
    {&phase_joystick::upArrow, "P5_up.png", {639, 196}, 60, Rest::YVariant},
    {&phase_joystick::downArrow, "P5_down.png", {642, 55}, 60, Rest::YVariant},
    {&phase_joystick::leftArrow, "P5_left.png", {570, 126}, 60, Rest::YVariant},
    {&phase_joystick::rightArrow, "p5_right.png", {712, 126}, 60, Rest::YVariant},
    {&phase_joystick::progressBarBack, "phase5_panelback.png", {397, 968}, 2, Rest::Design},
}};
// Kept out of kSprites because it is added after the time bar. The maze and car pictures share its
// z of 50 but are added later, so they are drawn over it.
const SpriteRow kTree = {&phase_joystick::treeSprite, "phase5_tree.png", {267, 35}, 50, Rest::Design};

// What holding each arrow does, by direction (1..4; 0 unused).
struct DriveRow {
    int angle;     // of the picture, degrees clockwise
    b2Vec2 force;  // newtons
    bool alongX;   // the velocity component kept is x (else y)
};
// Indexed directly by direction, so the rows must stay in this order; the unused first row lets 0
// mean no direction.
const std::array<DriveRow, 5> kDrive = {{
    {0, {0, 0}, false},
    {0, {0, 50}, false},     // 1 up
    {180, {0, -50}, false},  // 2 down
    {270, {-50, 0}, true},   // 3 left
    {90, {50, 0}, true},     // 4 right
}};

// The arrows in the order a touch tests them, with the direction each sets.
struct ArrowRow {
    Sprite* phase_joystick::*member;
    int direction;
    bool tapSound;  // "Other button.mp3" after the arrow's own sound
};
// The first arrow whose box holds the touch wins, so the order matters only where boxes overlap.
const std::array<ArrowRow, 4> kArrows = {{
    {&phase_joystick::upArrow, 1, false},
    {&phase_joystick::downArrow, 2, true},
    {&phase_joystick::rightArrow, 4, true},
    {&phase_joystick::leftArrow, 3, true},
}};

Vec2 restScale(Rest rest) {
    switch (rest) {
        case Rest::YVariant:
            return yVariantScale();
        case Rest::XVariant:
            return xVariantScale();
        case Rest::Design:
            break;
    }
    return {ScreenScaleX(), ScreenScaleY()};
}

Sprite* addRow(phase_joystick* scene, const SpriteRow& row) {
    Sprite* sprite = createSprite(scene, row.file, design(row.position), row.z);
    const Vec2 scale = restScale(row.scale);
    sprite->setScale(scale.x, scale.y);
    scene->*row.member = sprite;
    return sprite;
}

}  // namespace

Scene* phase_joystick::createScene() {
    return sceneHolding(phase_joystick::create(), "phase_joystick: the maze");
}

phase_joystick* phase_joystick::create() { return createInitialised<phase_joystick>(); }

// The base keeps a reference to the table, which is static and outlives the scene. In it barDelay
// 3.0 plus barSeconds 40 equals the deadline of 43, so the bar is full just when time runs out.
phase_joystick::phase_joystick() : TimedRound(kRound) {}

phase_joystick::~phase_joystick() {
    // When viewReplace swaps scenes, the new maze's init has already set the globals before this
    // runs; clearing them without the parent test would take them from the new scene.
    if (par_phase5 && par_phase5->getParent() == this) par_phase5 = nullptr;
    if (hint_phase6 && hint_phase6->getParent() == this) hint_phase6 = nullptr;
    // The world owns its bodies, fixtures and joints, so carBody, mouseJoint and the others must
    // not be freed separately.
    delete world;
}

bool phase_joystick::init() {
    if (!Layer::init()) return false;
    scheduleOnce(&phase_joystick::EnabledKeyBack, 3.0f);
    GoogleAnalytics::sendScreen("KOVRA_PhaseJoystick");

    par_phase5 = ParticleSetup::create();
    if (par_phase5) addChild(par_phase5, 100);
    hint_phase6 = HintAnimation::create();
    if (hint_phase6) {
        hint_phase6->setScale(0.7f);
        addChild(hint_phase6, 100);
    }

    // Has to precede CreateStory: the frame uses background, progressBar and menuButton but does
    // not build them.
    buildSceneGraph();
    CreateStory();
    buildWorld();
    scheduleUpdate();
    // Input stays shut for the first 0.5 s, the time before the card begins to slide in.
    Touch_Disable();
    scheduleOnce(&phase_joystick::Touch_Enable, 0.5f);
    // A rebuilt maze hides its card and CreateStory has already asked for the countdown, so
    // storyGone is left out. On a first visit with no tap, storyGone runs at 5.76 s, replayView at
    // 6.76 s and the deadline falls at 49.76 s.
    if (!viewreplace) scheduleOnce(&phase_joystick::storyGone, 5.76f);
    listenForFingers();
    return true;
}

// The arrows are played with two fingers at once, and a touch the system
// takes away stops the car as a lifted finger does.
void phase_joystick::listenForFingers() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchesBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchesMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchesEnded(t, e); };
    // This copies the handler, so it has to follow the assignment of onTouchEnded; before it, the
    // copy would be empty.
    listener->onTouchCancelled = listener->onTouchEnded;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void phase_joystick::buildSceneGraph() {
    for (const SpriteRow& row : kSprites) addRow(this, row);

    progressBar = ProgressTimer::create(Sprite::create("phase5_panelfront.png"));
    progressBar->setType(ProgressTimer::Type::BAR);
    // Midpoint x 0 with a change rate along x only makes the bar fill from left to right at full
    // height.
    progressBar->setMidpoint({0, 0});
    progressBar->setBarChangeRate({1, 0});
    progressBar->setPercentage(0);
    progressBar->setPosition(design({395, 971}));
    addChild(progressBar, 2);

    addRow(this, kTree);

    // "Exit" is the same word in every language; only its font follows the language.
    exitLabel = LanguageID == 13 ? Label::createWithTTF("Exit", "Big_Bottom_Typeface_Normal.ttf", 30)
                                 : Label::createWithSystemFont("Exit", "Arial", 30);
    exitLabel->setTextColor(Color4B(255, 255, 0, 255));
    addChild(exitLabel, 50);
    exitLabel->setPosition(design({635, 792}));
    exitLabel->setDimensions(200, 150);
}

void phase_joystick::buildWorld() {
    // The outlines have to be loaded before AddBodyUsingShapes asks for them by name.
    AddGB2ShapeFile("MazeNew.plist");
    AddGB2ShapeFile("Untitled1111.plist");

    // With no gravity nothing pulls the car down the screen; its motion comes from the arrows, the
    // joint and contacts.
    gravity.Set(0, 0);
    world = new b2World(gravity);
    world->SetContinuousPhysics(true);
    world->SetAllowSleeping(false);

    // A default definition makes a static body with no user data, which is why update finds no
    // picture for these two.
    b2BodyDef still;
    groundBody = world->CreateBody(&still);
    edgeBody = world->CreateBody(&still);

    const float uniform = (ScreenScaleX() + ScreenScaleY()) / 2;
    mazeSprite = Sprite::create("road_1.png");
    addChild(mazeSprite, kBodyPictureZ, kBodyPictureTag);
    mazeSprite->setScale(uniform);
    carSprite = Sprite::create("P5_car.png");
    addChild(carSprite, kBodyPictureZ, kBodyPictureTag);
    carSprite->setScale(uniform);

    AddBodyUsingShapes(world, mazeSprite, "road_1", 322 * ScreenScaleX(), 386 * ScreenScaleY(), false);
    carBody = AddBodyUsingShapes(world, carSprite, "P5_car", 168 * ScreenScaleX(), 60 * ScreenScaleY(), true);
    // Walls cannot turn the car; its angle changes only when update sets it to match the picture.
    carBody->SetFixedRotation(true);
    // A disabled body neither moves nor collides. pressArrow enables it and stopCar disables it
    // again.
    carBody->SetEnabled(false);

    // The inertia is read after rotation was fixed; a car shape centred on
    // its body gives a joint too weak to hold the car back.
    mouseJointDef.bodyA = groundBody;
    mouseJointDef.bodyB = carBody;
    const Vec2 target = carSprite->getPosition() / kPointsPerMetre;
    mouseJointDef.target.Set(target.x, target.y);
    // With rotation fixed, the inertia is just mass times the squared distance from the body's
    // origin to its centre of mass. A mass of 2 kg with the centre 0.1 m off gives 0.02, so a
    // maxForce of 20 N against an arrow's 50 N.
    mouseJointDef.maxForce = 1000.f * carBody->GetInertia();
    mouseJointDef.collideConnected = false;
    // Turns 5 Hz and a damping ratio of 1, which settles without swinging, into the stiffness and
    // damping the joint takes. It reads the car's mass, so the car must have its shapes by now.
    b2LinearStiffness(mouseJointDef.stiffness, mouseJointDef.damping, 5.0f, 1.0f, groundBody, carBody);
    mouseJoint = static_cast<b2MouseJoint*>(world->CreateJoint(&mouseJointDef));

    const float sx = ScreenScaleX(), sy = ScreenScaleY();
    // Two edges leave the same corner by the car's start, one along the bottom and one up the left
    // side.
    createEdge(3 * sx, 4 * sy, 233 * sx, 2 * sy, -1);
    createEdge(3 * sx, 4 * sy, 2 * sx, 76 * sy, -1);
}

// Takes points in a 1024 by 768 frame, stretches them to the window and converts them to metres.
// In a window 2048 wide, x 64 becomes 64 * 2048 / 1024 / 32 = 4 m.
void phase_joystick::createEdge(float x1, float y1, float x2, float y2, int group) {
    const Size win = Director::getInstance()->getWinSize();
    auto metres = [&](float x, float y) {
        return b2Vec2(x * win.width / 1024 / kPointsPerMetre, y * win.height / 768 / kPointsPerMetre);
    };
    b2EdgeShape edge;
    edge.SetTwoSided(metres(x1, y1), metres(x2, y2));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    // Fixtures that share a negative group never collide with each other; against fixtures outside
    // the group the usual filter applies.
    fixture.filter.groupIndex = static_cast<int16>(group);
    // The world copies the shape here, so the local edge may go out of scope afterwards.
    edgeBody->CreateFixture(&fixture);
}

void phase_joystick::update(float dt) {
    // The step comes first, so the force and velocity set further down act in the next frame.
    world->Step(dt, 10, 10);
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        auto* node = reinterpret_cast<Node*>(body->GetUserData().pointer);
        if (node) node->setPosition(Vec2(body->GetPosition().x, body->GetPosition().y) * kPointsPerMetre);
    }
    carSprite->setRotation(static_cast<float>(carAngle));
    // An idle car ends the frame here, so arrival is tested only while an arrow drives it.
    if (!moving || direction < 1 || direction > 4) return;

    const DriveRow& drive = kDrive[direction];
    driveForce = drive.force;
    const b2Vec2 now = carBody->GetLinearVelocity();
    // Drops the sideways part of the motion so the car follows the arrow's axis: a velocity of (3,
    // -1) while right is held becomes (3, 0). Speed along the axis is kept, and the force goes on
    // adding to it.
    const b2Vec2 kept = drive.alongX ? b2Vec2(now.x, 0) : b2Vec2(0, now.y);
    carBody->ApplyForceToCenter(driveForce, true);
    carBody->SetLinearVelocity(kept);
    // Pictures turn clockwise in degrees, Box2D anticlockwise in radians, hence the sign: 90 for
    // right becomes about -1.571. The position is passed back unchanged, so only the shape turns.
    carBody->SetTransform(carBody->GetPosition(), -carSprite->getRotation() * kDegreesToRadians);

    if (carSprite->getBoundingBox().intersectsRect(destinationSprite->getBoundingBox())) arrive();

    log("x %f y %f", driveForce.x, driveForce.y);
    log("LinearValocityX %f y %f", kept.x, kept.y);
}

void phase_joystick::arrive() {
    // Once only: after the round start runs the step again, a press while
    // the car still overlaps the destination is an ordinary drive.
    if (arrived == 1) return;
    arrived = 1;
    if (par_phase5) par_phase5->ResetParticle(true, design({384, 512}), 0.1f, true);
    stopCar();
    // Stops the stepping until resetall starts it again, so the car stays put while the popup is
    // awaited.
    unscheduleUpdate();
    progressBar->stopAllActions();
    playEffect("Congratulations to reach your destination.mp3");
    // Replaces the 43 s deadline: the popup comes 3.9 s after the car arrives.
    endRoundEarly(3.9f);
}

// Disabling the body is what halts the car at once; without gravity or an arrow it could otherwise
// coast on. It uses carBody, so buildWorld must have run.
void phase_joystick::stopCar() {
    direction = 0;
    moving = false;
    driveForce.SetZero();
    carBody->SetEnabled(false);
}

bool phase_joystick::playTouchBegan(Touch* touch) {
    (void)touch;
    pressArrow();
    return true;  // the menu button is tested whether or not an arrow was hit
}

void phase_joystick::pressArrow() {
    for (const ArrowRow& row : kArrows) {
        Sprite* arrow = this->*row.member;
        // The arrows are direct children of this layer, so their boxes and touchPoint share one
        // space.
        if (!arrow->getBoundingBox().containsPoint(touchPoint)) continue;
        if (hint_phase6) hint_phase6->HideHint();
        playEffect("Tap Arrow Buttons.mp3");
        if (row.tapSound) TapSound();
        ScaleInOutEffectOnce(arrow);
        // A later press simply overwrites the direction, so a second finger can turn the car while
        // the first is still down.
        direction = row.direction;
        carAngle = kDrive[row.direction].angle;
        moving = true;
        // Without this the force in update would have no effect, since stopCar leaves the body
        // disabled.
        carBody->SetEnabled(true);
        return;
    }
}

void phase_joystick::onTouchesEnded(Touch* touch, Event* event) {
    TimedRound::onTouchesEnded(touch, event);
    // The lift of any claimed finger stops the car, even while another still rests on an arrow.
    stopCar();
    log("ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint.x, touchPoint.y);
}

void phase_joystick::resetall() {
    // Runs 2.5 s into replayView, before the bar starts to fill at 3.0 s, so the fill begins from
    // empty.
    progressBar->setPercentage(0);
    carAngle = 0;
    stopCar();
    carSprite->setRotation(0);
    // In the first round update is already running, after a finished round it is not; dropping it
    // first leaves exactly one schedule in both cases.
    unscheduleUpdate();
    scheduleUpdate();
}

void phase_joystick::viewReplace() {
    // Set before the new scene is built, because its init and storyHidden read the flag to skip
    // the card.
    viewreplace = true;
    Scene* again = createScene();
    if (!again) {
        logError("phase_joystick: the maze could not be built again; staying");
        // On failure the old maze stays on screen, so touch and the back key are given back to it.
        Touch_Enable();
        EnabledKeyBack();
        return;
    }
    Director::getInstance()->replaceScene(again);
}

bool phase_joystick::storyHidden() const { return viewreplace; }

void phase_joystick::storyGone() {
    // A tap on the tag has already slid the card out and asked for replayView; going on would
    // repeat the exit sound and could start another countdown.
    if (storyClosedByTag) return;
    scheduleOnce(&phase_joystick::replayView, 1.0f);
    playEffect("Panel Exit.mp3");
    storyLayer->runAction(EaseElasticInOut::create(MoveTo::create(1.0f, design({-1300, 0})), 1.0f));
}

void phase_joystick::roundStarting() {
    Touch_Disable();
    // Input opens as the bar starts, half a second after resetall has put the car at rest.
    scheduleOnce(&phase_joystick::Touch_Enable, 3.0f);
    if (viewreplace || !hint_phase6) return;
    // The hand taps the arrow pad's spot below the screen over and over.
    const float x = 620 * ScreenScaleX(), y = -100 * ScreenScaleY();
    // Start and end are the same point, so the hand taps on the spot; the repeat count is the
    // largest int, and pressArrow is what hides the hint.
    hint_phase6->OneWayHintAnimation(3.0f, x, y, x, y, 2147483647, 1);
}

// Keeps the car from moving behind the popup; resetall undoes it in the next round.
void phase_joystick::freezeRound() { unscheduleUpdate(); }

Scene* phase_joystick::createNextScene() {
    PhaseFactory next = phaseForHouse(kNextHouse);
    // No factory for the next house gives null, which nextRedirct passes on to leaveFor.
    return next ? next() : nullptr;
}
