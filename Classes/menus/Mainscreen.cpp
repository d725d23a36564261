/*
 * Builds the main menu and runs its opening as a chain of timers. init() places everything at its
 * starting point, mostly off screen or at scale 0, and starts the background and truck slides. At
 * 0.8 s All_Come() brings in the characters and buttons, at 1.0 s Start_Vocal() sets the music,
 * and at 1.8 s Effect() starts the endless movements. Touches and the back key follow at 3.0 s.
 * Meanwhile three one-second timers feed idle animations to the skeletons, skipping a character
 * whose opacity marks it busy.
 */
#include "menus/Mainscreen.h"

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/TrackEntry.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/RandomDraws.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"

using namespace engine;
using engine::spine::SkeletonAnimation;

ParticleSetup* particle = nullptr;

namespace {

// Two animations queued back to back, `first` and then `then`. The boy and the girl share one
// table, so both of their skeletons need every name in it.
struct IdlePair {
    const char* first;
    const char* then;
};

// By arc4random() & 3.
constexpr std::array<IdlePair, 4> kIdleBoyAndGirl = {{
    {"Down", "Idle"},
    {"Right", "Idle_EB"},
    {"Left", "Idle"},
    {"Speak", "Idle_EB"},
}};
// Rows 0 and 3 are the same, so the truck girl gets "Left" in two draws out of four. The size must
// stay 4, because idlePick() masks its draw with 3.
constexpr std::array<IdlePair, 4> kIdleTruckGirl = {{
    {"Left", "Idle_EB"},
    {"Cute", "Idle"},
    {"Down", "Idle"},
    {"Left", "Idle_EB"},
}};

// The pairs a timer queues are skipped while this many of a character's
// entries still wait: more would only lengthen a queue nobody sees.
constexpr int kMaxWaitingIdle = 2;

ActionInterval* elasticMove(float seconds, const Vec2& to) {
    return EaseElasticInOut::create(MoveTo::create(seconds, to), 1.0f);
}

// Each call draws its own two times, so buttons started together soon swing out of step. Only the
// rotation changes, which lets it run beside moves and scalings of the same sprite.
ActionInterval* wobble() {
    const float left = randomBetween(0.8f, 1.2f);
    const float right = randomBetween(0.8f, 1.2f);
    return RepeatForever::create(
        Sequence::create(RotateTo::create(left, -10.f), RotateTo::create(right, 10.f)));
}

// A pulse between `high` and `rest` after a pause, each of the three times
// drawn once.
ActionInterval* restlessPulse(float pauseLo, float pauseHi, const Vec2& high, const Vec2& rest) {
    // These are drawn while the action is built, so one title keeps its rhythm for as long as the
    // menu lives.
    const float pause = randomBetween(pauseLo, pauseHi);
    const float up = randomBetween(0.2f, 0.5f);
    const float down = randomBetween(0.2f, 0.5f);
    return RepeatForever::create(Sequence::create(DelayTime::create(pause),
                                                  ScaleTo::create(up, high.x, high.y),
                                                  ScaleTo::create(down, rest.x, rest.y)));
}

// Entries queued behind the one playing.
int waitingEntries(const SkeletonAnimation* who, int track) {
    // An empty track has no current entry and counts as 0. With "Down" playing and "Idle" and
    // "Left" behind it the result is 2.
    int n = 0;
    const spine::TrackEntry* current = who->getCurrent(track);
    for (const spine::TrackEntry* e = current ? current->getNext() : nullptr; e; e = e->getNext()) ++n;
    return n;
}

Vec2 times(const Vec2& scale, double factor) {
    return {static_cast<float>(scale.x * factor), static_cast<float>(scale.y * factor)};
}

}  // namespace

Scene* Mainscreen::createScene() { return sceneHolding(Mainscreen::create(), "Mainscreen: the main menu"); }

Mainscreen* Mainscreen::create() { return createInitialised<Mainscreen>(); }

// Language 5, for example, gives "Mainscreentitle5.png". The build and pictures() both ask here,
// so the preloaded title is the one shown as long as LanguageID does not change in between.
std::string Mainscreen::titlePicture() { return "Mainscreentitle" + std::to_string(LanguageID) + ".png"; }

std::vector<std::string> Mainscreen::pictures() {
    // A picture added to the build belongs here too. Entry 0 of kEnglishTitlePictures is left out
    // because it is null, and a std::string must not be made from a null pointer.
    return {kBackgroundPicture,
            kWindowPicture,
            kTruckGirlPage,
            kTruckShadowPicture,
            kTruckPicture,
            kEnglishTitlePictures[1],
            kEnglishTitlePictures[2],
            kEnglishTitlePictures[3],
            kBoyPage,
            kGirlPage,
            kShadowPicture,
            kPlayPicture,
            kGearPicture,
            kSharePicture,
            kSoundOnPicture,
            kSoundOffPicture,
            kMusicOnPicture,
            kMusicOffPicture,
            titlePicture()};
}

