// Tools 3 to 5 inside the touch handlers: the glass puzzle, the mirror and
// the air pump; and the camera with the photo popup's buttons.

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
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

// Shared by the glass pieces and the mirror, and measured between the two sprites' positions. The
// limit itself does not count: at a ScreenScaleY of 1 a piece 29.9 away snaps in, one exactly 30
// away does not.
constexpr float kPlaceWithin = 30.f;  // times ScreenScaleY
constexpr float kLooseAbove = 150.f;  // a piece above this opacity is still loose

// The rectangles the pump's tip must meet; their size is not scaled.
Rect frontValve() { return Rect(397 * ScreenScaleX(), 321 * ScreenScaleY(), 30, 30); }
Rect backValve() { return Rect(653 * ScreenScaleX(), 321 * ScreenScaleY(), 30, 30); }

}  // namespace

// --- glass puzzle ----------------------------------------------------------------

void Phase2_TruckCleaning::openGlassPopup() {
    // A close still pending from a repaired puzzle must not shut the new one.
    glassPopupLayer->stopAllActions();
    // The puzzle is reset before the popup grows, so a half-finished one starts over at each
    // opening instead of showing its old pieces.
    Tool3Manage();
    const Vec2 open = yVariantScale();
    glassPopupLayer->runAction(EaseBackOut::create(ScaleTo::create(0.5f, open.x, open.y)));
}

// Takes the touch in the popup's own space, where the pieces' boxes lie. Full opacity marks a
// piece on offer; one that is placed or not yet dealt stands at 0 and is passed over. The loop
// does not stop at the first hit, so where two boxes overlap the higher number wins.
void Phase2_TruckCleaning::pickGlassPiece(const Vec2& inPopup) {
    for (int k = 1; k <= kGlassPieces; ++k) {
        if (!glassPiece[k]->getBoundingBox().containsPoint(inPopup) || glassPiece[k]->getOpacity() != 255)
            continue;
        selectedPiece = k;
        // Needed twice: dropGlassPiece sends a missed piece back here, and placeGlassPiece puts
        // the next piece into the slot that this one leaves.
        selectedPieceStart = glassPiece[k]->getPosition();
        TapSound();
    }
}

// Runs on every touch move and does nothing while selectedPiece is 0. It tests for the target on
// each move, so a piece snaps in during the drag, without waiting for the release.
void Phase2_TruckCleaning::dragGlassPiece() {
    const int k = selectedPiece;
    if (k < 1 || k > kGlassPieces) return;
    Sprite* piece = glassPiece[k];
    // The scene point is written as it is into the popup's own space.
    piece->setPosition(touchPoint.x, touchPoint.y + 100 * ScreenScaleY());
    glassPieceShadow[k]->setVisible(false);
    // Above the other pieces while in hand; dropGlassPiece sets it back to 5.
    piece->setLocalZOrder(10);
    // A popup shut mid-drag cannot be mended unseen.
    if (glassPopupLayer->getScaleX() == 0.f) return;
    // The opacity test lets a piece be placed once only. placeGlassPiece sets it to 0 but leaves
    // it selected, so the same drag keeps coming here with the piece still near its target.
    if (piece->getPosition().distance(glassTarget[k]->getPosition()) < kPlaceWithin * ScreenScaleY() &&
        piece->getOpacity() == 255)
        placeGlassPiece(k);
}

// Swaps the loose piece for the fixed picture at its target by trading their opacities, deals the
// next piece into the freed slot, and starts the repair when the last one is in.
void Phase2_TruckCleaning::placeGlassPiece(int k) {
    menuButton->setVisible(true);
    cameraButton->setVisible(true);
    playEffect("Put Glass Peaces.mp3");
    burst(false, glassTarget[k]->getPosition(), 0.3f);
    glassPiece[k]->setOpacity(0);
    glassTarget[k]->setOpacity(255);
    // placedCount starts at 1 and is still the old value here, and two pieces lie in the slots
    // from the start. The first placing therefore deals uniq[3] and the fourth uniq[6]; with six
    // pieces the last two placings have nothing left to deal.
    if (placedCount <= 4) {
        const int next = uniq[placedCount + 2];
        // Keeps an entry outside the numbered pieces from indexing past the sprite arrays.
        if (next >= 1 && next <= kGlassPieces) {
            for (Sprite* p : {glassPiece[next], glassPieceShadow[next]}) {
                p->setPosition(selectedPieceStart);
                p->setOpacity(255);
            }
        }
    }
    ++placedCount;
    // Because the count starts at 1, six placed pieces give 7.
    if (placedCount == kGlassPieces + 1) {
        toolEffectId = playEffect("Glue rub.mp3", true);
        scheduleOnce(&Phase2_TruckCleaning::Appreciation, 0.8f);
        stagesDone = 3;
        std::vector<FiniteTimeAction*> path;
        // A move of zero seconds puts the hidden bottle at its start before Show, so it is not
        // seen jumping there.
        path.push_back(MoveTo::create(0.f, design(kGlueStart)));
        path.push_back(CallFunc::create([this] { Touch_Disable(); }));
        path.push_back(Show::create());
        // The nine steps last 4.2 seconds together. Input is closed by the call before them and
        // opened by the one after Hide, so the popup cannot be tapped shut during the repair.
        for (const GlueStep& step : kGluePath) path.push_back(MoveTo::create(step.seconds, design(step.to)));
        path.push_back(Hide::create());
        path.push_back(CallFunc::create([this] { showGlue(); }));
        path.push_back(CallFunc::create([this] { Touch_Enable(); }));
        glueBottle->runAction(Sequence::createWithVector(path));
        // Unlocks the mirror tool: a panel tool counts as locked while its opacity is exactly
        // kLocked, and the fade moves it off that value.
        panelTool[4]->runAction(FadeIn::create(1.5f));
    }
    log("seq%d", placedCount);
}

