// The story card, the checklist popup, the photo popup and the saved truck.

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/workshop/Phase3_TruckDecoration.h"
#include "phases/workshop/WorkshopKit.h"

using namespace engine;

namespace {

constexpr const char* kStorySentence = "Use your imagintaion and decorate the ice cream truck!";
constexpr const char* kStoryVoice = "Use your imagintaion and decorate the ice cream truck.mp3";

}  // namespace

// ---- Story card ----

bool Phase3_TruckDecoration::storyShown() const { return storyLayer && storyLayer->getPositionX() == 0.f; }

// Once the card's x is no longer 0, storyShown turns false, so onTouchesBegan handles the rest of
// the scene again while the slide is still running.
void Phase3_TruckDecoration::slideStoryOut() { workshop::slideStoryOutNow(storyLayer); }

// Keeps the pointers of the built card for the later steps. The card waits 0.5 s and slides for
// 1.0 s, so the voice scheduled at 1.3 s starts 0.2 s before the card comes to rest.
void Phase3_TruckDecoration::CreateStory() {
    scheduleOnce(&Phase3_TruckDecoration::Entry_Sound, 1.3f);
    const workshop::StoryCard card = workshop::buildStoryCard(this, "P3_Story.png", kStorySentence);
    storyLayer = card.layer;
    storyPicture = card.picture;
    storyTag = card.tag;
    storyCaption = card.caption;
    // The caption is also the timer for praise: ChangeThing runs its cool-down on this label and
    // praises only when the label is idle.
    if (!storyCaption)
        logWarning(
            "Phase3_TruckDecoration: no story caption; the card shows without it and part changes give no "
            "praise");
}

void Phase3_TruckDecoration::Entry_Sound() {
    // The id is kept so that the tag, a main panel choice or Appreciation can stop the voice
    // before it ends.
    storyVoiceId = playEffect(kStoryVoice);
    if (!storyLayer) return;
    // The 5 s count from the start of the voice, not from its end: with the 1.3 s before it, the
    // card begins to leave 6.3 s after CreateStory.
    workshop::slideStoryOutAfter(storyLayer, 5.0f);
}

void Phase3_TruckDecoration::storyTagStep() {
    // The tag's box is in the card's own space and the touch is not moved
    // into it: the tag answers at its screen place whether the card is
    // shown, sliding or gone.
    if (!storyLayer || !storyTag || !storyTag->getBoundingBox().containsPoint(touchPoint)) return;
    SimpleAudioEngine::getInstance()->stopEffect(storyVoiceId);
    TapSound();
    ScaleInOutEffectOnce(storyTag);
    slideStoryOut();
}

// ---- Checklist ----

void Phase3_TruckDecoration::CreateCheckList() {
    // The prefix gets the item number and ".png", so item 2 loads P3_CheckListTool2.png.
    const workshop::Checklist list = workshop::buildChecklist(this, {"P3_CheckListTool", 1.3f, kCategories});
    checkListLayer = list.layer;
    checkBackdrop = list.backdrop;
    checkBoard = list.board;
    // Items share the category numbers and start at 1; DocheckList relies on this when it uses one
    // index for categoryDone and checkIcon.
    for (int c = 1; c <= kCategories; ++c) {
        checkBack[c] = list.back[c];
        checkIcon[c] = list.icon[c];
    }
    checkCloseButton = list.closeButton;
}

// Scheduled 0.5 s after the popup starts to open, which is how long the opening takes, so the
// ticks start on an open board. Passing the category as the place staggers them: categories 2 and
// 5 light up 0.4 s and 1.0 s later.
void Phase3_TruckDecoration::DocheckList() {
    if (categoriesDone <= 0) return;
    for (int c = 1; c <= kCategories; ++c)
        if (categoryDone[c] == 1) workshop::tickChecklistIcon(checkIcon[c], c);
}

// The icons go grey again on closing, but categoryDone stays, so each opening replays the ticks
// for what is done. The greying starts at once and takes 1.0 s; the popup is gone after 0.7 s.
void Phase3_TruckDecoration::closeChecklist(bool withSound) {
    workshop::closePopupAfterPause(checkListLayer, withSound);
    workshop::greyChecklistIcons(checkIcon, kCategories, 1.0f);
}

// ---- Photo popup ----

void Phase3_TruckDecoration::closePhotoPopup() { workshop::closePopupAfterPause(photoPopupLayer, false); }

void Phase3_TruckDecoration::visitTruckPictures() {
    // The order is the drawing order, later pictures over earlier ones. paintOverlay must follow
    // truckPart[3], because the old look has to cover the new colour wherever no stroke has erased
    // it.
    Node* const order[] = {truckBackPart, truckPart[6], truckPart[3], paintOverlay,
                           truckPart[4],  truckPart[5], truckPart[2], truckPart[1],
                           truckUpPart,   colourTub,    paintBrush};
    for (Node* node : order)
        if (node) node->visit();
}

