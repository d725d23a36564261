// The story card, the checklist popup, the photo popup and the saved truck.

#include <array>

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "host/demoClass.h"
#include "kit/CustomActions.h"
#include "kit/SpriteKit.h"
#include "menus/MenuKit.h"
#include "phases/workshop/Phase3_TruckDecoration.h"

using namespace engine;

namespace {

constexpr const char* kStorySentence = "Use your imagintaion and decorate the ice cream truck!";
constexpr const char* kStoryVoice = "Use your imagintaion and decorate the ice cream truck.mp3";
constexpr float kStoryOffX = 1300.f;

struct ChecklistPlace {
    Vec2 back;
    Vec2 icon;
};
// By category number.
constexpr std::array<ChecklistPlace, Phase3_TruckDecoration::kCategories + 1> kChecklistPlaces = {{
    {},
    {{252, 702}, {250, 706}},
    {{519, 702}, {518, 702}},
    {{385, 500}, {388, 497}},
    {{253, 284}, {243, 283}},
    {{523, 290}, {515, 289}},
}};

constexpr std::array<const char*, 3> kPhotoPraise = {"Amazing Click.mp3", "Good Photo.mp3", "Good click.mp3"};

void purgeTextureCache() {
    auto* cache = TextureCache::getInstance();
    cache->removeAllTextures();
    cache->removeUnusedTextures();
}

ActionInterval* popOut() {
    return Sequence::create(DelayTime::create(0.2f), EaseBackIn::create(ScaleTo::create(0.5f, 0.f, 0.f)));
}

}  // namespace

// ---- Story card ----

bool Phase3_TruckDecoration::storyShown() const { return storyLayer && storyLayer->getPositionX() == 0.f; }

void Phase3_TruckDecoration::slideStoryOut() {
    SimpleAudioEngine::getInstance()->playEffect("Panel Exit.mp3");
    storyLayer->runAction(
        EaseElasticInOut::create(MoveTo::create(1.0f, {-kStoryOffX * ScreenScaleX(), 0.f}), 1.0f));
}

void Phase3_TruckDecoration::CreateStory() {
    scheduleOnce(&Phase3_TruckDecoration::Entry_Sound, 1.3f);
    storyLayer = Layer::create();
    addChild(storyLayer, 100);
    storyLayer->setPosition(kStoryOffX * ScreenScaleX(), 0.f);
    storyLayer->runAction(
        Sequence::create(DelayTime::create(0.5f),
                         Spawn::create(SoundAction::create("Panel Entry.mp3", 0.42f, 1),
                                       EaseElasticInOut::create(MoveTo::create(1.0f, Vec2::ZERO), 0.3f))));
    storyPicture = createSprite(storyLayer, "P3_Story.png", design({384, 512}));
    storyTag = createSprite(storyLayer, "CommonIce-Cream-Tag-button.png", design({57, 949}));

    const std::string sentence = VeskMultiLanguageString(kStorySentence);
    storyCaption = LanguageID == kEnglishID ? Label::createWithTTF(sentence, "cars.ttf", 40)
                                            : Label::createWithSystemFont(sentence, "Arial", 40);
    if (!storyCaption) {
        log("Phase3_TruckDecoration: no story caption; the card shows without it and part changes give no "
            "praise");
        return;
    }
    storyCaption->setScale((ScreenScaleX() + ScreenScaleY()) / 2.f);
    storyCaption->setPosition(design({384, 100}));
    storyLayer->addChild(storyCaption);
    storyCaption->setDimensions(650, 200);
    storyCaption->setHorizontalAlignment(TextHAlignment::CENTER);
    storyCaption->enableOutline(Color4B(0, 0, 0, 255), 2);
    storyCaption->enableShadow(Color4B(255, 255, 255, 255), Size(3, 3), 0);
}

void Phase3_TruckDecoration::Entry_Sound() {
    storyVoiceId = SimpleAudioEngine::getInstance()->playEffect(kStoryVoice);
    if (!storyLayer) return;
    storyLayer->runAction(Sequence::create(
        DelayTime::create(5.0f),
        Spawn::create(
            SoundAction::create("Panel Exit.mp3", 0.42f, 1),
            EaseElasticInOut::create(MoveTo::create(1.0f, {-kStoryOffX * ScreenScaleX(), 0.f}), 0.3f))));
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
    checkListLayer = Layer::create();
    addChild(checkListLayer, 60);
    checkListLayer->setScale(0.f);
    checkBackdrop = createSprite(checkListLayer, "Complete_PopupBg.png", design({384, 512}));
    checkBackdrop->setScale(ScreenScaleX(), ScreenScaleY() * 1.3f);
    checkBoard = createSprite(checkListLayer, "common_checklistpopup.png", design({384, 512}));
    for (int c = 1; c <= kCategories; ++c) {
        checkBack[c] =
            createSprite(checkListLayer, "common_checklist_toolback.png", design(kChecklistPlaces[c].back));
        checkIcon[c] = createSprite(checkListLayer, "P3_CheckListTool" + std::to_string(c) + ".png",
                                    design(kChecklistPlaces[c].icon));
        checkIcon[c]->runAction(TintTo::create(0.f, 100, 100, 100));
    }
    checkCloseButton = createSprite(checkListLayer, "common_close-button.png", design({634, 840}), 1);
}

void Phase3_TruckDecoration::DocheckList() {
    if (categoriesDone <= 0) return;
    for (int c = 1; c <= kCategories; ++c) {
        if (categoryDone[c] != 1) continue;
        checkIcon[c]->runAction(Sequence::create(
            DelayTime::create(c * 0.2f), Spawn::create(TintTo::create(0.f, 255, 255, 255),
                                                       SoundAction::create("right tick.mp3", 0.31f, 1))));
    }
}

