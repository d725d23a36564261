// The three touch handlers: the order of the touch-down tests, the story
// tag, the checklist, menu and Next buttons, choosing, carrying and putting
// back a tool, and the two rubbing tools.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/HintAnimation.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/Phase2_TruckCleaningLayout.h"
#include "phases/workshop/WorkshopKit.h"

using namespace engine;
using namespace cleaning_layout;

namespace {

// The rub sounds are throttled by a plain delay on the background: while it
// runs, no new rub sound starts.
bool throttleRubSound(Sprite* background, float seconds) {
    // Any action on the background counts as the throttle, so another one run on it would also
    // hold the rub sounds back.
    if (background->getNumberOfRunningActions() != 0) return false;
    background->runAction(DelayTime::create(seconds));
    return true;
}

// Used as a guard against double taps: a button still playing its tap animation is not idle and
// ignores the next touch.
bool idle(const Node* node) { return node->getNumberOfRunningActions() == 0; }

}  // namespace

// Tests from the top layer down: the story card, then the photo popup, each of which keeps the
// touch from everything beneath, then the buttons, the open puzzle, and last the tools and menu.
bool Phase2_TruckCleaning::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    // The same touch is kept in several spaces: the scene's for buttons and tools, and each
    // popup's own for what lies inside it.
    touchPoint = convertTouchToNodeSpace(touch);
    const Vec2 world = touch->getLocation();
    popupTouchPoint = photoPopupLayer->convertToNodeSpace(world);
    const Vec2 inGlass = glassPopupLayer->convertToNodeSpace(world);
    const Vec2 inCheckList = checkListLayer->convertToNodeSpace(world);

    // Read once, before skipStory starts to move the card, so the touch that dismisses it cannot
    // also reach a button or tool behind it.
    const bool storyShown = storyLayer->getPositionX() == 0.f;
    if (storyShown && storyTag->getBoundingBox().containsPoint(touchPoint)) skipStory();
    if (storyShown) return false;

    if (photoSaveButton->getBoundingBox().containsPoint(popupTouchPoint) && idle(photoSaveButton) &&
        photoPopupLayer->getScaleX() > 0.5f)
        tapPhotoSave();
    if (photoCloseButton->getBoundingBox().containsPoint(touchPoint) && idle(photoPopupLayer) &&
        photoPopupLayer->getScaleX() == 1.0f)
        tapPhotoClose();
    // Holds during the popup's opening and closing too, since any scale above 0 counts.
    if (photoPopupLayer->getScaleX() > 0.f) return false;

    // Closed means a scale of exactly 0. A popup in motion is therefore not closed, and the tools
    // stay out of reach until it has gone completely.
    const bool glassClosed = glassPopupLayer->getScaleX() == 0.f;
    const bool checkListClosed = checkListLayer->getScaleX() == 0.f;
    // The position picks the branch and the state is tested inside it, so a touch on a blocked
    // button does not fall through to the next one in the chain.
    if (cameraButton->getBoundingBox().containsPoint(touchPoint)) {
        if (glassClosed && checkListClosed && idle(cameraButton)) tapCamera();
    } else if (checkListButton->getBoundingBox().containsPoint(touchPoint)) {
        if (glassClosed && checkListClosed && idle(checkListButton)) openCheckList();
    } else if (checkListCloseButton->getBoundingBox().containsPoint(inCheckList)) {
        if (idle(checkListCloseButton) && isOpen(checkListLayer)) closeCheckList();
    }

    // A closed popup's pieces and button are out of reach.
    if (!glassClosed) {
        pickGlassPiece(inGlass);
        if (glassCloseButton->getBoundingBox().containsPoint(inGlass)) tapGlassClose();
    }

    // The tools, the parked pump and the menu lie behind the popups and answer only when both are
    // fully closed.
    if (glassClosed && checkListClosed) {
        for (int k = 1; k <= kTools; ++k)
            if (panelTool[k]->getBoundingBox().containsPoint(touchPoint)) chooseTool(k);
        pickPumpSecondStage();
        if (menuButton->getBoundingBox().containsPoint(touchPoint)) tapMenu();
    }

    // A hidden button keeps its box, so visibility has to be tested as well. ChangeTool5 shows
    // this one when the phase is done.
    if (nextButton->isVisible() && nextButton->getBoundingBox().containsPoint(touchPoint)) tapNext();
    return true;
}

