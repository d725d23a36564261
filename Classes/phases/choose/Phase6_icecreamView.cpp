/*
 * Runs the scene in which an ice cream is put together on a stand from cone, flavour and topping,
 * with a checklist and a photo popup beside it. init builds the stand, the panel, the checklist,
 * the popup and the story card before it listens for touches. A touch stops at the card while that
 * is shown, then at the checklist while checkListOpen is set; after that one chain chooses between
 * the buttons, the popup and the panel. applyPick puts each pick on the stand and in its global,
 * and completePhase lights the checklist and shows Next. Scheduled calls carry out the exits, and
 * stay opens input again when a scene change fails.
 */
#include "phases/choose/Phase6_icecreamView.h"

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "host/GoogleAnalytics.h"
#include "kit/CustomActions.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/choose/ChooseKit.h"

using namespace engine;

// Stays null when ParticleSetup::create fails, so each use tests it; the phase then runs without
// sparkles.
ParticleSetup* par_phase6 = nullptr;

namespace {

constexpr int kCategories = Phase6_icecreamView::kCategories;
constexpr int kSortingHouse = 7;
constexpr float kLeaveDelay = 0.5f;
constexpr float kBackKeyPause = 1.0f;
// The shot and the saved picture have separate files here, so saving does not overwrite the shot
// that the holder was loaded from.
constexpr const char* kCameraFile = "Image_Save_A.png";
constexpr const char* kSaveFile = "Image_Save.png";
// Opacities of the checklist: dim for a part not yet picked, lit for a finished one.
constexpr uint8_t kDim = 150;
constexpr uint8_t kLit = 255;

// Index 0 is unused so that the index is the category number.
struct StandRow {
    Vec2 position;  // design units, on the stand layer
    int* global;
};
// The global receives the item number in applyPick. Row 0 has a null pointer and must not be
// reached, which the range check there ensures.
const std::array<StandRow, kCategories + 1> kStand = {{
    {{}, nullptr},
    {{420, 476}, &selectedCone},
    {{426, 714}, &selectedCream},
    {{430, 737}, &Selectedcandy},
}};

// The checklist shows the parts in category order, each on its back.
struct CheckRow {
    const char* picture;
    Vec2 position;  // design units
    // When the item and its back light up: opened by the button (both), and
    // at completion (the item, then its back).
    float openDelay;
    float completeItemDelay;
    float completeBackDelay;
};
// On completion the board starts to grow at 2.0 s and is full at 2.2 s. The cone lights at 2.0 s
// and its back at 2.2 s, while the topping's back comes last at 2.6 s, so the ticks run on after
// the board has opened.
const std::array<CheckRow, kCategories + 1> kCheck = {{
    {"", {}, 0, 0, 0},
    {"phase6_subpanelitem1_03.png", {234, 631}, 0.2f, 2.0f, 2.2f},
    {"phase6_subpanelitem2_02.png", {543, 634}, 0.3f, 2.1f, 2.4f},
    {"phase6_subpanelitem3_010.png", {374, 375}, 0.5f, 2.2f, 2.6f},
}};

// A voice clip and the seconds handed to popupSoundAndClosingLine with it. The two belong
// together, so a new clip needs its own time.
struct ClosingLine {
    const char* file;
    float seconds;
};
// Drawn as arc4random() % 3 + 1.
const std::array<ClosingLine, 4> kClosingLines = {{
    {"", 0.f},
    {"Here gonna love this ice cream.mp3", 2.55f},
    {"Enjoy your ice cream.mp3", 1.88f},
    {"The ice cream is ready hope you like it.mp3", 3.28f},
}};

// Built on the first call and then shared, so buildPanel gets a reference that stays valid.
const PanelTable& iceCreamPanel() {
    static const PanelTable table = [] {
        PanelTable t;
        t.background = {80, 495};
        t.upArrow = {79, 838};
        t.downArrow = {79, 163};
        t.closeButton = {178, 765};
        t.buttonPattern = "mainPanel_%d.png";
        t.thumbnailPattern = "phase6_subpanelitem%d_0%d.png";
        t.flightPattern = "phase6_applyitem%d_0%d.png";
        t.flightStart = {80, 697};
        // Negative because this panel stands at the left edge, with its buttons near x = 80.
        t.parkedX = -300.f;
        t.closeSlideDelay = 0.f;
        t.closeSound = "Panel Exit.mp3";
        t.closeButtonBumps = false;
        t.inOrder = true;
        t.flight = FlightStyle::GrowWhileMoving;
        t.praise = {"Amazing.mp3", "Fantastic.mp3", "Good One.mp3", "Nice One.mp3",
                    "Perfect.mp3", "Superb.mp3",    "Wow.mp3"};
        const std::initializer_list<Vec2> column = {{79, 740}, {79, 626}, {79, 511}, {79, 391}, {79, 261}};
        // Indexed by category, so the first entry is empty. Each page ends with the number of its
        // first item: the cone pages hold 4, 4 and 2 positions and so start at 1, 5 and 9, and the
        // other two categories hold 5 and 5 and start at 1 and 6.
        t.categories = {
            {},
            {{79, 663},
             {panelPage({{80, 697}, {80, 551}, {80, 406}, {80, 261}}, 1),
              panelPage({{80, 727}, {80, 581}, {80, 436}, {80, 295}}, 5),
              panelPage({{80, 697}, {80, 541}}, 9)},
             "Select the cone.mp3"},
            {{81, 472}, {panelPage(column, 1), panelPage(column, 6)}, "Choose your favourite flavour.mp3"},
            {{82, 305}, {panelPage(column, 1), panelPage(column, 6)}, "Add some toppings.mp3"},
        };
        return t;
    }();
    return table;
}

// The card slides both ways with the exit clip.
constexpr const char* kCardSound = "Panel Exit.mp3";

}  // namespace

