/*
 * Supplies pieces that several scenes share: a sliding story card, a photo popup with snapshots,
 * the menu and Next buttons, and the change to a house's next phase. The build functions hand the
 * new nodes back through a struct or references, and the other functions work on those nodes, so
 * building has to come first. Nothing is remembered here; whether a card is shown or a popup rests
 * is read from the node itself. A failed snapshot or exit is logged or returned as text, and the
 * scene carries on.
 */
#include "phases/choose/ChooseKit.h"

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "host/demoClass.h"
#include "kit/CustomActions.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/choose/CategoryPanel.h"
#include "road/Road.h"

using namespace engine;

Vec2 windowCentre() {
    const Size win = Director::getInstance()->getWinSize();
    return {win.width / 2.f, win.height / 2.f};
}

ActionInterval* after(float seconds, FiniteTimeAction* action) {
    return Sequence::create(DelayTime::create(seconds), action);
}

// --- story card ----------------------------------------------------------------

ActionInterval* cardSlide(float x, float period) {
    // The place is given in design units and scaled here. The period shapes the elastic swing, not
    // the duration, which stays 1.0 s.
    return EaseElasticInOut::create(MoveTo::create(1.0f, {x * ScreenScaleX(), 0.f}), period);
}

ActionInterval* cardSlideWithSound(float x, const char* sound) {
    return Spawn::create(SoundAction::create(sound, 0.42f, 1), cardSlide(x, 0.3f));
}

void buildStoryCard(Layer* scene, const StoryCard& card, const char* picture, const std::string& text,
                    Vec2 captionAt, FiniteTimeAction* entry) {
    card.layer = Layer::create();
    scene->addChild(card.layer, 100);
    // The card is parked before its entry action starts, so the slide begins there. storyCardShown
    // turns true only if that action brings the layer to x 0.
    card.layer->setPosition(kCardParked * ScreenScaleX(), 0.f);
    card.layer->runAction(entry);

    card.picture = createSprite(card.layer, picture, design({384, 512}));
    card.tag = createSprite(card.layer, "CommonIce-Cream-Tag-button.png", design({57, 949}));

    const std::string shown = VeskMultiLanguageString(text);
    Label* caption = LanguageID == kEnglishID ? Label::createWithTTF(shown, "cars.ttf", 40)
                                              : Label::createWithSystemFont(shown, "Arial", 40);
    card.caption = caption;
    // One mean factor for both directions keeps the letters in proportion: screen scales of 1.0
    // and 1.2 give 1.1 each way.
    caption->setScale((ScreenScaleX() + ScreenScaleY()) / 2.f);
    caption->setPosition(design(captionAt));
    card.layer->addChild(caption);
    // The fixed box wraps a long translation into lines and gives the centring a width to work in.
    caption->setDimensions(650, 200);
    caption->setHorizontalAlignment(TextHAlignment::CENTER);
    caption->enableOutline(Color4B(0, 0, 0, 255), 2);
    caption->enableShadow(Color4B(255, 255, 255, 255), Size(3, 3), 0);
}

namespace {
void cardAway(Layer* card) {
    playEffect("Panel Exit.mp3");
    card->runAction(cardSlide(kCardAway, 1.0f));
}
}  // namespace

void sendStoryCardAway(Layer* card) {
    // The clips are silenced first, because doing it after cardAway would cut off the exit sound.
    stopAllEffects();
    cardAway(card);
}

void tapStoryTag(Layer* card, Sprite* tag) {
    // The same order matters here for two sounds, the tap and the card's exit.
    stopAllEffects();
    TapSound();
    ScaleInOutEffectOnce(tag);
    cardAway(card);
}

// The card's place is its state. Its shown position is 0 on every screen, since 0 times the scale
// stays 0, so the exact comparison works.
bool storyCardShown(const Layer* card) { return card->getPositionX() == 0.f; }

// --- photo popup -------------------------------------------------------------------

void buildPhotoPopup(Layer* scene, const PhotoPopup& popup, float closeScaleY) {
    popup.layer = Layer::create();
    scene->addChild(popup.layer, 102);
    popup.layer->setPosition(Vec2::ZERO);
    // The popup is built shut; takePhoto grows it once there is a picture to show.
    popup.layer->setScale(0.f);
    const Vec2 centre = design({384, 512});
    // The holder shares z 1 with the backdrop but is added after it and so lies above it, while
    // the frame at z 2 covers the edges of the photo.
    popup.backdrop = createSprite(popup.layer, "Complete_PopupBg.png", centre, 1);
    popup.frame = createSprite(popup.layer, "common_cameraframe.png", centre, 2);
    popup.holder = createSprite(popup.layer, "common_cameraframe.png", centre, 1);
    popup.holder->setScale(0.8f * ScreenScaleX(), 0.84f * ScreenScaleY());
    popup.closeButton = createSprite(popup.layer, "common_close-button.png", design({710, 870}), 2);
    popup.closeButton->setScale(0.7f * ScreenScaleX(), 0.7f * ScreenScaleY() * closeScaleY);
    popup.saveButton = createSprite(popup.layer, "common_imagesavebtn.png", design({600, 110}), 2);
    popup.saveButton->setScale(yVariantScale().x, yVariantScale().y);

    // The flash hangs on the scene and not on the popup, so it can be seen while the popup is
    // still at scale 0.
    popup.flash = createSprite(scene, "CameraClickWhiteImg.png", centre, 2);
    popup.flash->setScale(2.f * ScreenScaleX(), 2.f * ScreenScaleY());
    popup.flash->setOpacity(0);
}

