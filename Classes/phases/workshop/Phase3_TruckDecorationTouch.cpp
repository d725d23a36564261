// The decoration scene's touch handling: one fixed order of hit tests for
// every new touch; moves and releases paint while painting is armed.

#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/HintAnimation.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/workshop/Phase3_TruckDecoration.h"

using namespace engine;

namespace {

constexpr float kFlightSeconds = 0.5f;
// Longer than the 0.5 s exit slide. On opening, the panel starts to move at 0.5 s, so input
// returns during the move and the panel's own running action holds taps back from there.
constexpr float kPanelLockSeconds = 0.8f;
constexpr float kLeaveDelay = 0.5f;

// Running actions serve as the busy flag throughout this scene, so even a plain DelayTime works as
// a lock.
bool idle(const Node* node) { return node->getNumberOfRunningActions() == 0; }

}  // namespace

bool Phase3_TruckDecoration::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    // The popups are scaled, so their buttons need the touch in the popup's own space; it goes
    // there by way of world coordinates.
    const Vec2 world = convertToWorldSpace(touchPoint);
    popupTouchPoint = photoPopupLayer->convertToNodeSpace(world);
    const Vec2 inChecklist = checkListLayer->convertToNodeSpace(world);

    // Comes before the storyShown test, since the tag must be able to dismiss the card that blocks
    // everything else.
    storyTagStep();
    if (storyShown()) return false;
    photoSaveStep();
    photoCloseStep();
    // Any visible part of the photo popup blocks the scene behind it. Its save and close buttons
    // are therefore handled just above.
    if (photoPopupLayer->getScaleX() > 0.f) return false;
    cameraAndChecklistStep(inChecklist);
    // The panel is opening, closing or turning a page. The camera and checklist have already had
    // their turn, so they answer even during that time.
    if (subPanelLayer->getNumberOfRunningActions() == 1) return false;
    subPanelButtonsStep();
    toolStep();
    // Painting needs a colour picked in category 3; closing the panel resets selectedItem, after
    // which the brush no longer arms.
    if (paintBrush->getBoundingBox().containsPoint(touchPoint) && selectedItem != 0 && currentCategory == 3)
        armPainting();
    mainPanelStep();
    menuAndNextStep();
    return true;
}

void Phase3_TruckDecoration::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    if (paintState == kPaintArmed) paintStroke(touch);
}

void Phase3_TruckDecoration::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y);
    // paintStroke hides the menu button during a stroke, so every release brings it back.
    menuButton->setVisible(true);
    // A tap on the brush without a move leaves painting armed, and the next drag paints. Only a
    // release after a real stroke puts the brush back.
    if (paintState == kPaintArmed && strokePainted) releasePainting();
}

void Phase3_TruckDecoration::subPanelButtonsStep() {
    // Position 0 is the open place; closing moves the panel down to -500.
    if (subPanelLayer->getPositionY() != 0.f) return;
    Sprite* arrow = nullptr;
    int pageStep = 0;
    const auto arrowReacts = [this](Sprite* a) {
        return a->getBoundingBox().containsPoint(touchPoint) && a->getOpacity() == kArrowLit && idle(a);
    };
    if (arrowReacts(nextPageArrow)) {
        arrow = nextPageArrow;
        pageStep = 1;
    } else if (arrowReacts(prevPageArrow)) {
        arrow = prevPageArrow;
        pageStep = -1;
    }
    if (arrow) {
        // Locks the arrow for 1.0 s. The new page is shown after 0.5 s, and from then on the
        // panel's own action blocks further taps, so one tap turns one page.
        arrow->runAction(DelayTime::create(1.0f));
        TapSound();
        ScaleInOutEffectOnce(arrow);
        currentPage += pageStep;
        scheduleOnce(&Phase3_TruckDecoration::ShowSubPanel, 0.5f);
        return;
    }
    if (!subPanelCloseButton->getBoundingBox().containsPoint(touchPoint) || !idle(subPanelCloseButton))
        return;
    // Clearing the choice and the paint state keeps the brush from painting once the panel is
    // gone.
    selectedItem = 0;
    paintState = 0;
    TapSound();
    ScaleInOutEffectOnce(subPanelCloseButton);
    currentPage = 1;
    subPanelLayer->stopAllActions();
    playEffect("Panel Exit.mp3");
    subPanelLayer->runAction(Sequence::create(MoveTo::create(0.5f, {0.f, -500.f}), DelayTime::create(0.5f)));
    Touch_Disable();
    scheduleOnce(&Phase3_TruckDecoration::Touch_Enable, kPanelLockSeconds);
}

void Phase3_TruckDecoration::toolStep() {
    // Before any category is chosen there is no flight to wait for and no
    // tool on show.
    if (currentCategory < 1 || currentCategory > kCategories) return;
    // All tools are tested, but only those on the current page have a scale above 0. An item still
    // flying for this category blocks a new pick, so its sprite is not restarted midway.
    for (int c = 1; c <= kCategories; ++c)
        for (int t = 1; t <= kToolsPerCategory; ++t) {
            Sprite* tool = toolSprite[c][t];
            if (tool->getBoundingBox().containsPoint(touchPoint) && tool->getScaleX() > 0.f &&
                idle(flyingItemSprite[currentCategory]) && subPanelLayer->getPositionY() == 0.f)
                pickTool(t);
        }
}