// Runs on every release and sends a piece that missed its target back to where it was picked up.
void Phase2_TruckCleaning::dropGlassPiece() {
    const int k = selectedPiece;
    if (k < 1 || k > kGlassPieces) return;
    Sprite* piece = glassPiece[k];
    // A placed piece has opacity 0 and must stay where it is; one that is already moving is left
    // to finish.
    if (piece->getOpacity() <= kLooseAbove || piece->getNumberOfRunningActions() != 0) return;
    playEffect("glass wrong.mp3");
    piece->setLocalZOrder(5);
    // The delay equals the move's 0.2 seconds, so the shadow comes back as the piece lands on it.
    glassPieceShadow[k]->runAction(Sequence::create(DelayTime::create(0.2f), Show::create()));
    piece->runAction(MoveTo::create(0.2f, selectedPieceStart));
    selectedPiece = 0;
}

// Leaves the pieces as they are, since Tool3Manage resets them at the next opening. The popup
// counts as closed once its x scale has come down to 0.
void Phase2_TruckCleaning::tapGlassClose() {
    TapSound();
    ScaleInOutEffectOnce(glassCloseButton);
    glassPopupLayer->runAction(EaseBackOut::create(ScaleTo::create(0.5f, 0.f)));
}

// --- mirror ----------------------------------------------------------------------

void Phase2_TruckCleaning::carryMirror() {
    // carryTool calls this on every move, just after placing the tool under the finger. An opacity
    // of 255 means the mirror is not yet set; kMirrorSet is one step lower, a difference the eye
    // misses, and stops a second setting.
    if (useTool[4]->getPosition().distance(mirror->getPosition()) >= kPlaceWithin * ScreenScaleY() ||
        mirror->getOpacity() != 255)
        return;
    menuButton->setVisible(true);
    cameraButton->setVisible(true);
    if (hint) hint->HideHint();
    playEffect("Put Mirror.mp3");
    panelToolShadow[4]->setVisible(true);
    panelTool[4]->setVisible(true);
    useTool[4]->setVisible(false);
    useTool[4]->setPosition(toolHomePos[4]);
    mirror->setOpacity(kMirrorSet);
    burst(false, mirror->getPosition(), 0.3f);
    mirror->setTexture("P2_Mirror2.png");
    // With no tool in hand the rest of this drag moves nothing, and the release does not put the
    // tool back a second time.
    currentTool = 0;
    panelTool[5]->runAction(FadeIn::create(1.5f));
    shrinkHintBoard();
    stagesDone = 4;
    checkListButton->setVisible(true);
}

// --- air pump --------------------------------------------------------------------

namespace {

// Below `ceiling` the pump hangs under the finger; above it the pump slides
// along the ceiling and the tip sits a little further left.
void placePump(Sprite* pump, Sprite* tip, const Vec2& finger, float ceiling) {
    const float sx = ScreenScaleX(), sy = ScreenScaleY();
    tip->setScale((sx + sy) / 2.f);
    // With both scales 1 and a ceiling of 300, a finger at (400, 250) puts the pump at (460, 120)
    // and the tip at (320, 360). A finger at (400, 500) gives (400, 170) and (300, 410): only x
    // still follows it.
    if (finger.y <= ceiling * sy) {
        pump->setPosition(finger.x + 60 * sx, finger.y - 130 * sy);
        tip->setPosition(finger.x - 80 * sx, finger.y + 110 * sy);
    } else {
        pump->setPosition(finger.x, ceiling * sy - 130 * sy);
        tip->setPosition(finger.x - 100 * sx, ceiling * sy + 110 * sy);
    }
}

Vec2 parkedPump(const Vec2& place) { return design(place) + Vec2(0.f, kPumpParkRaise); }

}  // namespace