// Moves whatever is in hand. Tool 3 is not carried, as choosing it opens the puzzle on release. A
// locked tool can be the current one too, so the lock is tested again here.
void Phase2_TruckCleaning::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    for (int k = 1; k <= kTools; ++k)
        if (currentTool == k && k != 3 && panelTool[k]->getOpacity() != kLocked) carryTool(k, touch);
    if (pumpSecondStage == 1) carryPumpSecondStage();
    dragGlassPiece();
}

// Ends all kinds of dragging at once. Each part decides for itself whether it has something to let
// go of: a tool, a glass piece or the pump in its second stage.
void Phase2_TruckCleaning::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    setButtonsShown(true);
    if (currentTool >= 1 && currentTool <= kTools) putToolBack(currentTool);
    currentTool = 0;
    dropGlassPiece();
    if (pumpSecondStage == 1) releasePumpSecondStage();
}

// --- buttons -------------------------------------------------------------------

void Phase2_TruckCleaning::skipStory() {
    stopAllEffects();
    TapSound();
    ScaleInOutEffectOnce(storyTag);
    workshop::slideStoryOutNow(storyLayer);
}

void Phase2_TruckCleaning::openCheckList() {
    ScaleInOutEffectOnce(checkListButton);
    TapSound();
    workshop::openChecklistPopup(checkListLayer);
    playEffect("Tool Entry & Exit 1.mp3");
    // Waits half a second so that the ticks appear on an opened list.
    scheduleOnce(&Phase2_TruckCleaning::DocheckList, 0.5f);
}

void Phase2_TruckCleaning::closeCheckList() {
    ScaleInOutEffectOnce(checkListCloseButton);
    TapSound();
    closePopupAfterPause(checkListLayer, true);
    greyCheckListIcons(1.0f);
}

void Phase2_TruckCleaning::tapMenu() {
    storyLayer->stopAllActions();
    stopAllEffects();
    // An earlier step may have scheduled the reopening of input; it would end the lock below
    // before levelReplace runs half a second later.
    unschedule(&Phase2_TruckCleaning::Touch_Enable);
    Touch_Disable();
    TapSound();
    ScaleInOutEffectOnce1(menuButton);
    scheduleOnce(&Phase2_TruckCleaning::levelReplace, 0.5f);
}

void Phase2_TruckCleaning::tapNext() {
    // As in tapMenu, a pending reopening is dropped first, so a second tap cannot come through
    // before NextRedirect.
    unschedule(&Phase2_TruckCleaning::Touch_Enable);
    Touch_Disable();
    TapSound();
    ScaleInOutEffectOnce(nextButton);
    scheduleOnce(&Phase2_TruckCleaning::NextRedirect, 0.5f);
}

// --- tools ---------------------------------------------------------------------

void Phase2_TruckCleaning::showHintBoard(int tool) {
    // The tool's number picks the picture: tool 2 shows P2_Hint2.png, and it is also the one tool
    // whose board has a place of its own.
    hintBoard->setTexture("P2_Hint" + std::to_string(tool) + ".png");
    const Vec2 open = yVariantScale();
    hintBoard->runAction(EaseElasticOut::create(ScaleTo::create(1.0f, open.x, open.y), 1.0f));
    hintBoard->setPosition(design(tool == 2 ? kHintBoardTowelPos : kHintBoardPos));
}

