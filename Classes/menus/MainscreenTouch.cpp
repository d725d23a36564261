// The main menu's answers to touches: the settings column, the two
// switches, the share, the play button, and taps on titles and characters.

#include <array>

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "frame/Globals.h"
#include "host/demoClass.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "menus/Mainscreen.h"

using namespace engine;
using engine::spine::SkeletonAnimation;

namespace {

// For 1.1 s after a gear tap the column, the switches and the back key rest.
constexpr float kGearLock = 1.1f;
// A tapped switch stays at kBusy this long, and the kReady test in onTouchesBegan turns away
// further taps on it until then.
constexpr float kSwitchLock = 1.1f;
// Counted from the share tap, this is when touches and the back key are scheduled to work again.
constexpr float kShareLock = 4.0f;

// A row pairs an animation with the clip started beside it. A row that stands twice in a table
// doubles its odds: with three rows and Smile in two of them, the truck girl smiles in about two
// taps of three.
struct Reaction {
    const char* animation;
    const char* clip;
};

// By arc4random() & 3.
constexpr std::array<Reaction, 4> kGirlReactions = {{
    {"Eat_Ice_Cream", "Main Character Girl_Eat_Ice_Cream.mp3"},
    {"Happy_EB", "Main Character Girl_Happy.mp3"},
    {"Happy", "Main Character Girl_Happy.mp3"},
    {"laugh", "Main Character Girl_Laugh.mp3"},
}};
// By arc4random() % 5.
constexpr std::array<Reaction, 5> kBoyReactions = {{
    {"Dance_with_Happy", "Boy_Dance_with_Happy.mp3"},
    {"Eat_Ice_Cream", "Boy_Eat_Ice_Cream.mp3"},
    {"Happy_EB", "Boy_Happy.mp3"},
    {"Happy", "Boy_Happy.mp3"},
    {"Smile", "Boy_Smile.mp3"},
}};
// By arc4random() % 3.
constexpr std::array<Reaction, 3> kTruckGirlReactions = {{
    {"Smile", "Girl_Smile.mp3"},
    {"Cute", "Girl_Cute.mp3"},
    {"Smile", "Girl_Smile.mp3"},
}};

// The point has to be in the space of the node's parent, because that is the space of
// getBoundingBox. Visibility and opacity are not looked at, so callers that care test them as
// well.
bool hit(const Node* node, const Vec2& pointInParent) {
    return node->getBoundingBox().containsPoint(pointInParent);
}

void setButtonsVisible(std::initializer_list<Node*> nodes, bool visible) {
    for (Node* n : nodes) n->setVisible(visible);
}

}  // namespace

// The order of the tests is their priority where boxes overlap. The column's buttons need the
// column open and the background idle, while the play button answers without either condition.
bool Mainscreen::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    // The truck and the English titles sit in layers with their own position and scale, so the one
    // touch is converted once for each space whose children are tested.
    const Vec2 world = touch->getLocation();
    const Vec2 inTruck = truckLayer->convertToNodeSpace(world);
    const Vec2 inEnglish = englishTitleLayer->convertToNodeSpace(world);
    touchPoint = convertToNodeSpace(world);

    // Only the first target that passes its test reacts.
    if (hit(gearButton, touchPoint) && backgroundIdle()) {
        tapGear();
    } else if (hit(musicButton, touchPoint) && musicButton->getOpacity() == kReady && settingsOpen == 1 &&
               backgroundIdle()) {
        tapSwitch(musicButton, true);
    } else if (hit(soundButton, touchPoint) && soundButton->getOpacity() == kReady && settingsOpen == 1 &&
               backgroundIdle()) {
        tapSwitch(soundButton, false);
    } else if (hit(shareButton, touchPoint) && settingsOpen == 1 && backgroundIdle()) {
        tapShare();
    } else if (hit(playButton, touchPoint)) {
        tapPlay();
    } else if (hit(languageTitle, inTruck) && languageTitle->isVisible() &&
               languageTitle->getOpacity() == kReady) {
        tapLanguageTitle();
    } else if (hit(girl, touchPoint) && girl->getOpacity() == kReady) {
        // The mask keeps the low two bits, giving 0 to 3 for a table of four rows. Here and in the
        // two picks below, the expression must change along with the number of rows, or the index
        // runs past the table or misses rows.
        const Reaction& r = kGirlReactions[arc4random() & 3];
        react(girl, r.animation, r.clip);
    } else if (hit(boy, touchPoint) && boy->getOpacity() == kReady) {
        const Reaction& r = kBoyReactions[arc4random() % 5];
        react(boy, r.animation, r.clip);
    } else if (hit(truckGirl, inTruck) && truckGirl->getOpacity() == kReady) {
        const Reaction& r = kTruckGirlReactions[arc4random() % 3];
        react(truckGirl, r.animation, r.clip);
    }

    // This stands outside the chain, so the English titles are tried even when a target above has
    // already reacted.
    englishTitleTest(inEnglish);
    return true;
}