void Phase3_TruckDecoration::pickTool(int tool) {
    for (int c = 1; c <= kCategories; ++c)
        for (int t = 1; t <= kToolsPerCategory; ++t) {
            // Ends the swing of the previous pick and straightens it, so only the new choice
            // moves.
            toolSprite[c][t]->stopAllActions();
            toolSprite[c][t]->setRotation(0.f);
        }
    TapSound();
    selectedItem = tool;
    toolSprite[currentCategory][selectedItem]->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(1.0f, 5.f), RotateTo::create(1.0f, -5.f))));
    // A colour does not fly to the truck. The brush jumps as a cue, the hint hand appears if it is
    // not already showing, and the change waits until the player touches the brush.
    if (currentCategory == 3) {
        if (idle(paintBrush)) paintBrush->runAction(JumpTo::create(1.0f, paintBrush->getPosition(), 30.f, 2));
        if (Hint && Hint->hand && Hint->hand->getOpacity() == 0) {
            Hint->OneWayHintAnimation(1.0f, 692, 270, 476, 396, 2, 2);
            Hint->scheduleOnce(&HintAnimation::HideHint, 5.0f);
        }
        // Coverage is counted anew for each colour pick, so dots from an earlier colour do not
        // help to finish this one.
        resetCoverage();
        return;
    }
    startFlight(currentCategory, partPicture(currentCategory, selectedItem), currentCategory, selectedItem);
    // The back tyre has its own sprite and target, part 6, but keeps category 4 as its start place
    // and as the category to change.
    if (currentCategory == 4) startFlight(6, partPicture(6, selectedItem), currentCategory, selectedItem);
}

void Phase3_TruckDecoration::startFlight(int part, const std::string& picture, int category, int item) {
    Sprite* copy = flyingItemSprite[part];
    copy->setTexture(picture);
    copy->setPosition(toolPos[category][item]);
    // The truck part changes before the copy hides, so there is no moment without the item.
    // Category and item are captured by value, so a later pick does not alter a flight under way.
    copy->runAction(Sequence::create(
        Show::create(), MoveTo::create(kFlightSeconds, partPos[part]),
        CallFunc::create([this, category, item] { ChangeThing(category, item); }), Hide::create()));
}

// Answers only while the sub panel is not in its open place, so a category cannot be switched
// underneath it.
void Phase3_TruckDecoration::mainPanelStep() {
    for (int p = 1; p <= kCategories; ++p) {
        if (!mainPanelItem[p]->getBoundingBox().containsPoint(touchPoint) ||
            subPanelLayer->getPositionY() == 0.f)
            continue;
        // Stops the story voice so that it does not talk over the category's prompt.
        SimpleAudioEngine::getInstance()->stopEffect(storyVoiceId);
        Touch_Disable();
        currentCategory = p;
        TapSound();
        ScaleInOutEffectOnce(mainPanelItem[p]);
        currentPage = 1;
        scheduleOnce(&Phase3_TruckDecoration::ShowSubPanel, 0.5f);
        scheduleOnce(&Phase3_TruckDecoration::Touch_Enable, kPanelLockSeconds);
        // Each category's prompt is spoken the first time it is opened and not again.
        if (!promptPlayed[p]) {
            promptPlayed[p] = true;
            scheduleOnce(&Phase3_TruckDecoration::Start_Vocal, 0.5f);
        }
    }
}

// The menu button is ignored while the checklist shows. The next button needs its visibility test
// because a hidden sprite still has a bounding box. Both ways save the truck first, then lock
// input and leave after kLeaveDelay, when the button's effect has had time to show.
void Phase3_TruckDecoration::menuAndNextStep() {
    if (menuButton->getBoundingBox().containsPoint(touchPoint) && checkListLayer->getScaleX() == 0.f) {
        // Cancels a slide-out that is still waiting, together with the exit sound it would play.
        if (storyLayer) storyLayer->stopAllActions();
        stopAllEffects();
        saveTruckForFinalScene();
        // A lock timer still pending must not reopen input during the fade.
        unschedule(&Phase3_TruckDecoration::Touch_Enable);
        Touch_Disable();
        TapSound();
        ScaleInOutEffectOnce1(menuButton);
        scheduleOnce(&Phase3_TruckDecoration::viewReplace, kLeaveDelay);
    } else if (nextButton->getBoundingBox().containsPoint(touchPoint) && nextButton->isVisible()) {
        saveTruckForFinalScene();
        unschedule(&Phase3_TruckDecoration::Touch_Enable);
        Touch_Disable();
        stopAllEffects();
        TapSound();
        ScaleInOutEffectOnce(nextButton);
        scheduleOnce(&Phase3_TruckDecoration::NextRedirect, kLeaveDelay);
    }
}
