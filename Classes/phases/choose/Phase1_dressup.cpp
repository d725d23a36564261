/*
 * Runs the scene in which a girl is dressed from a category panel and photographed. init builds
 * the picture, the panel, the photo popup and the story card, then starts touches and timers.
 * onTouchesBegan offers a touch to the card first, then to the popup, then to the camera button or
 * the panel, and last to the menu and Next buttons. The hooks overridden from CategoryPanel turn a
 * pick into slot alphas on the skeleton and an item number in a global. Leaving is delayed through
 * the scheduler, and a scene change that fails ends in stay, which opens input again.
 */
#include "phases/choose/Phase1_dressup.h"

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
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

// Null before init, after the owning scene is destroyed, and when ParticleSetup::create fails, so
// users test it first.
ParticleSetup* par_phase1 = nullptr;

// These must match the skeleton's slot names letter for letter, odd spellings included, because
// findSlot looks them up by the filled-in text. The 0 in the pants pattern is literal: item 10
// gives "phase1_subpanelitem2_010".
const char* const Phase1_dressup::kOutfitSlots[6] = {
    "", "T_shart_%d", "phase1_subpanelitem2_0%d", "%d", "cap_%d", "shoes_%d",
};

namespace {

constexpr int kCategories = 5;
constexpr int kApron = 3;
constexpr int kCap = 4;
constexpr float kLeaveDelay = 0.5f;
constexpr float kBackKeyPause = 1.0f;
// Both the camera shot and the saved picture go to this one name, so a save overwrites the shot on
// disk.
constexpr const char* kPhotoFile = "Image_Save.png";

// One category's row: where the flying item lands, where the sparkle bursts, and the global that
// holds the chosen item number, 0 after takeOff.
struct PickRow {
    Vec2 flightTarget;  // design units
    Vec2 burst;
    int* global;
};

// Index 0 is unused so that the index is the category number.
const std::array<PickRow, kCategories + 1> kPicks = {{
    {{}, {}, nullptr},
    {{281, 493}, {270, 504}, &SelectedTshirt},
    {{282, 236}, {273, 358}, &SelectedPent},
    {{276, 468}, {270, 473}, &SelectedAppron},
    {{271, 832}, {273, 878}, &SelectedCap},
    {{281, 118}, {273, 97}, &SelectedShoe},
}};

// Two clips queued back to back for one idle draw.
struct IdlePair {
    const char* first;
    const char* then;
};
constexpr IdlePair kIdlePairs[6] = {
    {"Left", "Idle"},    {"Idle", "Idle_EB"}, {"Right", "Idle"},
    {"Down", "Idle_EB"}, {"Idle", "Idle"},    {"Idle_EB", "Idle"},
};

struct HappyRow {
    const char* animation;
    const char* voice;
};
constexpr HappyRow kHappy[4] = {
    {"Cloth_Wear", "Girl_Cloth_Wear.mp3"},
    {"Happy", "Girl_Happy.mp3"},
    {"Happy_EB", "Girl_Happy.mp3"},
    {"laugh", "Girl_laugh.mp3"},
};

// Built on the first call and kept for the life of the program, so the reference handed to
// buildPanel stays valid.
const PanelTable& dressupPanel() {
    static const PanelTable table = [] {
        PanelTable t;
        t.background = {685, 509};
        t.upArrow = {686, 851};
        t.downArrow = {686, 176};
        t.closeButton = {586, 778};
        t.buttonPattern = "phase1_mainbutton_%d.png";
        t.thumbnailPattern = "phase1_subpanelitem%d_0%d.png";
        t.flightPattern = "phase1_subpanelitem%dUsedOject_0%d.png";
        t.flightStart = {679, 66};
        t.parkedX = 300.f;
        t.closeSlideDelay = 0.2f;
        t.closeSound = "Tool Entry & Exit 1.mp3";
        t.closeButtonBumps = true;
        t.inOrder = false;
        t.flight = FlightStyle::AppearThenMove;
        t.praise = {"Beautiful.mp3",       "Fantastic.mp3",
                    "Good One.mp3",        "I love this.mp3",
                    "It's awesome.mp3",    "It's shoots me.mp3",
                    "That's Fabulous.mp3", "That's Unique.mp3",
                    "Very Pretty.mp3",     "Wow.mp3"};
        const std::initializer_list<Vec2> pants2 = {{682, 701}, {680, 514}, {677, 324}};
        const std::initializer_list<Vec2> apron = {{686, 698}, {686, 522}, {686, 326}};
        const std::initializer_list<Vec2> cap = {{685, 740}, {684, 625}, {685, 513}, {685, 398}, {684, 275}};
        // Indexed by category, hence the empty first entry. The last number of a page is its first
        // item: the T-shirt pages start at 1, 5 and 9 because they hold 4, 4 and 2 positions.
        // Adding or removing a position therefore shifts the start of the pages after it. Apron
        // and cap pages count from 0.
        t.categories = {
            {},
            {{685, 745},
             {panelColumn(685, {731, 590, 439, 293}, 1), panelColumn(685, {731, 590, 439, 293}, 5),
              panelColumn(685, {731, 590}, 9)}},
            {{685, 632},
             {panelPage({{685, 691}, {684, 542}, {686, 403}, {685, 267}}, 1), panelPage(pants2, 5),
              panelPage(pants2, 8)}},
            {{685, 517},
             {panelPage(apron, 0), panelPage(apron, 3), panelPage(apron, 6),
              panelPage({{686, 698}, {686, 522}}, 9)},
             nullptr,
             true},
            {{685, 405}, {panelPage(cap, 0), panelPage(cap, 5), panelPage({{685, 740}}, 10)}, nullptr, true},
            {{685, 290},
             {panelColumn(685, {743, 626, 511, 391, 280}, 1),
              panelColumn(685, {743, 626, 511, 391, 280}, 6)}},
        };
        return t;
    }();
    return table;
}

}  // namespace