void Mainscreen::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertToNodeSpace(touch->getLocation());
}

void Mainscreen::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertToNodeSpace(touch->getLocation());
    log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y);
}

// A tapped character plays its reaction once, replacing whatever its track
// held, and stays busy for 1.0 s.
void Mainscreen::react(SkeletonAnimation* who, const char* animation, const char* clip) {
    // The fade is also the lock: it lifts the opacity from kBusy back to full, and until the value
    // equals kReady again onTouchesBegan ignores taps on this character. No separate timer is
    // needed.
    who->setOpacity(kBusy);
    who->setAnimation(kTrack, animation, false);
    playEffect(clip);
    who->runAction(FadeIn::create(1.0f));
}

void Mainscreen::tapGear() {
    TapSound();
    // The bare delay changes nothing on screen. It only keeps an action running on the background,
    // which is what the gear lock consists of.
    background->runAction(DelayTime::create(kGearLock));
    ScaleInOutEffect1(gearButton);
    if (settingsOpen == 0) {
        // The flag flips at the tap and not when the movement ends, so during the unfolding it is
        // the gear lock that holds the column's buttons back.
        settingsOpen = 1;
        unfoldColumn(0.2f);
        return;
    }
    settingsOpen = 0;
    // Folding waits 0.2 s and then takes the longer part of the spawn, 0.8 s, so it ends after 1.0
    // s, inside the 1.1 s gear lock. Each button needs a sequence of its own because a running
    // action belongs to one node.
    for (Sprite* button : {shareButton, soundButton, musicButton})
        button->runAction(Sequence::create(
            DelayTime::create(0.2f),
            Spawn::create(MoveTo::create(0.5f, design(kFoldedPlace)), ScaleTo::create(0.8f, 0.f))));
}

void Mainscreen::tapSwitch(Sprite* button, bool musicSwitch) {
    button->setOpacity(kBusy);
    // A fade of 0 s works as a jump: the switch holds kBusy for the whole delay and is ready again
    // in one step.
    button->runAction(Sequence::create(DelayTime::create(kSwitchLock), FadeIn::create(0.f)));
    TapSound();
    ScaleInOutEffect1(button);
    auto* audio = SimpleAudioEngine::getInstance();
    // Only the volume changes: the music goes on silently and is heard again.
    int& on = musicSwitch ? music : effects;
    // The reference makes this write to the member itself. Any value but 0 counts as on and
    // becomes 0; the volume and the picture below both follow the new value, so they cannot
    // disagree.
    on = on == 0 ? 1 : 0;
    if (musicSwitch) {
        audio->setBackgroundMusicVolume(on ? 1.0f : 0.0f);
        button->setTexture(on ? kMusicOnPicture : kMusicOffPicture);
    } else {
        audio->setEffectsVolume(on ? 1.0f : 0.0f);
        button->setTexture(on ? kSoundOnPicture : kSoundOffPicture);
    }
}

