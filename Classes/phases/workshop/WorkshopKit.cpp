/*
 * Builds and drives the story card, checklist popup, photo popup and erase strokes for a scene
 * that passes in its own layers and sprites. The build functions return structs of node pointers,
 * and the scene hands those pointers back to the functions that slide, open, tick or close them.
 * Popups are not removed on closing: scale 0 means closed, and scenes read the scale as the state.
 * Photos are drawn by a callback from the scene, while the functions here handle the cache, the
 * files and the temporary hiding of buttons.
 */
#include "phases/workshop/WorkshopKit.h"

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "host/demoClass.h"
#include "kit/CustomActions.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"

using namespace engine;

namespace workshop {

namespace {

// Tinting multiplies the picture's colours, so this darkens an icon and white gives it back its
// own colours.
const Color3B kIconGrey(100, 100, 100);
const Vec2 kWindowCentre{384, 512};

constexpr std::array<const char*, 3> kPhotoPraise = {"Amazing Click.mp3", "Good Photo.mp3", "Good click.mp3"};

// The board's slots by item number: the icon's back and the icon.
struct ChecklistSlot {
    Vec2 back;
    Vec2 icon;
};
// Entry 0 is a filler so that item numbers starting at 1 index the table directly.
constexpr std::array<ChecklistSlot, kMaxChecklistItems + 1> kChecklistSlots = {{
    {},
    {{252, 702}, {250, 706}},
    {{519, 702}, {518, 702}},
    {{385, 500}, {388, 497}},
    {{253, 284}, {243, 283}},
    {{523, 290}, {515, 289}},
}};

// The card enters from the same distance on the right, so it crosses the screen from right to left
// over its life.
Vec2 storyOffLeft() { return {-kStoryOffX * ScreenScaleX(), 0.f}; }

}  // namespace

// ---- Story card ----

StoryCard buildStoryCard(Layer* scene, const std::string& picture, const std::string& sentence) {
    StoryCard card;
    card.layer = Layer::create();
    // At 100 the card lies above the checklist popup, which is added at 60.
    scene->addChild(card.layer, 100);
    card.layer->setPosition(kStoryOffX * ScreenScaleX(), 0.f);
    card.layer->runAction(Sequence::create(
        DelayTime::create(0.5f), Spawn::create(SoundAction::create("Panel Entry.mp3", 0.42f, 1),
                                               EaseElasticInOut::create(MoveTo::create(1.0f, Vec2::ZERO)))));
    card.picture = createSprite(card.layer, picture, design(kWindowCentre));
    card.tag = createSprite(card.layer, "CommonIce-Cream-Tag-button.png", design({57, 949}));

    const std::string text = VeskMultiLanguageString(sentence);
    const Size box(650, 200);
    // Only English depends on the bundled font file; every other language is drawn with a system
    // font.
    Label* caption = LanguageID == kEnglishID
                         ? Label::createWithTTF(text, "cars.ttf", 40, box, TextHAlignment::CENTER)
                         : Label::createWithSystemFont(text, "Arial", 40, box, TextHAlignment::CENTER);
    // The layer, picture and tag are already set here, so the card works without its text; the
    // scene has to check the caption before using it.
    if (!caption) return card;
    caption->enableOutline(Color4B(0, 0, 0, 255), 2);
    caption->enableShadow(Color4B(255, 255, 255, 255), Size(3, 3), 0);
    caption->setPosition(design({384, 100}));
    // One averaged factor keeps the letters in proportion when the two screen scales differ: 1.0
    // and 1.2 give 1.1.
    caption->setScale((ScreenScaleX() + ScreenScaleY()) / 2.f);
    card.layer->addChild(caption);
    card.caption = caption;
    return card;
}

void slideStoryOutAfter(Layer* card, float delay) {
    // The sound sits inside the sequence so that it starts with the slide and not with the wait. A
    // delay of 5 s puts the card off screen after 6 s.
    card->runAction(
        Sequence::create(DelayTime::create(delay),
                         Spawn::create(SoundAction::create("Panel Exit.mp3", 0.42f, 1),
                                       EaseElasticInOut::create(MoveTo::create(1.0f, storyOffLeft())))));
}

void slideStoryOutNow(Layer* card) {
    playEffect("Panel Exit.mp3");
    card->runAction(EaseElasticInOut::create(MoveTo::create(1.0f, storyOffLeft()), 1.0f));
}

// ---- Checklist popup ----

Checklist buildChecklist(Layer* scene, const ChecklistLook& look) {
    Checklist list;
    list.layer = Layer::create();
    scene->addChild(list.layer, 60);
    // Built closed; opening is only a matter of scaling the layer up.
    list.layer->setScale(0.f);
    list.backdrop = createSprite(list.layer, "Complete_PopupBg.png", design(kWindowCentre));
    list.backdrop->setScaleY(look.backdropScaleY * ScreenScaleY());
    list.board = createSprite(list.layer, "common_checklistpopup.png", design(kWindowCentre));
    // Limits the items to the slots in the table, so a larger count in the look cannot read past
    // its end.
    const int count = look.count < kMaxChecklistItems ? look.count : kMaxChecklistItems;
    for (int i = 1; i <= count; ++i) {
        list.back[i] =
            createSprite(list.layer, "common_checklist_toolback.png", design(kChecklistSlots[i].back));
        list.icon[i] = createSprite(list.layer, look.iconPrefix + std::to_string(i) + ".png",
                                    design(kChecklistSlots[i].icon));
        // A zero-length tint makes the icons start grey; tickChecklistIcon later turns the
        // finished ones white.
        list.icon[i]->runAction(TintTo::create(0.f, kIconGrey));
    }
    list.closeButton = createSprite(list.layer, "common_close-button.png", design({634, 840}), 1);
    return list;
}

void openChecklistPopup(Layer* popup) {
    const Vec2 open = yVariantScale();
    popup->runAction(EaseBackOut::create(ScaleTo::create(0.5f, open.x, open.y)));
}

void tickChecklistIcon(Sprite* icon, int place) {
    icon->runAction(Sequence::create(
        DelayTime::create(0.2f * static_cast<float>(place)),
        Spawn::create(TintTo::create(0.f, 255, 255, 255), SoundAction::create("right tick.mp3", 0.31f, 1))));
}

// Entry 0 of the array is not touched, so callers pass the whole array that starts counting at 1.
void greyChecklistIcons(Sprite* const* icons, int count, float seconds) {
    for (int i = 1; i <= count; ++i) icons[i]->runAction(TintTo::create(seconds, kIconGrey));
}

void closePopupAfterPause(Node* popup, bool withSound) {
    auto* shrink = EaseBackIn::create(ScaleTo::create(0.5f, 0.f, 0.f));
    FiniteTimeAction* close = shrink;
    // The sound is spawned with the shrink, so both begin after the 0.2 s pause. The popup reaches
    // scale 0 after 0.7 s.
    if (withSound) close = Spawn::create(shrink, SoundAction::create("Tool Entry & Exit 1.mp3", 0.41f, 1));
    popup->runAction(Sequence::create(DelayTime::create(0.2f), close));
}

// ---- Photo popup ----

void purgeTextureCache() {
    auto* cache = TextureCache::getInstance();
    // After this a file name is loaded afresh, which matters for pictures that are rewritten under
    // the same name.
    cache->removeAllTextures();
    cache->removeUnusedTextures();
}

RenderTexture* windowTexture() {
    const Size win = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    // Centring matters when the texture itself is visited, as armPainting does to copy the body's
    // look into the overlay. Callers must handle a null result.
    if (texture) texture->setPosition(win.width / 2.f, win.height / 2.f);
    return texture;
}

RenderTexture* renderSnapshot(std::initializer_list<Node*> nodes) {
    RenderTexture* shot = windowTexture();
    if (!shot) return nullptr;
    shot->begin();
    // Later nodes are drawn over earlier ones, and none of them may be null.
    for (Node* n : nodes) n->visit();
    shot->end();
    return shot;
}

void openPhotoPopup(Layer* popup) {
    // Ends exactly at the screen scale, the value photoCloseStep compares with before it lets the
    // popup close.
    popup->runAction(Sequence::create(
        DelayTime::create(0.2f), EaseBackOut::create(ScaleTo::create(0.5f, ScreenScaleX(), ScreenScaleY()))));
}

bool takeCameraShot(Sprite* cameraButton, const std::function<RenderTexture*()>& draw) {
    ScaleInOutEffectOnce(cameraButton);
    // Must happen before the new file is loaded, or the cached texture of the previous shot could
    // be shown.
    purgeTextureCache();
    playEffect("Camera Click.mp3");
    RenderTexture* shot = draw();
    return shot && shot->saveToFile("Image_Save_A.png", false);
}

void playPhotoPraise() { playEffect(kPhotoPraise[arc4random() % kPhotoPraise.size()]); }

bool savePhotoToGallery(const PhotoSave& parts, const std::function<RenderTexture*()>& draw) {
    const float sx = ScreenScaleX(), sy = ScreenScaleY();
    for (Sprite* b : {parts.saveButton, parts.closeButton, parts.menuButton}) b->setVisible(false);
    // The next button is moved behind the scene instead of being hidden. Its visibility tells
    // whether the phase is complete, and switching it back on here would reveal it too early.
    parts.nextButton->setLocalZOrder(-100);
    parts.popup->setScale(1.3f * sx, 1.3f * sy);
    RenderTexture* picture = draw();
    // The gallery step runs only for a file that was really written. The buttons, order and scale
    // below are restored in either case.
    const bool written = picture && picture->saveToFile("Image_Save.png", false);
    if (written) demoClass::saveToGallry("Image_Save.png");
    for (Sprite* b : {parts.saveButton, parts.closeButton, parts.menuButton}) b->setVisible(true);
    parts.nextButton->setLocalZOrder(100);
    parts.popup->setScale(sx, sy);
    return written;
}

// ---- Erase overlay ----

Sprite* addSpinningEraser(Node* parent, const std::string& file, Vec2 position, int z, float scale,
                          BlendFunc blend) {
    Sprite* eraser = createSprite(parent, file, position, z);
    eraser->setScale(scale);
    eraser->setBlendFunc(blend);
    // One turn per 0.1 s is about 60 degrees per frame at 60 frames a second, so stamps from
    // different moves land at different angles.
    eraser->runAction(RepeatForever::create(RotateBy::create(0.1f, 360.f)));
    return eraser;
}

void stampStroke(Sprite* eraser, RenderTexture* overlay, Vec2 from, Vec2 to, Vec2 offset) {
    const float d = from.distance(to);
    if (overlay) overlay->begin();
    // Stamps about one unit apart. From (0,0) to (3,4) the distance is 5, so f runs 0, 0.2, 0.4,
    // 0.6, 0.8 and the last stamp is at (2.4, 3.2) plus the offset. The end point itself is left
    // out. A move of one unit or less places no stamp.
    if (d > 1.f) {
        const int n = static_cast<int>(d);
        for (int i = 0; i < n; ++i) {
            const float f = static_cast<float>(i) / d;
            eraser->setPosition(Vec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f) + offset);
            // Without an overlay the eraser still travels along the path, so the coverage test
            // that follows has a position to work with.
            if (overlay) eraser->visit();
        }
    }
    if (overlay) overlay->end();
}

void coverDotsUnder(const Rect& stamp, Sprite* const* dots, int count, uint8_t open, uint8_t covered,
                    const std::function<void()>& onCovered) {
    for (int k = 1; k <= count; ++k) {
        Sprite* dot = dots[k];
        // Opacity is the only record of a dot's state. A dot that is no longer open is skipped, so
        // it reports once until the scene resets it.
        if (dot->getOpacity() != open || !stamp.intersectsRect(dot->getBoundingBox())) continue;
        dot->setOpacity(covered);
        onCovered();
    }
}

}  // namespace workshop