Scene* Phase6_icecreamView::createScene() {
    return sceneHolding(Phase6_icecreamView::create(), "Phase6_icecreamView: the ice-cream phase");
}

Phase6_icecreamView* Phase6_icecreamView::create() { return createInitialised<Phase6_icecreamView>(); }

// Children are still alive in this body, so the parent can be read. The test keeps an instance
// that goes late from clearing a pointer that a newer one has already set.
Phase6_icecreamView::~Phase6_icecreamView() {
    if (par_phase6 && par_phase6->getParent() == this) par_phase6 = nullptr;
}

void Phase6_icecreamView::update(float dt) { (void)dt; }

bool Phase6_icecreamView::init() {
    if (!Layer::init()) return false;
    // Runs before the builders, so the panel's state is set before buildPanel and the touch
    // handlers use it.
    startPanelValues();

    par_phase6 = ParticleSetup::create();
    if (par_phase6) addChild(par_phase6, 50);

    buildMenuAndNext(this, menuButton, nextButton);
    buildStand();
    cameraButton = createSprite(this, "common_Camera_-button.png", design({75, 56}));
    cameraButton->setScale(yVariantScale().x, yVariantScale().y);
    checkListButton = createSprite(this, "phase6_checklisticon.png", design({688, 92}));
    checkListButton->setScale(yVariantScale().x, yVariantScale().y);

    buildPanel(iceCreamPanel());
    // At z 160 the checklist covers the photo popup, which is built at z 102, as well as the story
    // card and the corner buttons at 100.
    buildCheckList();
    // Passes references to this scene's members, which the builder fills; the handlers use them
    // without a null test once touches are on.
    buildPhotoPopup(this, photoPopup(), BTN_ScaleY);

    CreateStory();
    GoogleAnalytics::sendScreen("KOVRA_Phase6_IceCreamView");
    scheduleOnce(&Phase6_icecreamView::EnabledKeyBack, 3.0f);
    listenForTouches(this);
    return true;
}