Scene* Phase1_dressup::createScene() {
    return sceneHolding(Phase1_dressup::create(), "Phase1_dressup: the dress-up phase");
}

Phase1_dressup* Phase1_dressup::create() { return createInitialised<Phase1_dressup>(); }

// The body runs before the base class releases the children, so the particle layer can still be
// asked for its parent. If another instance has already stored its own layer here, the parent
// differs and the pointer is left alone.
Phase1_dressup::~Phase1_dressup() {
    if (par_phase1 && par_phase1->getParent() == this) par_phase1 = nullptr;
}

void Phase1_dressup::update(float dt) { (void)dt; }

bool Phase1_dressup::init() {
    if (!Layer::init()) return false;
    startPanelValues();
    buildMenuAndNext(this, menuButton, nextButton);

    par_phase1 = ParticleSetup::create();
    if (par_phase1) addChild(par_phase1, 50);

    // Siblings with equal z draw in the order they were added, so the background comes before the
    // carpet and the girl.
    background = createSprite(this, "phase1_bg.png", windowCentre());
    carpet = createSprite(this, "phase1_carpet.png", design({273, 114}));
    cameraButton = createSprite(this, "common_Camera_-button.png", design({679, 66}));
    cameraButton->setScale(xVariantScale().x, xVariantScale().y);
    buildGirl();

    buildPanel(dressupPanel());
    // photoPopup() holds references to this scene's pointers, so the builder fills the members
    // themselves. The touch and key handlers read those members without a null test, so this has
    // to come before input starts.
    buildPhotoPopup(this, photoPopup(), 1.f);

    // Needs the skeleton from buildGirl, because it looks the slots up on it.
    hideAll();
    CreateStory();
    GoogleAnalytics::sendScreen("KOVRA_Phase1_dressup");
    scheduleOnce(&Phase1_dressup::EnabledKeyBack, 3.0f);
    listenForTouches(this);
    scheduleOnce(&Phase1_dressup::GirlIdleAnimationCall, 0.f);
    return true;
}

void Phase1_dressup::buildGirl() {
    girl = createSkeletonAnimation(this, "Main.json", "Main.atlas", 1.0f, design({279, 83}), 0);
    girl->setScale(yVariantScale().x, yVariantScale().y);
    // The runtime gives the skeleton no content size, so the shadow sits at its origin.
    girlShadow =
        createSprite(girl, "mainscreenplay_shadow.png", {girl->getContentSize().width / 2.f, 15.f}, -1);
    // A child of the girl, so this 1.1 multiplies the scale she already has.
    girlShadow->setScale(1.1f);
}