void Phase3_TruckDecoration::tintChecklistGrey() {
    for (int c = 1; c <= kCategories; ++c) checkIcon[c]->runAction(TintTo::create(1.0f, 100, 100, 100));
}

void Phase3_TruckDecoration::closeChecklist(bool withSound) {
    if (withSound)
        checkListLayer->runAction(
            Sequence::create(DelayTime::create(0.2f),
                             Spawn::create(EaseBackIn::create(ScaleTo::create(0.5f, 0.f, 0.f)),
                                           SoundAction::create("Tool Entry & Exit 1.mp3", 0.41f, 1))));
    else
        checkListLayer->runAction(popOut());
    tintChecklistGrey();
}

// ---- Photo popup ----

void Phase3_TruckDecoration::closePhotoPopup() { photoPopupLayer->runAction(popOut()); }

RenderTexture* Phase3_TruckDecoration::windowTexture() const {
    const Size win = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (texture) texture->setPosition(win.width / 2.f, win.height / 2.f);
    return texture;
}

void Phase3_TruckDecoration::visitTruckPictures() {
    Node* const order[] = {truckBackPart, truckPart[6], truckPart[3], paintOverlay,
                           truckPart[4],  truckPart[5], truckPart[2], truckPart[1],
                           truckUpPart,   colourTub,    paintBrush};
    for (Node* node : order)
        if (node) node->visit();
}

void Phase3_TruckDecoration::cameraAndChecklistStep(const Vec2& inChecklist) {
    const bool checklistClosed = checkListLayer->getScaleX() == 0.f;
    if (cameraButton->getBoundingBox().containsPoint(touchPoint) && checklistClosed &&
        cameraButton->getNumberOfRunningActions() == 0) {
        cameraShot();
    } else if (checklistButton->getBoundingBox().containsPoint(touchPoint) && checklistClosed &&
               checklistButton->getNumberOfRunningActions() == 0) {
        ScaleInOutEffectOnce(checklistButton);
        TapSound();
        checkListLayer->runAction(
            EaseBackOut::create(ScaleTo::create(0.5f, ScreenScaleX(), ScreenScaleY() * BTN_ScaleY)));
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
    ScaleInOutEffectOnce(cameraButton);
    purgeTextureCache();
    SimpleAudioEngine::getInstance()->playEffect("Camera Click.mp3");
    RenderTexture* shot = windowTexture();
    const bool nextShown = nextButton->isVisible();
    const bool menuShown = menuButton->isVisible();
    nextButton->setVisible(false);
    menuButton->setVisible(false);
    bool written = false;
    if (shot) {
        shot->begin();
        visit();
        background->visit();
        visitTruckPictures();
        shot->end();
    }
    nextButton->setVisible(nextShown);
    menuButton->setVisible(menuShown);
    if (shot) written = shot->saveToFile("Image_Save_A.png", Image::Format::PNG, false);
    if (!written) {
        log("Phase3_TruckDecoration: the camera shot \"Image_Save_A.png\" could not be written");
        return;
    }
    Texture2D* photo = TextureCache::getInstance()->addImage("Image_Save_A.png");
    if (photo) photoHolder->setTexture(photo);
    photoPopupLayer->runAction(Sequence::create(
        DelayTime::create(0.2f), EaseBackOut::create(ScaleTo::create(0.5f, ScreenScaleX(), ScreenScaleY()))));
    scheduleOnce(&Phase3_TruckDecoration::CameraClickAppreciation, 0.9f);
}

void Phase3_TruckDecoration::CameraClickAppreciation() {
    SimpleAudioEngine::getInstance()->playEffect(kPhotoPraise[arc4random() % kPhotoPraise.size()]);
}

void Phase3_TruckDecoration::photoSaveStep() {
    if (!saveButton->getBoundingBox().containsPoint(popupTouchPoint) ||
        saveButton->getNumberOfRunningActions() != 0 || !(photoPopupLayer->getScaleX() > 0.5f))
        return;
    TapSound();
    Touch_Disable();
    closePhotoPopup();
    ScaleInOutEffectOnce(saveButton);
    RenderTexture* picture = windowTexture();
    saveButton->setVisible(false);
    photoCloseButton->setVisible(false);
    menuButton->setVisible(false);
    nextButton->setLocalZOrder(-100);
    photoPopupLayer->setScale(1.3f * ScreenScaleX(), 1.3f * ScreenScaleY());
    bool written = false;
    if (picture) {
        picture->begin();
        visit();
        picture->end();
        written = picture->saveToFile("Image_Save.png", Image::Format::PNG, false);
    }
    if (written)
        demoClass::saveToGallry("Image_Save.png");
    else
        log("Phase3_TruckDecoration: the photo \"Image_Save.png\" could not be written; nothing goes to the "
            "gallery");
    photoPopupLayer->setScale(ScreenScaleX(), ScreenScaleY());
    saveButton->setVisible(true);
    photoCloseButton->setVisible(true);
    menuButton->setVisible(true);
    nextButton->setLocalZOrder(100);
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
    RenderTexture* picture = windowTexture();
    if (!picture) {
        log("Phase3_TruckDecoration: no render texture for \"Image_Save_C.png\"");
        return false;
    }
    picture->begin();
    visitTruckPictures();
    picture->end();
    return picture->saveToFile("Image_Save_C.png", Image::Format::PNG, true);
}

void Phase3_TruckDecoration::saveTruckForFinalScene() {
    if (captureIMage())
        truckDecorate = true;
    else
        log("Phase3_TruckDecoration: \"Image_Save_C.png\" could not be written; the final scene keeps what "
            "it had");
}