void Phase6_icecreamView::buildStand() {
    background = createSprite(this, "phase6_bg.png", design({384, 512}));
    const Vec2 decorationAt[kCategories + 1] = {{}, {700, 310}, {625, 156}, {731, 169}};
    for (int d = 1; d <= kCategories; ++d) {
        decoration[d] =
            createSprite(this, "phase6_bgitem" + std::to_string(d) + ".png", design(decorationAt[d]));
        decoration[d]->setScale(yVariantScale().x, yVariantScale().y);
    }

    // A window-size layer, so its flatter Y scale is taken about the window
    // centre; the offset is in window points at every screen size.
    standLayer = Layer::create();
    addChild(standLayer, 0);
    standLayer->setPosition(0.f, -44.f);
    standLayer->setScale(1.f, ScreenScaleY() * BTN_ScaleY);
    // The back part, the items and the front part are added in this order so that the cone, cream
    // and topping draw between the two halves of the stand.
    standBack = createSprite(standLayer, "phase6_stand_back-part.png", design({416, 364}));
    for (int c = 1; c <= kCategories; ++c) {
        // Starts with the picture of item 1 as a hidden placeholder, so applyPick has a sprite
        // whose texture it can exchange and flightTarget has a position to read before the first
        // pick.
        standItemSprite[c] = createSprite(standLayer, panelName("phase6_applyitem%d_0%d.png", c, 1),
                                          design(kStand[c].position));
        standItemSprite[c]->setVisible(false);
    }
    standFront = createSprite(standLayer, "phase6_stand_front-part.png", design({416, 364}));
}

void Phase6_icecreamView::buildCheckList() {
    checkListLayer = Layer::create();
    addChild(checkListLayer, 160);
    // Shut means scale 0, not invisible: the open and close steps animate this scale, while
    // checkListOpen decides who gets the touches.
    checkListLayer->setScale(0.f);
    const Vec2 centre = design({384, 512});
    checkListBackdrop = createSprite(checkListLayer, "Complete_PopupBg.png", centre);
    checkListBoard = createSprite(checkListLayer, "common_checklistpopup.png", centre);
    const Vec2 rest = yVariantScale();
    for (int c = 1; c <= kCategories; ++c) {
        checkListBack[c] =
            createSprite(checkListLayer, "common_checklist_toolback.png", design(kCheck[c].position));
        checkListBack[c]->setScale(rest.x, rest.y);
        checkListBack[c]->setOpacity(kDim);
    }
    // A second loop, so that all the backs are added before the first item and none of them can
    // cover a neighbouring picture.
    for (int c = 1; c <= kCategories; ++c) {
        checkListItem[c] = createSprite(checkListLayer, kCheck[c].picture, design(kCheck[c].position));
        checkListItem[c]->setOpacity(kDim);
        // The cone's picture has its own scale of 0.7 times the screen's; the others use the
        // common button scale.
        if (c == 1)
            checkListItem[c]->setScale(0.7f * ScreenScaleX(), 0.7f * ScreenScaleY());
        else
            checkListItem[c]->setScale(rest.x, rest.y);
    }
    checkListCloseButton = createSprite(checkListLayer, "common_close-button.png", design({634, 840}), 1);
    checkListCloseButton->setScale(rest.x, rest.y);
}

// Follows the field order of PhotoPopup. The entries after the first share one type, so a wrong
// order would compile and only show on screen.
PhotoPopup Phase6_icecreamView::photoPopup() {
    return {photoPopupLayer,  popupBackdrop, photoFrame, photoHolder,
            photoCloseButton, saveButton,    cameraFlash};
}

// --- story card ----------------------------------------------------------------