Mainscreen::~Mainscreen() {
    // The global may already belong to a newer menu, built before this one is destroyed; only a
    // layer that is this menu's own child is forgotten.
    if (particle && particle->getParent() == this) particle = nullptr;
}

void Mainscreen::update(float dt) { (void)dt; }

bool Mainscreen::init() {
    if (!Layer::init()) return false;

    particle = ParticleSetup::create();
    if (particle) addChild(particle, 5200);

    truckDecorate = false;

    Touch_Disable();
    // Later than the entrance: the truck arrives at 2.2 s and the settings column is open at 2.3
    // s, so no tap meets a button still on its way.
    scheduleOnce(&Mainscreen::Touch_Enable, 3.0f);

    demoClass::VESKPromotion_ShowHomeScreenPopup(true);
    demoClass::VESKPromotion_ShowMoreButton();

    buildScene();

    // All delays count from here, not from one another. All_Come() needs the sprites and skeletons
    // that buildScene() has just made.
    scheduleOnce(&Mainscreen::Start_Vocal, 1.0f);
    scheduleOnce(&Mainscreen::ShowPopup, 0.8f);
    scheduleOnce(&Mainscreen::All_Come, 0.8f);
    Touch_Disable();
    schedule([this](float) { idleAnimationBoy(); }, 1.0f, scheduleKeyOf(&Mainscreen::idleAnimationBoy));
    schedule([this](float) { idleAnimationGirl(); }, 1.0f, scheduleKeyOf(&Mainscreen::idleAnimationGirl));
    schedule([this](float) { idleAnimationTruckGirl(); }, 1.0f,
             scheduleKeyOf(&Mainscreen::idleAnimationTruckGirl));

    GoogleAnalytics::sendScreen("KOVRA_Mainscreen");
    scheduleOnce(&Mainscreen::EnabledKeyBack, 3.0f);

    listenForTouches(this);
    return true;
}

// Children of the menu layer in the order they are drawn at equal z.
void Mainscreen::buildScene() {
    const float winHeight = Director::getInstance()->getWinSize().height;
    // Slides from x 769 to 6 in 2 s. This action is also what backgroundIdle() looks at, so the
    // back key does nothing until it has ended.
    background = createSprite(this, kBackgroundPicture, Vec2(769 * ScreenScaleX(), winHeight / 2), 0);
    background->runAction(MoveTo::create(2.0f, Vec2(6 * ScreenScaleX(), winHeight / 2)));

    const Vec2 slideIn = design({40, 0});
    // The truck and the English title sit on separate layers with the same start, delay and speed,
    // so they drive in as one. They stay apart because Effect() pulses the title layer alone.
    truckLayer = Layer::create();
    truckLayer->setPosition(design({-800, 0}));
    truckLayer->setScale(yVariantScale().x, yVariantScale().y);
    addChild(truckLayer, 0);
    truckLayer->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(2.0f, slideIn)));
    buildTruckLayer();

    englishTitleLayer = Layer::create();
    englishTitleLayer->setPosition(design({-800, 0}));
    englishTitleLayer->setScale(yVariantScale().x, yVariantScale().y);
    addChild(englishTitleLayer, 0);
    englishTitleLayer->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(2.0f, slideIn)));
    // Both titles are built in every language and only one is visible: this layer for 13,
    // languageTitle otherwise. Code that uses either one therefore needs no null test.
    englishTitleLayer->setVisible(LanguageID == 13);
    buildEnglishTitle();

    buildCharacters();
    buildButtons();
}

void Mainscreen::buildTruckLayer() {
    // All five share z 0, so the order of creation is the order of drawing: the girl stands in
    // front of the window and behind the truck, and the title lies on top. Reordering these lines
    // changes the picture.
    window = createSprite(truckLayer, kWindowPicture, design({551, 563}), 0);
    truckGirl = createSkeletonAnimation(truckLayer, "Ice_cream_Girl.json", "Ice_cream_Girl.atlas", 1.0f,
                                        design({345, -100}), 0);
    truckShadow = createSprite(truckLayer, kTruckShadowPicture, design({420, 144}), 0);
    truck = createSprite(truckLayer, kTruckPicture, design({543, 560}), 0);
    languageTitle = createSprite(truckLayer, titlePicture(), design({291, 848}), 0);
    languageTitle->setVisible(LanguageID != 13);
}