bool saveSnapshot(Node* scene, const char* file, const Size& size) {
    auto* shot = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    // A texture that cannot be created counts as a failed save, so callers have a single result to
    // check.
    if (!shot) return false;
    shot->setPosition(size.width / 2.f, size.height / 2.f);
    shot->begin();
    scene->visit();
    shot->end();
    return shot->saveToFile(file, false);
}

bool saveSnapshot(Node* scene, const char* file) {
    return saveSnapshot(scene, file, Director::getInstance()->getWinSize());
}

void takePhoto(Layer* scene, const PhotoPopup& popup, const char* file, const std::string& readBack,
               const std::function<void(bool shown)>& showChrome, const char* who) {
    showChrome(false);
    const bool written = saveSnapshot(scene, file);
    // The chrome returns before the result is looked at, so neither of the early exits below can
    // leave it hidden.
    showChrome(true);
    // The flash plays even when the file could not be written. It lasts 0.1 + 0.5 + 0.1 = 0.7 s,
    // and the popup begins to open after 0.9 s, when the flash is gone.
    popup.flash->runAction(
        Sequence::create(FadeTo::create(0.1f, 255), DelayTime::create(0.5f), FadeTo::create(0.1f, 0)));
    if (!written) {
        logError("%s: \"%s\" could not be written; the photo popup stays closed", who, file);
        return;
    }
    Texture2D* photo = TextureCache::getInstance()->addImage(readBack);
    if (!photo) {
        logError("%s: \"%s\" could not be read back; the photo popup stays closed", who, file);
        return;
    }
    popup.holder->setTexture(photo);
    popup.layer->runAction(
        after(0.9f, EaseBackOut::create(ScaleTo::create(0.5f, ScreenScaleX(), ScreenScaleY()))));
}

void saveShownPhoto(Layer* scene, const PhotoPopup& popup, const char* file,
                    const std::function<void(bool shown)>& showChrome, const char* who) {
    // The shrinking starts only after a 0.2 s delay, so the scales set below for the picture do
    // not clash with it and are put back before it begins.
    popPhotoOut(popup.layer);
    ScaleInOutEffectOnce(popup.saveButton);
    showChrome(false);
    // Together with the holder's own 0.8 and 0.84 this gives 1.04 and about 1.09, so at a screen
    // scale of 1 the photo is drawn slightly larger than its own size.
    popup.layer->setScale(1.3f * ScreenScaleX(), 1.3f * ScreenScaleY());
    if (saveSnapshot(scene, file))
        demoClass::saveToGallry(file);
    else
        logError("%s: \"%s\" could not be written; nothing goes to the gallery", who, file);
    popup.layer->setScale(ScreenScaleX(), ScreenScaleY());
    showChrome(true);
}

void showPhotoChrome(std::initializer_list<Node*> chrome, Node* nextButton, bool shown) {
    for (Node* n : chrome) n->setVisible(shown);
    // Next is sent behind by its z order and its visibility is left alone. Bringing the chrome
    // back therefore does not reveal a Next button that the scene has not shown yet.
    nextButton->setLocalZOrder(shown ? 100 : -100);
}

void popPhotoOut(Layer* popup) {
    // The delay matters to saveShownPhoto, which takes its picture in the same call after starting
    // this.
    popup->runAction(after(0.2f, EaseBackIn::create(ScaleTo::create(0.5f, 0.f))));
}

bool photoPopupAtRest(const Layer* popup) {
    return runsNoAction(popup) && popup->getScaleX() == 1.f && popup->getScaleY() == 1.f;
}

// --- buttons and exits -------------------------------------------------------------

void buildMenuAndNext(Layer* scene, Sprite*& menuButton, Sprite*& nextButton) {
    const Vec2 corner = xVariantScale();
    menuButton = createSprite(scene, "menu.png", design({70, 950}), 100);
    menuButton->setScale(corner.x, corner.y);
    nextButton = createSprite(scene, "nextBtn.png", design({701, 950}), 100);
    nextButton->setScale(corner.x, corner.y);
    // The effect is started here although the button is still hidden, so a scene only has to make
    // it visible.
    ScaleInOutEffect1(nextButton);
    nextButton->setVisible(false);
}

std::string fadeToHouse(int house, const std::string& phase) {
    // The factory may be empty for a house without a next phase, so it is tested before being
    // called. The phase name is only used for the message: "Phase 3" would give "Phase 3 is not
    // built yet".
    PhaseFactory next = phaseForHouse(house);
    if (!next) return phase + " is not built yet";
    if (!leaveFor(next())) return phase + " could not be built";
    // An empty text means that the change of scene has been accepted; any other text is the reason
    // it was not.
    return {};
}