void Phase6_icecreamView::CreateStory() {
    buildStoryCard(this, {storyLayer, storyPicture, storyTag, storyCaption}, "p7_Story_7.png",
                   "Finally we reached to our destination, Let's serve the customers our best ice creams.",
                   {384, 100}, after(0.1f, cardSlideWithSound(0.f, kCardSound)));
    // Both slides are set up now, on the same layer, and run side by side: the first starts at 0.1
    // s, this one at 6.7 s. Sending the card away early does not cancel it.
    storyLayer->runAction(after(6.7f, cardSlideWithSound(kCardAway, kCardSound)));
    scheduleOnce(&Phase6_icecreamView::Start_Vocal, 0.6f);
}

void Phase6_icecreamView::Start_Vocal() {
    playEffect("Finally we reached to our destination,Let's serve the customers our best ice creams.mp3");
}

void Phase6_icecreamView::Tap_Sound() { playEffect("tap button.mp3"); }

// --- the panel's hooks ---------------------------------------------------------------

// The stand sprite's own position, not converted out of the scaled and
// shifted stand layer: the flight ends a little off the shown item.
Vec2 Phase6_icecreamView::flightTarget(int category) const {
    return standItemSprite[category]->getPosition();
}

void Phase6_icecreamView::applyPick(int category, int item) {
    // Protects both arrays below, which have no entry past the last category, and the null global
    // in row 0.
    if (category < 1 || category > kCategories) {
        logWarning("Phase6_icecreamView: no stand place for category %d", category);
        return;
    }
    Sprite* shown = standItemSprite[category];
    shown->setVisible(true);
    *kStand[category].global = item;
    // A second pick in the same category replaces the first. The 0 in the pattern is literal, so
    // category 2 with item 10 gives "phase6_applyitem2_010.png".
    shown->setTexture(panelName("phase6_applyitem%d_0%d.png", category, item));
    if (par_phase6) par_phase6->ResetParticle(false, shown->getPosition(), 0.1f, false);
    playEffect(("Sparkle " + std::to_string((arc4random() & 3) + 1) + ".mp3").c_str());
}

void Phase6_icecreamView::completePhase() {
    // Lights all the parts without asking categoryDone. The delays belong to the items and backs
    // themselves, so they run independently of the board's own growth.
    for (int c = 1; c <= kCategories; ++c) {
        checkListItem[c]->runAction(after(kCheck[c].completeItemDelay, FadeTo::create(0.1f, kLit)));
        checkListBack[c]->runAction(after(kCheck[c].completeBackDelay, FadeTo::create(0.1f, kLit)));
    }
    nextButton->setVisible(true);
    if (par_phase6) par_phase6->ResetParticle(true, windowCentre(), 0.1f, true);
    iceCreamDone = true;
    // Open from now on, although it shows only 2.0 s later.
    checkListOpen = true;
    checkListLayer->runAction(after(2.0f, ScaleTo::create(0.2f, 1.f)));
    const ClosingLine& line = kClosingLines[arc4random() % 3 + 1];
    popupSoundAndClosingLine(line.file, line.seconds);
}

// --- checklist -----------------------------------------------------------------

void Phase6_icecreamView::openCheckList() {
    Tap_Sound();
    ScaleInOutEffectOnce(checkListButton);
    playEffect("pop up open.mp3");
    checkListOpen = true;
    checkListLayer->runAction(ScaleTo::create(0.2f, (ScreenScaleX() + ScreenScaleY()) / 2.f));
    for (int c = 1; c <= kCategories; ++c) {
        // Unfinished categories are left as they are. With only the cone done, the cone and its
        // back fade to full opacity after 0.2 s and nothing else changes.
        if (categoryDone[c] != 1) continue;
        checkListItem[c]->runAction(after(kCheck[c].openDelay, FadeTo::create(0.1f, kLit)));
        checkListBack[c]->runAction(after(kCheck[c].openDelay, FadeTo::create(0.1f, kLit)));
    }
}