void Mainscreen::buildEnglishTitle() {
    struct Entry {
        const char* file;
        Vec2 position;
        Vec2 anchor;
    };
    // Row 0 is empty so that the index matches englishTitle[1..3]. The anchors fix the first
    // picture by its top edge, the second by its right edge and the third by its left.
    static const Entry kEntries[4] = {{},
                                      {kEnglishTitlePictures[1], {260, 978}, {0.5f, 1.f}},
                                      {kEnglishTitlePictures[2], {460, 871}, {1.f, 0.5f}},
                                      {kEnglishTitlePictures[3], {170, 785}, {0.f, 0.5f}}};
    // One mean scale for both axes keeps the lettering in proportion: 1.0 and 1.2 give 1.1.
    const float scale = (ScreenScaleX() + ScreenScaleY()) / 2;
    for (int i = 1; i <= 3; ++i) {
        englishTitle[i] = createSprite(englishTitleLayer, kEntries[i].file, design(kEntries[i].position));
        englishTitle[i]->setAnchorPoint(kEntries[i].anchor);
        englishTitle[i]->setScale(scale);
    }
}

void Mainscreen::buildCharacters() {
    // Both characters start beyond the sides, at x -105 and 1100, and wait there for All_Come().
    const Vec2 y = yVariantScale();
    boy = createSkeletonAnimation(this, "Boy.json", "Boy.atlas", 1.0f, design({-105, -30}), 0);
    boy->setScale(0.6f * y.x, 0.6f * y.y);
    // The shadow is a child of the skeleton, so it moves and scales with it. Its position is in
    // the skeleton's own units and so does not go through design(); z -1 puts it behind its
    // parent.
    boyShadow = createSprite(boy, kShadowPicture, Vec2(-5, 168), -1);

    girl = createSkeletonAnimation(this, "1.json", "1.atlas", 1.0f, design({1100, -30}), 0);
    girl->setScale(0.8f * y.x, 0.8f * y.y);
    girlShadow = createSprite(girl, kShadowPicture, Vec2(1, 75), -1);
    // The menu's girl wears no cap.
    for (int i = 1; i <= 10; ++i) {
        // Alpha 0 hides a slot's picture and leaves the skeleton's bones alone. A missing slot is
        // only logged, and the menu still opens.
        const std::string name = "cap_" + std::to_string(i);
        if (spine::Slot* slot = girl->findSlot(name))
            slot->color.a = 0.f;
        else
            logWarning("Mainscreen: the girl's skeleton has no slot \"%s\"", name.c_str());
    }
}

void Mainscreen::buildButtons() {
    // Zero width hides the button until All_Come() widens and raises it. Its shadow is hidden in
    // the same way.
    playButton = createSprite(this, kPlayPicture, design({416, -217}), 5);
    playButton->setScale(0.f, ScreenScaleY() * BTN_ScaleY);
    playShadow = createSprite(this, kShadowPicture, design({407, 125}), 4);
    playShadow->setScale(0.f, ScreenScaleY());

    gearButton = createSprite(this, kGearPicture, design({-100, 966}), 6);
    gearButton->setScale(xVariantScale().x, xVariantScale().y);
    // Share, sound and music start at scale 0 on the gear's resting place, one z below it, so that
    // they seem to unfold from behind the gear.
    shareButton = createSprite(this, kSharePicture, design({50, 966}), 5);
    shareButton->setScale(0.f);
    soundButton = createSprite(this, effects == 0 ? kSoundOffPicture : kSoundOnPicture, design({50, 966}), 5);
    soundButton->setScale(0.f);
    musicButton = createSprite(this, music == 0 ? kMusicOffPicture : kMusicOnPicture, design({50, 966}), 5);
    musicButton->setScale(0.f);
}

void Mainscreen::Touch_Enable() { setInputGate(true); }
void Mainscreen::Touch_Disable() { setInputGate(false); }

void Mainscreen::ShowPopup() {
    auto* audio = SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("MIAN SCREEN.mp3", true);
    demoClass::VESKPromotion_ShowMoreButton();
    demoClass::VESKPromotion_ShowHomeScreenPopup(true);
}