// inChecklist is the touch in the popup's own scaled space, which the close button's box needs;
// the camera and checklist buttons are tested in the scene's space. At most one branch runs per
// touch. Both scale tests are exact, so a popup caught between closed and fully open answers to
// none of them.
void Phase3_TruckDecoration::cameraAndChecklistStep(const Vec2& inChecklist) {
    const bool checklistClosed = checkListLayer->getScaleX() == 0.f;
    if (cameraButton->getBoundingBox().containsPoint(touchPoint) && checklistClosed &&
        cameraButton->getNumberOfRunningActions() == 0) {
        cameraShot();
    } else if (checklistButton->getBoundingBox().containsPoint(touchPoint) && checklistClosed &&
               checklistButton->getNumberOfRunningActions() == 0) {
        ScaleInOutEffectOnce(checklistButton);
        TapSound();
        workshop::openChecklistPopup(checkListLayer);
        scheduleOnce(&Phase3_TruckDecoration::DocheckList, 0.5f);
    } else if (checkListLayer->getScaleX() == ScreenScaleX() &&
               checkCloseButton->getBoundingBox().containsPoint(inChecklist) &&
               checkCloseButton->getNumberOfRunningActions() == 0) {
        ScaleInOutEffectOnce(checkCloseButton);
        TapSound();
        closeChecklist(false);
    }
}

void Phase3_TruckDecoration::cameraShot() {
    // takeCameraShot calls this drawing function after it has emptied the texture cache, and saves
    // the texture that comes back. A null texture skips the drawing, but the buttons are still
    // restored.
    const bool taken = workshop::takeCameraShot(cameraButton, [this] {
        RenderTexture* shot = workshop::windowTexture();
        // The earlier state is remembered instead of assuming true: the next button must stay
        // hidden until completePhase shows it.
        const bool nextShown = nextButton->isVisible();
        const bool menuShown = menuButton->isVisible();
        nextButton->setVisible(false);
        menuButton->setVisible(false);
        if (shot) {
            shot->begin();
            // The whole scene goes in first, then the background and the truck are drawn once more
            // on top of it.
            visit();
            background->visit();
            visitTruckPictures();
            shot->end();
        }
        nextButton->setVisible(nextShown);
        menuButton->setVisible(menuShown);
        return shot;
    });
    if (!taken) {
        logError("Phase3_TruckDecoration: the camera shot \"Image_Save_A.png\" could not be written");
        return;
    }
    // The file has the same name for every shot. The new picture is loaded because takeCameraShot
    // emptied the cache first; otherwise the cache could hand back the previous photo.
    Texture2D* photo = TextureCache::getInstance()->addImage("Image_Save_A.png");
    if (photo) photoHolder->setTexture(photo);
    workshop::openPhotoPopup(photoPopupLayer);
    // The popup pauses 0.2 s and opens in 0.5 s, so the praise comes 0.2 s after it is fully open.
    scheduleOnce(&Phase3_TruckDecoration::CameraClickAppreciation, 0.9f);
}

void Phase3_TruckDecoration::CameraClickAppreciation() { workshop::playPhotoPraise(); }

void Phase3_TruckDecoration::photoSaveStep() {
    if (!saveButton->getBoundingBox().containsPoint(popupTouchPoint) ||
        saveButton->getNumberOfRunningActions() != 0 || !(photoPopupLayer->getScaleX() > 0.5f))
        return;
    TapSound();
    Touch_Disable();
    // This only queues the close. Its 0.2 s pause comes first, so the popup is still open when the
    // picture is drawn further down in this same call.
    closePhotoPopup();
    ScaleInOutEffectOnce(saveButton);
    // The scene itself is drawn, with the popup enlarged and its buttons hidden by
    // savePhotoToGallery for that moment.
    const bool saved =
        workshop::savePhotoToGallery({photoPopupLayer, saveButton, photoCloseButton, menuButton, nextButton},
                                     [this] { return workshop::renderSnapshot({this}); });
    if (!saved)
        logError(
            "Phase3_TruckDecoration: the photo \"Image_Save.png\" could not be written; nothing goes to the "
            "gallery");
    // Input comes back whether or not the photo was written.
    scheduleOnce(&Phase3_TruckDecoration::Touch_Enable, 0.5f);
}

void Phase3_TruckDecoration::photoCloseStep() {
    // Only at rest, fully open (the popup opens to the window's scale).
    if (!photoCloseButton->getBoundingBox().containsPoint(touchPoint) ||
        photoPopupLayer->getNumberOfRunningActions() != 0 || photoPopupLayer->getScaleX() != ScreenScaleX())
        return;
    ScaleInOutEffectOnce(photoCloseButton);
    TapSound();
    closePhotoPopup();
}

// ---- The truck for the final scene ----

bool Phase3_TruckDecoration::captureIMage() {
    RenderTexture* picture = workshop::windowTexture();
    if (!picture) {
        logError("Phase3_TruckDecoration: no render texture for \"Image_Save_C.png\"");
        return false;
    }
    // Only the truck pictures are drawn, without background or buttons, and the PNG is saved with
    // its alpha channel.
    picture->begin();
    visitTruckPictures();
    picture->end();
    return picture->saveToFile("Image_Save_C.png", Image::Format::PNG, true);
}

void Phase3_TruckDecoration::saveTruckForFinalScene() {
    // The flag is set only once the file is written, and a failure leaves its value alone. Both
    // ways out of the scene, menu and next, come through here.
    if (captureIMage())
        truckDecorate = true;
    else
        logError(
            "Phase3_TruckDecoration: \"Image_Save_C.png\" could not be written; the final scene keeps what "
            "it had");
}