void Phase6_icecreamView::closeCheckListByButton() {
    Tap_Sound();
    // Cleared before the shrink starts, so from the next touch on the scene under the board
    // answers again.
    checkListOpen = false;
    // A scale-in still pending would bring the closed popup back up.
    checkListLayer->stopAllActions();
    checkListLayer->runAction(ScaleTo::create(0.2f, 0.f));
    playEffect("pop up close.mp3");
    for (int c = 1; c <= kCategories; ++c) {
        // Waits out the 0.2 s shrink, so the change to the resting look is not seen; a fade of 0 s
        // sets the value at once.
        checkListBack[c]->runAction(after(0.2f, FadeTo::create(0.f, kDim)));
        checkListItem[c]->runAction(after(0.2f, FadeTo::create(0.f, 0)));
    }
}

void Phase6_icecreamView::closeCheckListByKey() {
    stopAllEffects();
    checkListLayer->stopAllActions();
    // The shrink starts at 0.2 s and lasts 0.5 s, so it ends at 0.7 s, before reopenAfterKey gives
    // input back at 1.0 s. EaseBackIn swells the board slightly before it shrinks.
    checkListLayer->runAction(
        after(0.2f, Spawn::create(EaseBackIn::create(ScaleTo::create(0.5f, 0.f)),
                                  SoundAction::create("Tool Entry & Exit 1.mp3", 0.41f, 1))));
    for (int c = 1; c <= kCategories; ++c) checkListItem[c]->runAction(TintTo::create(1.0f, 100, 100, 100));
    checkListOpen = false;
    reopenAfterKey();
}

// --- camera and photo popup --------------------------------------------------------

void Phase6_icecreamView::setPhotoChrome(bool shown) {
    // Compared with a save, which hides just the popup's two buttons, the camera shot leaves out
    // the scene's controls and both panel layers.
    showPhotoChrome({cameraButton, checkListButton, mainPanelLayer, subPanelLayer, menuButton}, nextButton,
                    shown);
}

void Phase6_icecreamView::cameraShot() {
    // Timed with takePhoto, whose popup grows in 0.9 s after the shot.
    scheduleOnce(&CategoryPanel::appre, 0.9f);
    ScaleInOutEffectOnce(cameraButton);
    // The photo reuses its file name: the holder must read it afresh.
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->removeUnusedTextures();
    playEffect("Camera Click.mp3");
    // Taken within the touch itself, without waiting for the button's bump; the button is hidden
    // for the drawing. The picture is written under the bare name and read back by its full path
    // in the writable folder.
    takePhoto(
        this, photoPopup(), kCameraFile, FileUtils::getInstance().writableFullPath(kCameraFile),
        [this](bool shown) { setPhotoChrome(shown); }, "Phase6_icecreamView");
}

void Phase6_icecreamView::savePhoto() {
    TapSound();
    // Keeps further taps away while the popup is drawn and starts to shrink; the scheduled call
    // below gives touches back after 0.5 s.
    Touch_Disable();
    // Only the popup's own buttons stay out of the saved picture.
    saveShownPhoto(
        this, photoPopup(), kSaveFile,
        [this](bool shown) {
            saveButton->setVisible(shown);
            photoCloseButton->setVisible(shown);
        },
        "Phase6_icecreamView");
    scheduleOnce(&CategoryPanel::Touch_Enable, 0.5f);
}

// --- exits ---------------------------------------------------------------------