// The first of the two steps that set the menu in motion. It must run after the build and a full
// second before Effect(), which relies on the play button having arrived.
void Mainscreen::All_Come() {
    const Vec2 x = xVariantScale();
    boy->runAction(Sequence::create(DelayTime::create(0.f),
                                    EaseElasticOut::create(MoveTo::create(1.0f, design({105, -30})), 1.0f)));
    girl->runAction(Sequence::create(DelayTime::create(0.f),
                                     EaseElasticOut::create(MoveTo::create(1.0f, design({642, -30})), 1.0f)));
    // Two separate actions on one sprite run side by side, so the button grows while it rises.
    playButton->runAction(ScaleTo::create(1.0f, x.x, x.y));
    playButton->runAction(elasticMove(1.0f, design({416, 217})));
    // The delay matches the button's rise; the zero-length ScaleTo then shows the shadow at once,
    // under a button already in place.
    playShadow->runAction(
        Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0.f, ScreenScaleX(), ScreenScaleY())));
    gearButton->runAction(elasticMove(1.0f, design(kGearPlace)));
    unfoldColumn(1.0f);

    scheduleOnce(&Mainscreen::Effect, 1.0f);
    // Still pending from init, so the gate keeps its 3.0 s time.
    scheduleOnce(&Mainscreen::Touch_Enable, 1.0f);
    // Set before the column has moved, since it covers opening as well as open.
    settingsOpen = 1;
}

// The buttons reach full size after 0.2 s and their places after 0.5 s. With a delay of 1.0 the
// column is open 1.5 s after the call.
void Mainscreen::unfoldColumn(float delay) {
    const Vec2 x = xVariantScale();
    const std::pair<Sprite*, Vec2> column[] = {
        {shareButton, kSharePlace}, {soundButton, kSoundPlace}, {musicButton, kMusicPlace}};
    for (const auto& [button, place] : column)
        button->runAction(Sequence::create(
            DelayTime::create(delay),
            Spawn::create(MoveTo::create(0.5f, design(place)), ScaleTo::create(0.2f, x.x, x.y))));
}

// Runs 0.2 s after ShowPopup() and replaces the track started there, so this is the music that
// stays.
void Mainscreen::Start_Vocal() {
    auto* audio = SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("main screen.mp3", true);
    playEffect("tumbleberry.mp3");
    // Opacity 254 looks opaque but marks the title busy. FadeIn ends at 255, the ready value, so
    // the mark goes away by itself without a callback.
    englishTitle[1]->setOpacity(kBusy);
    englishTitle[1]->runAction(FadeIn::create(5.0f));
}

void Mainscreen::Effect() {
    const Vec2 x = xVariantScale();
    const Vec2 y = yVariantScale();
    languageTitle->runAction(restlessPulse(1.0f, 2.5f, times(x, 1.1), x));
    englishTitleLayer->runAction(restlessPulse(4.0f, 8.0f, times(y, 1.1), y));
    gearButton->runAction(wobble());
    // Read from the sprite, so the rise must be over by now; from a point halfway up, the button
    // would bob around the wrong height for good.
    const Vec2 rest = playButton->getPosition();
    playButton->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(2.0f), MoveTo::create(1.0f, rest + Vec2(0, 20)), MoveTo::create(1.0f, rest))));
    soundButton->runAction(wobble());
    musicButton->runAction(wobble());
    shareButton->runAction(wobble());
}

void Mainscreen::english_title_Effect() {}

// Adds one random pair to a character's queue. Because a pair is added only while fewer than two
// entries wait, at most three can wait: one waiting becomes three, and two waiting are left alone.
void Mainscreen::idlePick(SkeletonAnimation* who, bool truckGirlTable) {
    // A busy character leaves before the draw, so its tick takes no random number.
    if (who->getOpacity() == kBusy) return;
    // Drawn even when the pair is skipped, so that every later draw (taps,
    // the other characters) comes out as it would with an unbounded queue.
    const IdlePair& pair = (truckGirlTable ? kIdleTruckGirl : kIdleBoyAndGirl)[arc4random() & 3];
    if (waitingEntries(who, kTrack) >= kMaxWaitingIdle) return;
    who->addAnimation(kTrack, pair.first, false, 0.f);
    who->addAnimation(kTrack, pair.then, false, 0.f);
}

void Mainscreen::idleAnimationBoy() { idlePick(boy, false); }
void Mainscreen::idleAnimationGirl() { idlePick(girl, false); }
void Mainscreen::idleAnimationTruckGirl() { idlePick(truckGirl, true); }

void Mainscreen::EnabledKeyBack() { armBackKey(this, keyListener_); }

void Mainscreen::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    if (!backgroundIdle()) return;
    log("multi open1");
    demoClass::getInstance();
}

// Counts any action on the background, not just the slide. An endless action there would keep the
// back key, and whatever else asks here, shut off for good.
bool Mainscreen::backgroundIdle() const { return background->getNumberOfRunningActions() == 0; }

void Mainscreen::Tap_Sound() { TapSound(); }
void Mainscreen::Entry_Sound() {}