// Prepares a tool when its panel picture is touched; the tool itself appears with the first move,
// in carryTool. currentTool is set even for a locked one, and the later handlers then check the
// lock.
void Phase2_TruckCleaning::chooseTool(int k) {
    TapSound();
    currentTool = k;
    if (panelTool[k]->getOpacity() == kLocked) {
        // Points at the tool to finish first. It jumps to its home place
        // rather than to where it stands, so a second tap mid-jump cannot
        // leave it in the air.
        if (k > 1) panelTool[k - 1]->runAction(JumpTo::create(1.0f, toolHomePos[k - 1], 30.f, 2));
        return;
    }
    scheduleOnce(&Phase2_TruckCleaning::Start_Vocal, 0.f);
    showHintBoard(k);

    if (k == 1) {
        for (int j = 1; j <= kDustSpots; ++j) {
            // Cleaned spots get no marker, and the progress bar appears only if at least one spot
            // is left.
            if (dustSpot[j]->getOpacity() == 0) continue;
            dustMarker[j]->setVisible(true);
            progressBack->setVisible(true);
            progressBar->setVisible(true);
        }
    } else if (k == 2) {
        // The first dust marker is used again for the windshield, so it has to be moved there and
        // raised each time.
        dustMarker[1]->setPosition(dirtyGlass->getPosition());
        if (wipedDotCount <= kCoverageDots - 1) {
            dustMarker[1]->setVisible(true);
            dustMarker[1]->setLocalZOrder(35);
            progressBack->setVisible(true);
            progressBar->setVisible(true);
        }
        // The bar is shared with the wax tool, which leaves it at 100, so the windshield starts
        // from 0. A half-done value is kept, and picking the towel up again continues from it.
        if (progressBar->getPercentage() == 100.f) {
            progressBack->setVisible(true);
            progressBar->setPercentage(0.f);
            progressBar->setVisible(true);
        }
        // A zoom back from the last release may still be running and would work against the new
        // one.
        carLayer->stopAllActions();
        carLayer->setAnchorPoint({0.3f, 0.5f});
        carLayer->runAction(Spawn::create(ScaleTo::create(0.5f, 1.5f), MoveTo::create(0.5f, {0.f, 80.f})));
        // Done once per scene: the dirt is drawn into the overlay, which the towel then rubs away.
        // Copying it again at a later pick would bring back dirt already wiped off.
        if (!dirtCaptured && dirtOverlay) {
            dirtOverlay->clear(0.f, 0.f, 0.f, 0.f);
            dirtCaptured = true;
            dirtOverlay->begin();
            dirtyGlass->visit();
            dirtOverlay->end();
            // Only after the copy is made, and needed for the wiping to show: the original would
            // still lie there under the holes in the overlay.
            dirtyGlass->setLocalZOrder(kDirtHiddenZ);
        }
    } else if (k == 4) {
        if (mirror->getOpacity() == 255 && hint) {
            slideHint(0, kHintMirror);
            hint->scheduleOnce(&HintAnimation::HideHint, 5.3f);
        }
    } else if (k == 5) {
        // The hint for the front valve suits the fresh pump only; once parked, it gets its hints
        // from TyreAnimation and the second stage.
        if (useTool[5]->getOpacity() == kPumpFresh) slideHint(0, kHintFrontValve);
    }
}

// Runs on every move with the tool in hand. The panel's picture gives way to the tool under the
// finger, and the tool's own step then checks what it touches.
void Phase2_TruckCleaning::carryTool(int k, Touch* touch) {
    // The mirror's hint stays up during the carrying; carryMirror or putToolBack takes it down.
    if (k != 4 && hint) hint->HideHint();
    setButtonsShown(false);
    panelToolShadow[k]->setVisible(false);
    panelTool[k]->setVisible(false);
    useTool[k]->setVisible(true);
    const float sy = ScreenScaleY();
    switch (k) {
        case 1:
            useTool[1]->setPosition(touchPoint.x, touchPoint.y + 50 * sy);
            rubWax();
            break;
        case 2:
            useTool[2]->setPosition(touchPoint.x, touchPoint.y + 80 * sy);
            wipeWindshield(touch);
            break;
        case 4:
            useTool[4]->setPosition(touchPoint.x, touchPoint.y + 50 * sy);
            carryMirror();
            break;
        case 5:
            carryPumpFirstStage();
            break;
        default:
            break;
    }
}

void Phase2_TruckCleaning::rubWax() {
    const float sx = ScreenScaleX(), sy = ScreenScaleY();
    toolTipDot->setScale(1.2f * (sx + sy) / 2.f);
    // This dot, and not the whole tool picture, is what has to touch a dust spot.
    toolTipDot->setPosition(useTool[1]->getPositionX() - 30 * sx, useTool[1]->getPositionY());
    for (int j = 1; j <= kDustSpots; ++j) {
        Sprite* spot = dustSpot[j];
        if (!toolTipDot->getBoundingBox().intersectsRect(spot->getBoundingBox()) || spot->getOpacity() == 0)
            continue;
        if (throttleRubSound(backgroundSprite, 1.25f)) toolEffectId = playEffect("Wax Tool.mp3");
        dustMarker[j]->setVisible(false);
        // Each move that touches the spot takes off 5, so from 255 it is gone after 51 moves and
        // lands exactly on 0. From a start that is no multiple of 5 the cast would wrap past 0 to
        // a high opacity.
        spot->setOpacity(static_cast<uint8_t>(spot->getOpacity() - 5));
        // Past this line the spot has just reached 0. The test at the top of the loop skips it
        // from now on, so it is counted once.
        if (spot->getOpacity() != 0) continue;
        // The eight spots of the layout would add up to 104, hence the cap at 100.
        progressBar->runAction(
            ProgressTo::create(1.0f, std::min(100.f, progressBar->getPercentage() + 13.f)));
        dustMarker[j]->setVisible(false);
        burst(false, spot->getPosition(), 0.f);
        ++dustCount;
        log("dust%d", dustCount);
        scheduleOnce(&Phase2_TruckCleaning::Tool1Complete, 0.5f);
    }
}