void Phase6_icecreamView::stay(const char* reason) {
    logError("Phase6_icecreamView: %s; staying in the ice-cream phase", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Phase6_icecreamView::levelReplace() {
    if (!leaveFor(buildLevelMap())) stay("the level map could not be built");
}

void Phase6_icecreamView::NextRedirect() {
    // An empty string means that the fade is under way. Any other text is the reason, and the
    // player stays here with input open.
    const std::string why = fadeToHouse(kSortingHouse, "the sorting phase");
    if (!why.empty()) stay(why.c_str());
}

void Phase6_icecreamView::EnabledKeyBack() { armBackKey(this, keyListener_); }

void Phase6_icecreamView::leaveForMap() {
    beginMenuLeave(storyLayer, menuButton);
    scheduleOnce(&Phase6_icecreamView::levelReplace, kLeaveDelay);
}

void Phase6_icecreamView::leaveForNext() {
    shutForLeave();
    // Has to precede TapSound, or the tap would be silenced together with the voices.
    stopAllEffects();
    TapSound();
    ScaleInOutEffectOnce(nextButton);
    scheduleOnce(&Phase6_icecreamView::NextRedirect, kLeaveDelay);
}

// --- touches -------------------------------------------------------------------

bool Phase6_icecreamView::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    const Vec2 at = touch->getLocation();
    // Popup and checklist change scale, so each gets the touch in its own space for the buttons
    // tested while it may not be at rest.
    popupTouchPoint = photoPopupLayer->convertToNodeSpace(at);
    checkListTouchPoint = checkListLayer->convertToNodeSpace(at);
    storeTouchPoints(at);

    // Kept in a variable so that the tap on the tag, which starts the card moving, is still
    // treated as a tap on a shown card.
    const bool cardShown = storyCardShown(storyLayer);
    if (cardShown && boxHolds(storyTag, touchPoint)) tapStoryTag(storyLayer, storyTag);
    if (cardShown) return false;

    // While open, the checklist swallows touches that miss its close button too, so neither the
    // panel nor the menu and Next buttons answer under it. After completePhase this holds from the
    // moment the phase ends, before the board is visible.
    if (checkListOpen) {
        if (boxHolds(checkListCloseButton, checkListTouchPoint)) closeCheckListByButton();
        return true;
    }

    // The photo popup shields nothing under it.
    if (boxHolds(checkListButton, touchPoint)) {
        openCheckList();
    } else if (boxHolds(cameraButton, touchPoint) && runsNoAction(cameraButton) &&
               runsNoAction(photoPopupLayer)) {
        cameraShot();
    } else if (boxHolds(saveButton, popupTouchPoint) && runsNoAction(saveButton) &&
               photoPopupLayer->getScaleX() > 0.5f) {
        savePhoto();
    } else if (boxHolds(photoCloseButton, touchPoint) && photoPopupAtRest(photoPopupLayer)) {
        playEffect("Other button.mp3");
        popPhotoOut(photoPopupLayer);
    } else {
        panelTouch();
    }

    // Outside the chain above, so these buttons are tested even when another branch took the
    // touch. Next keeps its box while hidden, which is why its visibility is asked.
    if (boxHolds(menuButton, touchPoint))
        leaveForMap();
    else if (boxHolds(nextButton, touchPoint) && nextButton->isVisible())
        leaveForNext();
    return true;
}

// --- back key ------------------------------------------------------------------

void Phase6_icecreamView::reopenAfterKey() {
    // Touches and the back key return together after one second, so a second press cannot act on
    // something that is still closing.
    Touch_Disable();
    scheduleOnce(&Phase6_icecreamView::EnabledKeyBack, kBackKeyPause);
    scheduleOnce(&CategoryPanel::Touch_Enable, kBackKeyPause);
}

void Phase6_icecreamView::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    // The order decides what a press closes: the card, then the checklist, then the photo popup.
    // Each of these returns, so the scene is left only when none of them applies.
    if (storyCardShown(storyLayer)) {
        sendStoryCardAway(storyLayer);
        reopenAfterKey();
        return;
    }
    if (checkListLayer->getScaleX() == ScreenScaleX()) {
        closeCheckListByKey();
        return;
    }
    if (photoPopupLayer->getScaleX() > 0.f) {
        popPhotoOut(photoPopupLayer);
        reopenAfterKey();
        return;
    }
    if (!leaveForMapByBackKey(this)) stay("the level map could not be built");
}