void Mainscreen::tapShare() {
    shareButton->runAction(Sequence::create(RotateTo::create(0.5f, 360.f), DelayTime::create(1.0f)));
    TapSound();
    Touch_Disable();
    scheduleOnce(&Mainscreen::Touch_Enable, kShareLock);
    scheduleOnce(&Mainscreen::EnabledKeyBack, kShareLock);

    // The buttons are hidden for the picture alone, since takeSnapshot draws everything under the
    // parent. They are shown again before this method returns.
    setButtonsVisible({musicButton, soundButton, shareButton, gearButton, playButton}, false);
    // Saved pictures reuse their names: read every picture afresh after this.
    TextureCache::getInstance()->removeUnusedTextures();
    TextureCache::getInstance()->removeAllTextures();

    if (takeSnapshot())
        demoClass::Open_Share_Sheet();
    else
        logError("Mainscreen: \"Image_Save.png\" could not be written; the share sheet stays closed");

    // takeSnapshot leaves the characters at its own narrower scale, so their menu scale is set
    // again here whether or not the file was written.
    const Vec2 y = yVariantScale();
    boy->setScale(0.6f * y.x, 0.6f * y.y);
    girl->setScale(0.8f * y.x, 0.8f * y.y);
    setButtonsVisible({musicButton, soundButton, shareButton, gearButton, playButton}, true);
}

// Draws the menu, truck at full height and the two characters a little
// smaller, into "Image_Save.png" (no alpha); false when the file could not
// be written.
bool Mainscreen::takeSnapshot() {
    auto* shot = RenderTexture::create(768, 1024);
    // Leaving here is possible without any undoing, because no scale has been changed yet.
    if (!shot) return false;
    shot->setPosition(384, 512);
    const Vec2 y = yVariantScale();
    truckLayer->setScale(ScreenScaleX(), ScreenScaleY());
    // Against the menu scale only the x factors shrink, from 0.6 to 0.5 and from 0.8 to 0.7, so
    // the characters become narrower but not shorter.
    boy->setScale(0.5f * y.x, 0.6f * y.y);
    girl->setScale(0.7f * y.x, 0.8f * y.y);
    shot->begin();
    getParent()->visit();
    shot->end();
    // Only the truck layer is put back here; the two characters are left to tapShare.
    truckLayer->setScale(y.x, y.y);
    return shot->saveToFile("Image_Save.png", false);
}

void Mainscreen::tapPlay() {
    // A reopening still pending from a share tap would otherwise let input in again during the 1.0
    // s before navigate runs.
    unschedule(&Mainscreen::Touch_Enable);
    unschedule(&Mainscreen::EnabledKeyBack);
    Touch_Disable();
    ScaleInOutEffectOnce(playButton);
    demoClass::VESKPromotion_HideMoreButton();
    if (particle) particle->ResetParticle(false, playButton->getPosition(), 0.1f, true);
    scheduleOnce(&Mainscreen::navigate, 1.0f);
}

void Mainscreen::navigate() {
    // When leaving fails the menu stays on screen, so the touch input that tapPlay shut has to be
    // opened again or the menu would no longer answer.
    if (leaveFor(buildLevelMap())) return;
    logError("Mainscreen: the level map could not be built; staying on the menu");
    Touch_Enable();
    EnabledKeyBack();
}

void Mainscreen::tapLanguageTitle() {
    languageTitle->setOpacity(kBusy);
    Start_Vocal();
    languageTitle->runAction(Sequence::create(ScaleTo::create(0.4f, 1.05f, 0.9f),
                                              ScaleTo::create(0.5f, 0.8f, 1.1f), ScaleTo::create(0.2f, 1.f)));
    // This runs beside the squash above, which is over after 0.4 + 0.5 + 0.2 = 1.1 s. The fade is
    // the longer one and decides when the title is ready, so it takes no new tap for 3.0 s.
    languageTitle->runAction(FadeIn::create(3.0f));
    playEffect("tumbleberry.mp3");
}

// Image 1 carries the busy mark for all three, so one touch plays the
// jingle at most once.
void Mainscreen::englishTitleTest(const Vec2& point) {
    if (!englishTitleLayer->isVisible()) return;
    for (int i = 1; i <= 3; ++i) {
        if (!hit(englishTitle[i], point) || englishTitle[1]->getOpacity() != kReady) continue;
        // An action left on image 1 could go on changing its opacity and undo the busy mark set
        // next.
        englishTitle[1]->stopAllActions();
        englishTitle[1]->setOpacity(kBusy);
        englishTitle[1]->runAction(FadeIn::create(5.0f));
        english_title_Effect();
        playEffect("tumbleberry.mp3");
    }
}
