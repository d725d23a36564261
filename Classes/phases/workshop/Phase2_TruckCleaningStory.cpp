// The story card, the checklist popup, the back key and the two exits.

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "kit/CustomActions.h"
#include "kit/SpriteKit.h"
#include "kit/TransitionRoundFade.h"
#include "menus/Levelscreen.h"
#include "menus/MenuKit.h"
#include "menus/PhaseTable.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/Phase2_TruckCleaningLayout.h"

using namespace engine;
using namespace cleaning_layout;

namespace {

constexpr float kTransitionSeconds = 1.0f;
constexpr int kDecorationHouse = 3;
const Color3B kIconGrey(100, 100, 100);

void playEffect(const char* file) {
    SimpleAudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

void Phase2_TruckCleaning::CreateStory() {
    scheduleOnce(&Phase2_TruckCleaning::EntryVocal, 1.0f);
    storyLayer = Layer::create();
    addChild(storyLayer, 100);
    storyLayer->setPosition(1300.f * ScreenScaleX(), 0.f);
    storyLayer->runAction(Sequence::create(
        DelayTime::create(0.5f), Spawn::create(SoundAction::create("Panel Entry.mp3", 0.42f, 1),
                                               EaseElasticInOut::create(MoveTo::create(1.0f, Vec2::ZERO)))));

    storyPicture = createSprite(storyLayer, "P2_Story.png", design(kWindowCentre));
    storyTag = createSprite(storyLayer, "CommonIce-Cream-Tag-button.png", design({57, 949}));

    const std::string sentence = VeskMultiLanguageString("The truck Looks So dirty,Let's Clean it!");
    const Size box(650, 200);
    storyCaption = LanguageID == kEnglishID
                       ? Label::createWithTTF(sentence, "cars.ttf", 40, box, TextHAlignment::CENTER)
                       : Label::createWithSystemFont(sentence, "Arial", 40, box, TextHAlignment::CENTER);
    if (!storyCaption) {
        log("Phase2_TruckCleaning: the story caption could not be made; the card shows its picture only");
        return;
    }
    storyCaption->enableOutline(Color4B(0, 0, 0, 255), 2);
    storyCaption->enableShadow(Color4B(255, 255, 255, 255), Size(3, 3), 0);
    storyCaption->setPosition(design({384, 100}));
    storyCaption->setScale((ScreenScaleX() + ScreenScaleY()) / 2.f);
    storyLayer->addChild(storyCaption);
}

void Phase2_TruckCleaning::CreateCheckList() {
    checkListLayer = Layer::create();
    addChild(checkListLayer, 60);
    checkListLayer->setScale(0.f);
    checkListBackdrop = createSprite(checkListLayer, "Complete_PopupBg.png", design(kWindowCentre));
    checkListBackdrop->setScaleY(1.2f * ScreenScaleY());
    checkListBoard = createSprite(checkListLayer, "common_checklistpopup.png", design(kWindowCentre));
    for (int i = 1; i <= kStages; ++i) {
        checkBack[i] = createSprite(checkListLayer, "common_checklist_toolback.png", Vec2::ZERO);
        checkListIcon[i] =
            createSprite(checkListLayer, "P2_CheckListTool" + std::to_string(i) + ".png", Vec2::ZERO);
        checkListIcon[i]->runAction(TintTo::create(0.f, kIconGrey));
    }
    for (int i = 1; i <= kStages; ++i) {
        checkBack[i]->setPosition(design(kCheckBack[i]));
        checkListIcon[i]->setPosition(design(kCheckIcon[i]));
    }
    checkListCloseButton = createSprite(checkListLayer, "common_close-button.png", design({634, 840}), 1);
}

void Phase2_TruckCleaning::DocheckList() {
    const int ticks = stagesDone < kStages ? stagesDone : kStages;
    for (int i = 1; i <= ticks; ++i)
        checkListIcon[i]->runAction(
            Sequence::create(DelayTime::create(0.2f * static_cast<float>(i)),
                             Spawn::create(TintTo::create(0.f, 255, 255, 255),
                                           SoundAction::create("right tick.mp3", 0.31f, 1))));
}

void Phase2_TruckCleaning::greyCheckListIcons(float seconds) {
    for (int i = 1; i <= kStages; ++i) checkListIcon[i]->runAction(TintTo::create(seconds, kIconGrey));
}

// The checklist's and the photo's way out: a short pause, then a back-in
// shrink to nothing.
void Phase2_TruckCleaning::closePopupAfterPause(Node* popup, bool withSound) {
    auto* shrink = EaseBackIn::create(ScaleTo::create(0.5f, 0.f, 0.f));
    FiniteTimeAction* close = shrink;
    if (withSound) close = Spawn::create(shrink, SoundAction::create("Tool Entry & Exit 1.mp3", 0.41f, 1));
    popup->runAction(Sequence::create(DelayTime::create(0.2f), close));
}

bool Phase2_TruckCleaning::isOpen(const Layer* popup) const { return popup->getScaleX() == ScreenScaleX(); }

void Phase2_TruckCleaning::EnabledKeyBack() { armBackKey(this, keyListener); }

void Phase2_TruckCleaning::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    auto* audio = SimpleAudioEngine::getInstance();
    bool closed = true;
    if (storyLayer->getPositionX() == 0.f) {
        audio->stopAllEffects();
        playEffect("Panel Exit.mp3");
        storyLayer->runAction(
            EaseElasticInOut::create(MoveTo::create(1.0f, {-1300.f * ScreenScaleX(), 0.f}), 1.0f));
    } else if (photoPopupLayer->getScaleX() > 0.f) {
        audio->stopAllEffects();
        closePopupAfterPause(photoPopupLayer, false);
    } else if (isOpen(checkListLayer)) {
        audio->stopAllEffects();
        closePopupAfterPause(checkListLayer, true);
        greyCheckListIcons(1.0f);
    } else if (isOpen(glassPopupLayer)) {
        audio->stopAllEffects();
        glassPopupLayer->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 0.f)));
    } else {
        closed = false;
    }
    Touch_Disable();
    if (closed) {
        scheduleOnce(&Phase2_TruckCleaning::EnabledKeyBack, 1.0f);
        scheduleOnce(&Phase2_TruckCleaning::Touch_Enable, 1.0f);
        return;
    }
    unscheduleAllCallbacks();
    audio->stopAllEffects();
    Scene* map = Levelscreen::createScene();
    if (!map) {
        stayInScene("the level map could not be built");
        return;
    }
    Director::getInstance()->replaceScene(TransitionRoundFade::create(kTransitionSeconds, map));
}

void Phase2_TruckCleaning::stayInScene(const char* reason) {
    log("Phase2_TruckCleaning: %s; staying in the cleaning", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Phase2_TruckCleaning::levelReplace() {
    unschedule(&Phase2_TruckCleaning::Touch_Enable);
    Scene* map = Levelscreen::createScene();
    if (!map) {
        stayInScene("the level map could not be built");
        return;
    }
    Director::getInstance()->replaceScene(TransitionRoundFade::create(kTransitionSeconds, map));
}

void Phase2_TruckCleaning::NextRedirect() {
    unschedule(&Phase2_TruckCleaning::Touch_Enable);
    PhaseFactory decoration = phaseForHouse(kDecorationHouse);
    if (!decoration) {
        stayInScene("the decoration phase is not built yet");
        return;
    }
    Scene* next = decoration();
    if (!next) {
        stayInScene("the decoration phase could not be built");
        return;
    }
    Director::getInstance()->replaceScene(TransitionRoundFade::create(kTransitionSeconds, next));
}