// Works while the towel's picture overlaps the windshield and dots are left. Drawing and progress
// are separate: the eraser's stroke clears the picture, and the covered dots decide when it counts
// as clean.
void Phase2_TruckCleaning::wipeWindshield(Touch* touch) {
    if (!useTool[2]->getBoundingBox().intersectsRect(dirtyGlass->getBoundingBox()) ||
        wipedDotCount > kCoverageDots)
        return;
    dustMarker[1]->setVisible(false);
    // Both ends of the move are taken, so the stamping gets a stroke and not just a single point.
    currentStrokePoint = convertToNodeSpace(touch->getLocation());
    previousStrokePoint = convertToNodeSpace(touch->getPreviousLocation());
    if (throttleRubSound(backgroundSprite, 2.06f)) toolEffectId = playEffect("Glass Clean Towel NEW.mp3");

    // Without an overlay nothing is drawn, but the eraser still moves along
    // the stroke, so the dots decide as ever.
    workshop::stampStroke(eraser, dirtOverlay, previousStrokePoint, currentStrokePoint,
                          {0.f, 50.f * ScreenScaleY()});

    workshop::coverDotsUnder(eraser->getBoundingBox(), coverageDot, kCoverageDots, kDotUnwiped, kDotWiped,
                             [this] {
                                 ++wipedDotCount;
                                 log("isintersect%d", wipedDotCount);
                                 // 66 dots at 1.3 make 85.8, so the last dot runs the bar up to
                                 // 100 itself.
                                 progressBar->setPercentage(progressBar->getPercentage() + 1.3f);
                                 // Only the call that reaches the full count goes on to finish the
                                 // stage.
                                 if (wipedDotCount != kCoverageDots) return;
                                 // With no overlay the dirt was never copied
                                 // into one: it goes behind the truck now.
                                 if (dirtOverlay)
                                     dirtOverlay->clear(0.f, 0.f, 0.f, 0.f);
                                 else
                                     dirtyGlass->setLocalZOrder(kDirtHiddenZ);
                                 useTool[2]->setVisible(false);
                                 panelTool[2]->setVisible(true);
                                 progressBar->runAction(ProgressTo::create(1.0f, 100.f));
                                 Touch_Disable();
                                 scheduleOnce(&Phase2_TruckCleaning::Tool2Complete, 0.5f);
                             });
}

// Undoes what chooseTool and carryTool set up for the tool. For a locked tool just the hints and
// the sound are ended, since nothing else was started.
void Phase2_TruckCleaning::putToolBack(int k) {
    if (hint) hint->HideHint();
    shrinkHintBoard();
    SimpleAudioEngine::getInstance()->stopEffect(toolEffectId);
    if (panelTool[k]->getOpacity() == kLocked) return;

    // A pump parked between the two tyres stays at the valve and must not go back to the panel,
    // where pickPumpSecondStage would not find it.
    if (!(k == 5 && useTool[5]->getOpacity() == kPumpParked)) {
        panelToolShadow[k]->setVisible(true);
        panelTool[k]->setVisible(true);
        useTool[k]->setVisible(false);
        useTool[k]->setPosition(toolHomePos[k]);
    }
    if (k == 1) {
        for (int j = 1; j <= kDustSpots; ++j) dustMarker[j]->setVisible(false);
        progressBack->setVisible(false);
        progressBar->setVisible(false);
    } else if (k == 2) {
        dustMarker[1]->setVisible(false);
        carLayer->stopAllActions();
        // The way back from the towel's zoom, the same as in Tool2Complete, for a towel put down
        // before the glass is clean.
        carLayer->runAction(
            Sequence::create(Spawn::create(ScaleTo::create(0.5f, 1.f, 1.f), MoveTo::create(0.5f, Vec2::ZERO)),
                             DelayTime::create(0.2f), CallFunc::create([this] { CarsetAnchorPoint(); })));
        progressBack->setVisible(false);
        progressBar->setVisible(false);
    } else if (k == 3) {
        openGlassPopup();
    }
}