// The order must follow the fields of PhotoPopup. All but the first are sprite references, so two
// swapped entries would still compile.
PhotoPopup Phase1_dressup::photoPopup() {
    return {photoPopupLayer, popupBackdrop, photoFrame, photoHolder, closeButton, saveButton, cameraFlash};
}

// --- the girl ------------------------------------------------------------------

void Phase1_dressup::setSlotAlpha(const std::string& name, float alpha) {
    spine::Slot* slot = girl->findSlot(name);
    if (slot) {
        slot->getColor().a = alpha;
        return;
    }
    // insert reports true only for a name that is new to the set, so repeated picks do not fill
    // the log with the same slot.
    if (missingSlots_.insert(name).second)
        logWarning("Phase1_dressup: the girl has no slot \"%s\"", name.c_str());
}

// Aprons and caps are hidden from item 1, but pants, shoes and T-shirts from item 2: slot 1 of
// those keeps its alpha and is what she wears at the start.
void Phase1_dressup::hideAll() {
    // Not covered by the loops below: the apron pattern "%d" gives "3" for item 3, not "03".
    setSlotAlpha("03", 0.f);
    for (int i = 2; i <= kItems; ++i) setSlotAlpha(panelName(kOutfitSlots[2], i), 0.f);
    for (int i = 1; i <= kItems; ++i) setSlotAlpha(panelName(kOutfitSlots[kApron], i), 0.f);
    for (int i = 2; i <= kItems; ++i) setSlotAlpha(panelName(kOutfitSlots[5], i), 0.f);
    for (int i = 1; i <= kItems; ++i) setSlotAlpha(panelName(kOutfitSlots[kCap], i), 0.f);
    for (int i = 2; i <= kItems; ++i) setSlotAlpha(panelName(kOutfitSlots[1], i), 0.f);
}

// Item 0 hides the whole category.
void Phase1_dressup::showItemOnly(int category, int item) {
    // Counts from 1, unlike hideAll, so the starting garment goes too. For category 4 and item 7,
    // each cap slot drops to alpha 0 and then "cap_7" goes back to 1.
    for (int i = 1; i <= kItems; ++i) setSlotAlpha(panelName(kOutfitSlots[category], i), 0.f);
    if (item >= 1) setSlotAlpha(panelName(kOutfitSlots[category], item), 1.f);
}

void Phase1_dressup::GirlIdleAnimationCall() {
    girl->addAnimation(kTrack, "Idle", false, 0.f);
    // Repeats each second until unscheduled. The lambda is registered under the method's key so
    // that HappyAnimation can stop it by naming GirlIdleAnimation.
    schedule([this](float) { GirlIdleAnimation(); }, 1.0f, scheduleKeyOf(&Phase1_dressup::GirlIdleAnimation));
}

void Phase1_dressup::GirlIdleAnimation() {
    const IdlePair& pair = kIdlePairs[arc4random() % 6];
    girl->addAnimation(kTrack, pair.first, false, 0.f);
    girl->addAnimation(kTrack, pair.then, false, 0.f);
}

void Phase1_dressup::HappyAnimation() {
    // Drops an idle restart still waiting from an earlier celebration, which would otherwise queue
    // idle clips during this one.
    unschedule(&Phase1_dressup::GirlIdleAnimationCall);
    unschedule(&Phase1_dressup::GirlIdleAnimation);
    // The mask gives 0 to 3, one value for each row; another number of rows needs another way to
    // draw.
    const HappyRow& row = kHappy[arc4random() & 3];
    // setAnimation replaces the running clip and discards the queued ones, whereas the idle
    // methods append with addAnimation. The idle loop is then started again after this clip's own
    // duration.
    girl->setAnimation(kTrack, row.animation, false);
    playEffect(row.voice);
    scheduleOnce(&Phase1_dressup::GirlIdleAnimationCall, GetAnimationDuration(girl, row.animation));
}

// --- the panel's hooks ------------------------------------------------------------

Vec2 Phase1_dressup::flightTarget(int category) const { return design(kPicks[category].flightTarget); }