// The pump's opacity doubles as its state: kPumpFresh, then kPumpParked, then kPumpDone. This
// stage reacts to the fresh pump alone and leaves it parked at the front valve when the tip meets
// it.
void Phase2_TruckCleaning::carryPumpFirstStage() {
    Sprite* pump = useTool[5];
    placePump(pump, toolTipDot, touchPoint, 300.f);
    if (pump->getOpacity() != kPumpFresh || !toolTipDot->getBoundingBox().intersectsRect(frontValve()))
        return;
    setButtonsShown(true);
    Touch_Disable();
    gauge->setVisible(true);
    pump->setPosition(parkedPump(kPumpAtFrontValve));
    pump->setTexture("P2_Usetool55.png");
    // Must come before the new mark is set, as TyreAnimation reads the pump's opacity to tell
    // which tyre to fill. It also schedules the Touch_Enable that ends the Touch_Disable above.
    TyreAnimation();
    pump->setOpacity(kPumpParked);
}

// The parked pump stands at the front valve and not on the panel, so it is picked up by its own
// box. The flag set here makes the touch moves go to carryPumpSecondStage.
void Phase2_TruckCleaning::pickPumpSecondStage() {
    Sprite* pump = useTool[5];
    if (pump->getOpacity() != kPumpParked || !pump->getBoundingBox().containsPoint(touchPoint)) return;
    TapSound();
    pumpSecondStage = 1;
    hintBoard->setTexture("P2_Hint5.png");
    const Vec2 open = yVariantScale();
    hintBoard->runAction(EaseElasticOut::create(ScaleTo::create(1.0f, open.x, open.y), 1.0f));
    slideHint(0, kHintBackValve);
}

void Phase2_TruckCleaning::carryPumpSecondStage() {
    Sprite* pump = useTool[5];
    placePump(pump, toolTipDot, touchPoint, 340.f);
    if (!toolTipDot->getBoundingBox().intersectsRect(backValve()) || pump->getOpacity() != kPumpParked)
        return;
    Touch_Disable();
    gauge->setVisible(true);
    pump->setPosition(parkedPump(kPumpAtBackValve));
    pump->setTexture("P2_Usetool55.png");
    TyreAnimation();
    // Set after TyreAnimation for the same reason as in the first stage. At kPumpDone none of the
    // pump's stages matches any more, so no tyre is filled twice.
    pump->setOpacity(kPumpDone);
    if (hint) hint->setLocalZOrder(-1);
}

// Puts the pump back at the front valve and clears the flag, so later moves no longer carry it.
// The mark is not touched, which lets a parked pump be picked up again.
void Phase2_TruckCleaning::releasePumpSecondStage() {
    shrinkHintBoard();
    useTool[5]->setPosition(parkedPump(kPumpAtFrontValve));
    pumpSecondStage = 0;
    slideHint(2.3f, kHintParkedToBack);
}

// --- camera and photo popup ----------------------------------------------------------

void Phase2_TruckCleaning::tapCamera() {
    // The full-screen background covers the buttons: the picture is the
    // background and the truck.
    const bool taken = workshop::takeCameraShot(cameraButton, [this] {
        return workshop::renderSnapshot({this, backgroundSprite, carLayer});
    });
    // Without a written picture the popup stays closed; a picture that cannot be read back,
    // further down, still opens it.
    if (!taken) {
        logError("Phase2_TruckCleaning: \"Image_Save_A.png\" could not be written; no photo to show");
        return;
    }
    Texture2D* photo = TextureCache::getInstance()->addImage(FileUtils::getInstance().getWritablePath() +
                                                             "Image_Save_A.png");
    if (photo)
        photoHolder->setTexture(photo);
    else
        logError(
            "Phase2_TruckCleaning: \"Image_Save_A.png\" could not be read back; the holder keeps its "
            "picture");
    workshop::openPhotoPopup(photoPopupLayer);
    scheduleOnce(&Phase2_TruckCleaning::CameraClickAppreciation, 0.9f);
}

void Phase2_TruckCleaning::tapPhotoSave() {
    TapSound();
    Touch_Disable();
    workshop::closePopupAfterPause(photoPopupLayer, false);
    ScaleInOutEffectOnce(photoSaveButton);

    const bool saved = workshop::savePhotoToGallery(
        {photoPopupLayer, photoSaveButton, photoCloseButton, menuButton, nextButton}, [this] {
            // Unlike the camera's shot, this picture includes the photo popup itself.
            return workshop::renderSnapshot({this, backgroundSprite, carLayer, photoPopupLayer});
        });
    if (!saved)
        logError(
            "Phase2_TruckCleaning: \"Image_Save.png\" could not be written; nothing goes to the gallery");
    // Input opens again after half a second whether or not the picture was saved.
    scheduleOnce(&Phase2_TruckCleaning::Touch_Enable, 0.5f);
}

void Phase2_TruckCleaning::tapPhotoClose() {
    ScaleInOutEffectOnce(photoCloseButton);
    TapSound();
    workshop::closePopupAfterPause(photoPopupLayer, false);
}
