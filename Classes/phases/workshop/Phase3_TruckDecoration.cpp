/*
 * Builds the decoration scene, keeps its input shut until it is ready, and handles the ways out of
 * it. init() lays out the nodes, starts the timers and begins listening for touches last. Every
 * exit made here to the map or the next phase either leaves or ends in stayInScene(), which gives
 * input back to the player. The back key closes one open card or popup per press, and leaves for
 * the map when it finds none.
 */
#include "phases/workshop/Phase3_TruckDecoration.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "kit/HintAnimation.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "road/Road.h"

using namespace engine;

ParticleSetup* P3_prtcl[5] = {};
HintAnimation* Hint = nullptr;

namespace {

// Counted from init(): the story card is created at 0.3 s, touches open at 2 s and the back key is
// armed at 3 s, so the card is there before the player can act.
constexpr float kEntryLockSeconds = 2.0f;
constexpr float kBackKeyDelay = 3.0f;
constexpr float kAfterBackKeyClose = 1.0f;
constexpr int kCatchHouse = 4;

}  // namespace

Scene* Phase3_TruckDecoration::createScene() {
    return sceneHolding(Phase3_TruckDecoration::create(), "Phase3_TruckDecoration: the truck decoration");
}

Phase3_TruckDecoration* Phase3_TruckDecoration::create() {
    return createInitialised<Phase3_TruckDecoration>();
}

// Clears only the globals whose node is still a child of this scene. If another decoration scene
// has already put its own nodes there, they stay. The test works here because this body runs
// before the base class destructor, while the children are still attached.
Phase3_TruckDecoration::~Phase3_TruckDecoration() {
    for (auto*& layer : P3_prtcl)
        if (layer && layer->getParent() == this) layer = nullptr;
    if (Hint && Hint->getParent() == this) Hint = nullptr;
}

void Phase3_TruckDecoration::update(float dt) { (void)dt; }

bool Phase3_TruckDecoration::init() {
    if (!Layer::init()) return false;

    GoogleAnalytics::sendScreen("KOVRA_Phase3_truckDecoration");
    scheduleOnce(&Phase3_TruckDecoration::EnabledKeyBack, kBackKeyDelay);

    // A slot whose layer could not be created stays null, so users of these globals have to test
    // them first.
    for (int slot = 1; slot <= 3; ++slot) {
        P3_prtcl[slot] = ParticleSetup::create();
        if (P3_prtcl[slot]) addChild(P3_prtcl[slot], 100);
    }
    Hint = HintAnimation::create();
    if (Hint) addChild(Hint, 50);

    SettouchEnableWithDuration(kEntryLockSeconds);
    currentPage = 1;

    const Vec2 sx_sy{ScreenScaleX(), ScreenScaleY()};
    background = createSprite(this, "P3_i-pad.png", design({384, 512}));
    background->setScale(sx_sy.x, sx_sy.y);

    scheduleOnce(&Phase3_TruckDecoration::CreateStory, 0.3f);

    CreateAll();
    CreateCheckList();

    const Vec2 rest = yVariantScale();
    checklistButton = createSprite(this, "P3_Checklistsmallbutton.png", design({69, 900}), 0);
    checklistButton->setScale(rest.x, rest.y);
    cameraButton = createSprite(this, "common_Camera_-button.png", design({53, 221}), 0);
    cameraButton->setScale(rest.x, rest.y);

    photoPopupLayer = Layer::create();
    addChild(photoPopupLayer, 102);
    // Scale 0 is the popup's closed state, not just its look: onKeyReleased() takes any x scale
    // above 0 as open.
    photoPopupLayer->setScale(0.f);
    photoBackdrop = createSprite(photoPopupLayer, "Complete_PopupBg.png", design({384, 512}), 1);
    photoFrame = createSprite(photoPopupLayer, "common_cameraframe.png", design({384, 512}), 2);
    photoHolder = createSprite(photoPopupLayer, "common_cameraframe.png", design({384, 512}), 1);
    photoHolder->setScale(0.8f * sx_sy.x, 0.84f * sx_sy.y);
    photoCloseButton = createSprite(photoPopupLayer, "common_close-button.png", design({710, 870}), 2);
    photoCloseButton->setScale(0.7f * sx_sy.x, 0.7f * sx_sy.y * BTN_ScaleY);
    saveButton = createSprite(photoPopupLayer, "common_imagesavebtn.png", design({600, 110}), 2);
    saveButton->setScale(rest.x, rest.y);

    const Vec2 corner = xVariantScale();
    menuButton = createSprite(this, "menu.png", design({190, 950}), 0);
    menuButton->setScale(corner.x, corner.y);
    nextButton = createSprite(this, "nextBtn.png", design({701, 950}), 100);
    nextButton->setScale(corner.x, corner.y);
    ScaleInOutEffect1(nextButton);
    nextButton->setVisible(false);

    listenForTouches(this);
    return true;
}

void Phase3_TruckDecoration::Touch_Disable() { setInputGate(false); }
void Phase3_TruckDecoration::Touch_Enable() { setInputGate(true); }

void Phase3_TruckDecoration::SettouchEnableWithDuration(float seconds) {
    Touch_Disable();
    scheduleOnce(&Phase3_TruckDecoration::Touch_Enable, seconds);
}

void Phase3_TruckDecoration::EnabledKeyBack() { armBackKey(this, keyListener_); }

// Undoes the input lock an exit may have set; without both calls a failed exit could leave the
// player in a scene that ignores them.
void Phase3_TruckDecoration::stayInScene(const char* reason) {
    logError("Phase3_TruckDecoration: %s; staying in the decoration", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Phase3_TruckDecoration::leaveOrStay(Scene* next, const char* what) {
    if (!leaveFor(next)) stayInScene((std::string(what) + " could not be built").c_str());
}

void Phase3_TruckDecoration::viewReplace() { leaveOrStay(buildLevelMap(), "the level map"); }

// Two failures end in staying: no factory for this house, caught here before the call, and a
// factory that returns null, caught by leaveOrStay().
void Phase3_TruckDecoration::NextRedirect() {
    PhaseFactory factory = phaseForHouse(kCatchHouse);
    if (!factory) {
        stayInScene("the catch phase is not built yet");
        return;
    }
    leaveOrStay(factory(), "the catch phase");
}

// The order of the tests decides what one press closes: story, then photo, then checklist. The
// checklist counts as open only when its x scale equals ScreenScaleX() exactly, so that value must
// match the one its opening ends on.
void Phase3_TruckDecoration::onKeyReleased(EventKeyboard::KeyCode code, Event* event) {
    (void)code;
    (void)event;
    if (storyShown()) {
        stopAllEffects();
        slideStoryOut();
    } else if (photoPopupLayer->getScaleX() > 0.f) {
        closePhotoPopup();
    } else if (checkListLayer->getScaleX() == ScreenScaleX()) {
        stopAllEffects();
        closeChecklist(true);
    } else {
        if (!leaveForMapByBackKey(this)) stayInScene("the level map could not be built");
        // Skips the timed lock below, which is meant for closing a popup; after a failed exit,
        // stayInScene() has already reopened input.
        return;
    }
    // Touches stay shut for the second after a close, then return together with the back key.
    Touch_Disable();
    scheduleOnce(&Phase3_TruckDecoration::EnabledKeyBack, kAfterBackKeyClose);
    scheduleOnce(&Phase3_TruckDecoration::Touch_Enable, kAfterBackKeyClose);
}