// category must be 1 to 5: row 0 of kPicks has a null global, and it is written without a check.
void Phase1_dressup::applyPick(int category, int item) {
    if (category == kApron) apronWorn = 1;
    if (category == kCap) capWorn = 1;
    *kPicks[category].global = item;
    showItemOnly(category, item);
    if (par_phase1) par_phase1->ResetParticle(false, design(kPicks[category].burst), 0.2f, false);
    playEffect(("Sparkle " + std::to_string((arc4random() & 3) + 1) + ".mp3").c_str());
    // The background's running delay is the cool-down between two celebrations.
    if (runsNoAction(background)) {
        // Lasts 4 or 5 seconds. Picks made in that time still change the outfit and sparkle, but
        // start no new celebration.
        background->runAction(DelayTime::create(static_cast<float>((arc4random() & 1) + 4)));
        scheduleOnce(&Phase1_dressup::HappyAnimation, 0.f);
    }
}

// Setting allDressed is what makes phaseComplete() answer true. The large particle burst follows 2
// seconds after the Next button appears.
void Phase1_dressup::completePhase() {
    nextButton->setVisible(true);
    scheduleOnce(&Phase1_dressup::viewCompletePar, 2.0f);
    allDressed = true;
    popupSoundAndClosingLine("Wow i look so gorgeous,i am ready for the food fest.mp3", 2.55f);
}

bool Phase1_dressup::itemWorn(int category) const {
    return (category == kApron && apronWorn == 1) || (category == kCap && capWorn == 1);
}

// T-shirt, pants and shoes cannot be taken off, only exchanged. For apron and cap the worn flag,
// the slots and the global are cleared together so that they keep agreeing.
void Phase1_dressup::takeOff(int category) {
    if (category != kApron && category != kCap) return;
    (category == kApron ? apronWorn : capWorn) = 0;
    showItemOnly(category, 0);
    *kPicks[category].global = 0;
}

void Phase1_dressup::viewCompletePar() {
    if (par_phase1) par_phase1->ResetParticle(true, windowCentre(), 1.0f, true);
}

// --- story card ----------------------------------------------------------------

void Phase1_dressup::CreateStory() {
    // Counted from init, the card starts to slide in at 0.5 s and the voice starts at 1.2 s.
    // Entry_Sound then adds 4.0 s, so the card starts to leave at 5.2 s.
    scheduleOnce(&Phase1_dressup::Entry_Sound, 1.2f);
    buildStoryCard(this, {storyLayer, storyPicture, storyTag, storyCaption}, "p1_Story1.png",
                   "I want to look good help me for dress up!", {384, 50},
                   after(0.5f, cardSlideWithSound(0.f, "Panel Entry.mp3")));
}

void Phase1_dressup::Entry_Sound() {
    playEffect("I want to look good help me for dress up.mp3");
    storyLayer->runAction(after(4.0f, cardSlideWithSound(kCardAway, "Panel Exit.mp3")));
}

// --- exits ---------------------------------------------------------------------

