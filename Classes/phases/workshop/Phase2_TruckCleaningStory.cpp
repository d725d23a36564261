// The story card, the checklist popup, the back key and the two exits.

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/Phase2_TruckCleaningLayout.h"
#include "phases/workshop/WorkshopKit.h"
#include "road/Road.h"

using namespace engine;
using namespace cleaning_layout;

namespace {

// The house number NextRedirect asks phaseForHouse about.
constexpr int kDecorationHouse = 3;

}  // namespace

// Keeps the parts of the card for the touch and key handlers, which treat an x position of exactly
// 0 as the card being shown. The caption may be null; the card then works with its picture alone.
void Phase2_TruckCleaning::CreateStory() {
    scheduleOnce(&Phase2_TruckCleaning::EntryVocal, 1.0f);
    const workshop::StoryCard card =
        workshop::buildStoryCard(this, "P2_Story.png", "The truck Looks So dirty,Let's Clean it!");
    storyLayer = card.layer;
    storyPicture = card.picture;
    storyTag = card.tag;
    storyCaption = card.caption;
    if (!storyCaption)
        logWarning(
            "Phase2_TruckCleaning: the story caption could not be made; the card shows its picture only");
}

// Copies the built parts into the scene's members. Icons are numbered from 1, as the stages are,
// so index i belongs to stage i.
void Phase2_TruckCleaning::CreateCheckList() {
    const workshop::Checklist list = workshop::buildChecklist(this, {"P2_CheckListTool", 1.2f, kStages});
    checkListLayer = list.layer;
    checkListBackdrop = list.backdrop;
    checkListBoard = list.board;
    for (int i = 1; i <= kStages; ++i) {
        checkBack[i] = list.back[i];
        checkListIcon[i] = list.icon[i];
    }
    checkListCloseButton = list.closeButton;
}

void Phase2_TruckCleaning::DocheckList() {
    // Capped so that the loop stays inside the icons. With stagesDone at 2, icons 1 and 2 are
    // ticked.
    const int ticks = stagesDone < kStages ? stagesDone : kStages;
    for (int i = 1; i <= ticks; ++i) workshop::tickChecklistIcon(checkListIcon[i], i);
}

void Phase2_TruckCleaning::greyCheckListIcons(float seconds) {
    workshop::greyChecklistIcons(checkListIcon, kStages, seconds);
}

void Phase2_TruckCleaning::closePopupAfterPause(Node* popup, bool withSound) {
    workshop::closePopupAfterPause(popup, withSound);
}

// An exact match, so a popup still growing or shrinking is not open. It is not closed either, as
// the touch handler asks for a scale of 0 for that.
bool Phase2_TruckCleaning::isOpen(const Layer* popup) const { return popup->getScaleX() == ScreenScaleX(); }

void Phase2_TruckCleaning::EnabledKeyBack() { armBackKey(this, keyListener); }

// Puts away one thing per press, in a fixed order: story card, photo, checklist, glass puzzle. The
// scene is left only when none of them is up.
void Phase2_TruckCleaning::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    if (storyLayer->getPositionX() == 0.f) {
        stopAllEffects();
        workshop::slideStoryOutNow(storyLayer);
    } else if (photoPopupLayer->getScaleX() > 0.f) {
        stopAllEffects();
        closePopupAfterPause(photoPopupLayer, false);
    } else if (isOpen(checkListLayer)) {
        stopAllEffects();
        closePopupAfterPause(checkListLayer, true);
        // Takes the ticks off again, so the next opening can tick the finished stages afresh.
        greyCheckListIcons(1.0f);
    } else if (isOpen(glassPopupLayer)) {
        stopAllEffects();
        glassPopupLayer->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 0.f)));
    } else {
        if (!leaveForMapByBackKey(this)) stayInScene("the level map could not be built");
        // Skips the timers below: either the scene is being left, or stayInScene has already
        // opened input and armed the key.
        return;
    }
    // Touches are shut out for the second in which the card or popup goes away; the back key is
    // armed again after the same second.
    Touch_Disable();
    scheduleOnce(&Phase2_TruckCleaning::EnabledKeyBack, 1.0f);
    scheduleOnce(&Phase2_TruckCleaning::Touch_Enable, 1.0f);
}

// The way back from a failed exit. The menu and Next buttons close input before leaving, so
// without Touch_Enable here the player would be stuck in a scene that takes no touch.
void Phase2_TruckCleaning::stayInScene(const char* reason) {
    logError("Phase2_TruckCleaning: %s; staying in the cleaning", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Phase2_TruckCleaning::levelReplace() {
    // A reopening still pending from an earlier step must not let touches in while the scene is
    // being replaced.
    unschedule(&Phase2_TruckCleaning::Touch_Enable);
    if (!leaveFor(buildLevelMap())) stayInScene("the level map could not be built");
}

void Phase2_TruckCleaning::NextRedirect() {
    unschedule(&Phase2_TruckCleaning::Touch_Enable);
    PhaseFactory decoration = phaseForHouse(kDecorationHouse);
    // There are two ways to fail, each with its own message: no factory for the house, or a
    // factory whose scene cannot be entered.
    if (!decoration) {
        stayInScene("the decoration phase is not built yet");
        return;
    }
    if (!leaveFor(decoration())) stayInScene("the decoration phase could not be built");
}
