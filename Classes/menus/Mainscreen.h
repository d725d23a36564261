#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The main menu: the truck and the title drive in, two characters spring in,
// the play button rises and the settings column unfolds; then the menu idles
// until the play button leads to the level map.
//
// Opacity 254 on a character, a title or a switch marks it busy with its own
// reaction; only 255 lets it react again. While `background` runs any action
// (its slide, or the pause a gear tap gives it) the gear, the switches, the
// share button and the back key do nothing.
class Mainscreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Mainscreen* create();
    // The pictures the menu shows as it is built (its skeletons' atlas pages
    // and both looks of each switch included), its title in the language in
    // play last: what the splash preloads.
    static std::vector<std::string> pictures();

    ~Mainscreen() override;
    void update(float dt) override;
    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    void Touch_Enable();
    void Touch_Disable();
    void ShowPopup();
    void All_Come();
    void Start_Vocal();
    void Effect();
    void english_title_Effect();
    void idleAnimationBoy();
    void idleAnimationGirl();
    void idleAnimationTruckGirl();
    void EnabledKeyBack();
    void navigate();
    void Tap_Sound();
    void Entry_Sound();

    engine::Sprite* gearButton = nullptr;
    engine::Sprite* shareButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* musicButton = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* truck = nullptr;
    engine::Sprite* window = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* playShadow = nullptr;
    engine::Sprite* boyShadow = nullptr;
    engine::Sprite* girlShadow = nullptr;
    engine::Sprite* truckShadow = nullptr;
    // The title picture of the current language, on `truckLayer`.
    engine::Sprite* languageTitle = nullptr;
    // The last touch in this layer's space.
    engine::Vec2 touchPoint;
    engine::Layer* truckLayer = nullptr;
    engine::spine::SkeletonAnimation* truckGirl = nullptr;
    engine::spine::SkeletonAnimation* boy = nullptr;
    engine::spine::SkeletonAnimation* girl = nullptr;
    // 1 while the settings column is open or opening.
    int settingsOpen = 0;
    // Shown for English only.
    engine::Layer* englishTitleLayer = nullptr;
    engine::Sprite* englishTitle[4] = {};  // 1..3

private:
    // Each picture the build shows, named once for the build and pictures().
    static constexpr const char* kBackgroundPicture = "MainScreen_bg.png";
    static constexpr const char* kWindowPicture = "mainscreen_window.png";
    static constexpr const char* kTruckGirlPage = "Ice_cream_Girl.png";  // of "Ice_cream_Girl.atlas"
    static constexpr const char* kTruckShadowPicture = "p2_car-shadow.png";
    static constexpr const char* kTruckPicture = "Mainscreentruck_.png";
    static constexpr const char* kEnglishTitlePictures[4] = {
        nullptr, "MainScreenTitleimg1.png", "MainScreenTitleimg2.png", "MainScreenTitleimg3.png"};
    static constexpr const char* kBoyPage = "Boy.png";  // of "Boy.atlas"
    static constexpr const char* kGirlPage = "1.png";   // of "1.atlas"
    static constexpr const char* kShadowPicture = "mainscreenplay_shadow.png";
    static constexpr const char* kPlayPicture = "MainScreen_play.png";
    static constexpr const char* kGearPicture = "Setting1.png";
    static constexpr const char* kSharePicture = "Setting2.png";
    static constexpr const char* kSoundOnPicture = "Setting3.png";
    static constexpr const char* kSoundOffPicture = "Setting33.png";
    static constexpr const char* kMusicOnPicture = "Setting4.png";
    static constexpr const char* kMusicOffPicture = "Setting44.png";
    // The title of the language in play.
    static std::string titlePicture();

    // Skeletons queue their idle pairs on this track, and taps replace it.
    static constexpr int kTrack = 1;
    static constexpr uint8_t kBusy = 254;
    static constexpr uint8_t kReady = 255;
    // The settings column under the gear, top to bottom, and where it folds.
    static constexpr engine::Vec2 kGearPlace{50, 966};
    static constexpr engine::Vec2 kSharePlace{55, 873};
    static constexpr engine::Vec2 kSoundPlace{55, 778};
    static constexpr engine::Vec2 kMusicPlace{55, 683};
    static constexpr engine::Vec2 kFoldedPlace{55, 966};

    void buildScene();
    void buildTruckLayer();
    void buildEnglishTitle();
    void buildCharacters();
    void buildButtons();
    void idlePick(engine::spine::SkeletonAnimation* who, bool truckGirlTable);
    // Share, sound and music move to their places under the gear after `delay`.
    void unfoldColumn(float delay);

    // Touch reactions, in the order of the chain.
    bool backgroundIdle() const;
    void tapGear();
    void tapSwitch(engine::Sprite* button, bool musicSwitch);
    void tapShare();
    bool takeSnapshot();
    void tapPlay();
    void tapLanguageTitle();
    void react(engine::spine::SkeletonAnimation* who, const char* animation, const char* clip);
    void englishTitleTest(const engine::Vec2& point);

    engine::EventListenerKeyboard* keyListener_ = nullptr;
};

// This scene's particle layer; points into the running menu.
extern ParticleSetup* particle;