void Phase1_dressup::stay(const char* reason) {
    logError("Phase1_dressup: %s; staying in the dress-up", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Phase1_dressup::levelReplace() {
    if (!leaveFor(buildLevelMap())) stay("the level map could not be built");
}

void Phase1_dressup::NextRedirect() {
    // An empty answer means the fade has started; otherwise the text is the reason passed on to
    // the log.
    const std::string why = fadeToHouse(2, "the truck-cleaning phase");
    if (!why.empty()) stay(why.c_str());
}

void Phase1_dressup::EnabledKeyBack() { armBackKey(this, keyListener_); }

void Phase1_dressup::leaveForMap() {
    beginMenuLeave(storyLayer, menuButton);
    scheduleOnce(&Phase1_dressup::levelReplace, kLeaveDelay);
}

void Phase1_dressup::leaveForNext() {
    shutForLeave();
    // Stops actions on this layer itself, not those of its children, and leaves scheduled calls
    // alone.
    stopAllActions();
    // Comes before TapSound, which would otherwise be cut off as well.
    stopAllEffects();
    TapSound();
    ScaleInOutEffectOnce(nextButton);
    scheduleOnce(&Phase1_dressup::NextRedirect, kLeaveDelay);
}

// --- touches -------------------------------------------------------------------

bool Phase1_dressup::photoPopupOpen() const { return photoPopupLayer->getScaleX() > 0.f; }

bool Phase1_dressup::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    const Vec2 at = touch->getLocation();
    // The save button is tested in the popup's own space, so it can be hit while the popup is
    // still growing. The close button is tested with touchPoint and only once the popup is at
    // rest.
    popupTouchPoint = photoPopupLayer->convertToNodeSpace(at);
    storeTouchPoints(at);

    // Read once, before the tag is handled, so the tap that sends the card away is still swallowed
    // by it.
    const bool cardShown = storyCardShown(storyLayer);
    if (cardShown && boxHolds(storyTag, touchPoint)) tapStoryTag(storyLayer, storyTag);
    if (cardShown) return false;

    if (boxHolds(saveButton, popupTouchPoint) && runsNoAction(saveButton) &&
        photoPopupLayer->getScaleX() > 0.5f * ScreenScaleX()) {
        savePhoto();
    } else if (boxHolds(closeButton, touchPoint) && photoPopupAtRest(photoPopupLayer)) {
        playEffect("Other button.mp3");
        popPhotoOut(photoPopupLayer);
    }
    // A popup told to close starts shrinking only after 0.2 s, so its scale is still above 0 here
    // and the same tap cannot reach the camera or the panel.
    if (photoPopupOpen()) return false;

    if (boxHolds(cameraButton, touchPoint) && runsNoAction(cameraButton) && runsNoAction(photoPopupLayer)) {
        const Vec2 rest = xVariantScale();
        cameraButton->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f * rest.x, 1.1f * rest.y),
                                                 ScaleTo::create(0.1f, rest.x, rest.y)));
        playEffect("Camera Click.mp3");
        // The bump takes 0.1 + 0.1 = 0.2 s, so at 0.21 s the button is back at its rest scale
        // before the picture is drawn.
        scheduleOnce(&Phase1_dressup::cameraTap, 0.21f);
    } else {
        panelTouch();
    }

    // Tested whatever the branches above did, so a touch on these buttons has already been through
    // panelTouch. Next stays in place while hidden, hence the visibility test.
    if (boxHolds(menuButton, touchPoint))
        leaveForMap();
    else if (boxHolds(nextButton, touchPoint) && nextButton->isVisible())
        leaveForNext();
    return true;
}

// --- camera and photo popup --------------------------------------------------------

void Phase1_dressup::setPhotoChrome(bool shown, bool withPopupButtons) {
    // A camera shot is drawn with the popup shut, so its buttons do not matter; a save draws the
    // enlarged popup and must hide them.
    if (withPopupButtons) {
        saveButton->setVisible(shown);
        closeButton->setVisible(shown);
    }
    showPhotoChrome({cameraButton, mainPanelLayer, subPanelLayer, menuButton}, nextButton, shown);
}

void Phase1_dressup::cameraTap() {
    // Matches the 0.9 s after which takePhoto lets the popup grow in.
    scheduleOnce(&CategoryPanel::appre, 0.9f);
    // The photo reuses its file name: the holder must read it afresh.
    TextureCache::getInstance()->removeAllTextures();
    takePhoto(
        this, photoPopup(), kPhotoFile, kPhotoFile, [this](bool shown) { setPhotoChrome(shown, false); },
        "Phase1_dressup");
}

void Phase1_dressup::savePhoto() {
    TapSound();
    Touch_Disable();
    saveShownPhoto(
        this, photoPopup(), kPhotoFile, [this](bool shown) { setPhotoChrome(shown, true); },
        "Phase1_dressup");
    scheduleOnce(&CategoryPanel::Touch_Enable, 0.5f);
}

// --- back key ------------------------------------------------------------------

void Phase1_dressup::reopenAfterKey() {
    Touch_Disable();
    scheduleOnce(&Phase1_dressup::EnabledKeyBack, kBackKeyPause);
    scheduleOnce(&CategoryPanel::Touch_Enable, kBackKeyPause);
}

// One press undoes one layer: first the card, then the photo popup, and only with neither showing
// does it leave for the map. The key code is not looked at here.
void Phase1_dressup::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    if (storyCardShown(storyLayer)) {
        sendStoryCardAway(storyLayer);
        reopenAfterKey();
        return;
    }
    if (photoPopupOpen()) {
        popPhotoOut(photoPopupLayer);
        reopenAfterKey();
        return;
    }
    if (!leaveForMapByBackKey(this)) stay("the level map could not be built");
}
