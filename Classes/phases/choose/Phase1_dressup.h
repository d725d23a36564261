#pragma once

#include <set>
#include <string>

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "phases/choose/CategoryPanel.h"

namespace engine {
class Label;
class Sprite;
class Touch;
}  // namespace engine
namespace engine::spine {
class SkeletonAnimation;
}

class ParticleSetup;
struct PhotoPopup;

// Phase 1, house 1: the girl in the middle is dressed from five categories
// (T-shirt, pants, apron, cap, shoes) through the category panel on the
// right edge; a photo of her can go to the gallery, and once every category
// has had a pick the Next button leads on to the truck.
//
// The story card is shown exactly while `storyLayer`'s x is 0; the photo
// popup counts as open while its X scale is above 0 and as idle-open at
// exactly 1. The panel's touches, and a finger's move and lift, are
// handled in CategoryPanel.
class Phase1_dressup : public CategoryPanel {
public:
    static engine::Scene* createScene();
    static Phase1_dressup* create();

    ~Phase1_dressup() override;
    bool init() override;
    void update(float dt) override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);

    void hideAll();
    void CreateStory();
    void Entry_Sound();
    void GirlIdleAnimationCall();
    void GirlIdleAnimation();
    void HappyAnimation();
    void viewCompletePar();
    void levelReplace();
    void NextRedirect();
    void cameraTap();
    void EnabledKeyBack();

    engine::spine::SkeletonAnimation* girl = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* carpet = nullptr;
    engine::Vec2 popupTouchPoint;
    engine::Layer* photoPopupLayer = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Sprite* saveButton = nullptr;
    engine::Sprite* popupBackdrop = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Sprite* photoHolder = nullptr;
    engine::Sprite* closeButton = nullptr;
    engine::Sprite* cameraFlash = nullptr;
    engine::Layer* storyLayer = nullptr;
    engine::Sprite* storyPicture = nullptr;
    engine::Sprite* storyTag = nullptr;
    engine::Label* storyCaption = nullptr;
    engine::Sprite* menuButton = nullptr;
    engine::Sprite* girlShadow = nullptr;
    engine::Sprite* nextButton = nullptr;

    bool allDressed = false;
    int apronWorn = 0;
    int capWorn = 0;

    // Outfit slot name patterns by category (item number for %d).
    static const char* const kOutfitSlots[6];
    static constexpr int kTrack = 1;

protected:
    engine::Vec2 flightTarget(int category) const override;
    void applyPick(int category, int item) override;
    bool phaseComplete() const override { return allDressed; }
    void completePhase() override;
    bool itemWorn(int category) const override;
    void takeOff(int category) override;

private:
    void buildGirl();
    // The popup's parts, as the shared photo steps take them.
    PhotoPopup photoPopup();
    void showItemOnly(int category, int item);
    // A slot the skeleton lacks is told once and skipped.
    void setSlotAlpha(const std::string& name, float alpha);
    bool photoPopupOpen() const;
    void savePhoto();
    // Hides or shows what stays out of a photo, and puts the Next button
    // under or over the background.
    void setPhotoChrome(bool shown, bool withPopupButtons);
    void leaveForMap();
    void leaveForNext();
    // After a back-key close: input and the back key return a second later.
    void reopenAfterKey();
    // Makes the scene usable again after a scene change that could not happen.
    void stay(const char* reason);

    engine::EventListenerKeyboard* keyListener_ = nullptr;
    std::set<std::string> missingSlots_;
};

// This scene's particle layer; points into the running dress-up scene.
extern ParticleSetup* par_phase1;
