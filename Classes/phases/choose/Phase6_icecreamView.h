#pragma once

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "phases/choose/CategoryPanel.h"

namespace engine {
class Label;
class Sprite;
class Touch;
}  // namespace engine

class ParticleSetup;
struct PhotoPopup;

// Phase 6, house 6: an ice cream is built on the stand from a cone, a
// flavour and a topping, chosen in that order through the category panel on
// the left edge. A checklist popup shows which parts are done, the camera
// photographs the scene, and once the topping is on the Next button leads on
// to the sorting phase.
//
// The story card is shown exactly while `storyLayer`'s x is 0. The checklist
// counts as open while `checkListOpen` is set (from the completing pick on,
// before it shows); the back key sees it open only at X scale ScreenScaleX.
// The photo popup is open while its X scale is above 0 and idle-open at
// exactly 1.
class Phase6_icecreamView : public CategoryPanel {
public:
    static constexpr int kCategories = 3;

    static engine::Scene* createScene();
    static Phase6_icecreamView* create();

    ~Phase6_icecreamView() override;
    bool init() override;
    // Does nothing and is never scheduled.
    void update(float dt) override;
    // Any released key counts as the back key.
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);

    void CreateStory();
    void Start_Vocal();
    // "tap button.mp3": the checklist button's and the checklist close button's sound.
    void Tap_Sound();
    void EnabledKeyBack();
    void levelReplace();
    void NextRedirect();

    engine::Layer* standLayer = nullptr;
    engine::Sprite* standBack = nullptr;
    engine::Sprite* standFront = nullptr;
    // By category: 1 cone, 2 flavour, 3 topping; hidden until a pick applies.
    engine::Sprite* standItemSprite[kCategories + 1] = {};

    engine::Layer* storyLayer = nullptr;
    engine::Sprite* storyPicture = nullptr;
    engine::Sprite* storyTag = nullptr;
    engine::Label* storyCaption = nullptr;

    engine::Layer* checkListLayer = nullptr;
    engine::Sprite* checkListBackdrop = nullptr;
    engine::Sprite* checkListBoard = nullptr;
    engine::Sprite* checkListBack[kCategories + 1] = {};
    engine::Sprite* checkListItem[kCategories + 1] = {};
    engine::Sprite* checkListCloseButton = nullptr;
    bool checkListOpen = false;

    engine::Layer* photoPopupLayer = nullptr;
    engine::Sprite* popupBackdrop = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Sprite* photoHolder = nullptr;
    engine::Sprite* photoCloseButton = nullptr;
    engine::Sprite* saveButton = nullptr;

    engine::Sprite* background = nullptr;
    engine::Sprite* decoration[kCategories + 1] = {};
    engine::Sprite* cameraFlash = nullptr;
    engine::Sprite* menuButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Sprite* checkListButton = nullptr;

    engine::Vec2 popupTouchPoint;
    engine::Vec2 checkListTouchPoint;

    bool iceCreamDone = false;

protected:
    engine::Vec2 flightTarget(int category) const override;
    void applyPick(int category, int item) override;
    bool phaseComplete() const override { return iceCreamDone; }
    void completePhase() override;

private:
    void buildStand();
    void buildCheckList();
    // The popup's parts, as the shared photo steps take them.
    PhotoPopup photoPopup();

    void openCheckList();
    void closeCheckListByButton();
    void closeCheckListByKey();
    void cameraShot();
    void savePhoto();
    void leaveForMap();
    void leaveForNext();
    // Hides or shows what stays out of the camera's photo, and puts the Next
    // button under or over the background.
    void setPhotoChrome(bool shown);
    // After a back-key close: input and the back key return a second later.
    void reopenAfterKey();
    // Makes the scene usable again after a scene change that could not happen.
    void stay(const char* reason);

    engine::EventListenerKeyboard* keyListener_ = nullptr;
};

// This scene's particle layer; points into the running ice-cream scene.
extern ParticleSetup* par_phase6;
