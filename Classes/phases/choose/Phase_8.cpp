#include "phases/choose/Phase_8.h"

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/Slot.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SkeletonSprite.h"
#include "kit/SpriteKit.h"
#include "phases/choose/ChooseKit.h"

using namespace engine;

ParticleSetup* par_phase8 = nullptr;

namespace {

// Shared by the outfit and ice-cream tables: valid item numbers run from 1 to this, and 0 means
// nothing was chosen.
constexpr int kItemCount = 10;
// Compared with the raw key value; other keys are ignored in this scene.
constexpr int kBackKeyCode = 6;
constexpr const char* kDecoratedTruck = "Image_Save_C.png";
constexpr const char* kShareFile = "Image_Save.png";
// Below this data scale the girl is drawn smaller than in the dress-up; the
// cache keeps whichever scale built her first in the run.
constexpr float kGirlDataScale = 0.8f;

// The outfit slots, by category. An apron or a cap only shows once one was
// chosen; the other three fall back to item 1.
struct OutfitRow {
    const char* prefix;  // the slot is prefix + the item number
    int* selected;
    bool itemOneWhileNone;
};
// The prefixes already contain any leading 0, so pants item 10 is "phase1_subpanelitem2_010".
// Aprons have an empty prefix: their slots are named by the number alone, "1" to "10".
const std::array<OutfitRow, 5> kOutfit = {{
    {"T_shart_", &SelectedTshirt, true},
    {"phase1_subpanelitem2_0", &SelectedPent, true},
    {"", &SelectedAppron, false},
    {"cap_", &SelectedCap, false},
    {"shoes_", &SelectedShoe, true},
}};

// The ice cream's parts on the hand bone, in the order they are put there.
struct PartRow {
    const char* prefix;  // the picture is prefix + the item number + ".png"
    int* selected;
    Vec2 offset;  // in the girl's space, from the hand bone
    // A pointer to member, so that one loop can fill three separately named fields.
    SkeletonSprite* Phase_8::*member;
};
// The flavour and the topping share one offset; coming later, the topping lies over the flavour.
const std::array<PartRow, 3> kParts = {{
    {"phase6_applyitem1_0", &selectedCone, {0, 40}, &Phase_8::coneSprite},
    {"phase6_applyitem2_0", &selectedCream, {-10, 90}, &Phase_8::flavourSprite},
    {"phase6_applyitem3_0", &Selectedcandy, {-10, 90}, &Phase_8::toppingSprite},
}};
constexpr float kPartRotation = -10.f;
constexpr float kPartScale = 0.2f;

// What a pick of the idle timer does on track 1: "set" replaces what plays at
// once; otherwise both names are queued after what is there.
struct IdleRow {
    bool set;
    const char* first;
    const char* second;  // null when there is none
    const char* sound;   // null when silent
};
// Eight rows to match the three random bits that pick one; a different count needs a different
// draw. A row that does not set must have a second name, as it is queued without a null check.
const std::array<IdleRow, 8> kIdle = {{
    {false, "Left", "Idle", nullptr},
    {false, "Idle", "Idle_EB", nullptr},
    {false, "Right", "Idle", nullptr},
    {false, "Down", "Idle_EB", nullptr},
    {true, "Happy", nullptr, "Girl_Happy.mp3"},
    {true, "Happy_EB", nullptr, nullptr},
    {true, "laugh", nullptr, nullptr},
    {false, "Idle_EB", "Idle", nullptr},
}};
constexpr int kIdleTrack = 1;

bool isItem(int n) { return n >= 1 && n <= kItemCount; }

}  // namespace

Scene* Phase_8::createScene() { return sceneHolding(Phase_8::create(), "Phase_8: the final scene"); }

Phase_8* Phase_8::create() { return createInitialised<Phase_8>(); }

Phase_8::~Phase_8() {
    // Clears the pointer only while it is this scene's own layer, so a newer scene's layer is left
    // alone.
    if (par_phase8 && par_phase8->getParent() == this) par_phase8 = nullptr;
}

void Phase_8::update(float dt) { (void)dt; }

// The order of the girl's steps matters: she must exist before her slots are touched, and hideAll
// must run before dressGirl or it would undo the outfit.
bool Phase_8::init() {
    if (!Layer::init()) return false;

    GoogleAnalytics::sendScreen("KOVRA_Phase8");
    scheduleOnce(&Phase_8::EnabledKeyBack, 3.0f);
    SettouchEnableWithDuration(1.0f);

    par_phase8 = ParticleSetup::create();
    if (par_phase8) addChild(par_phase8, 100);

    tabletFrame = createSprite(this, "phase8_i-pad.png", design({384, 512}), 0);
    buildTruck();
    const Vec2 corner = xVariantScale();
    menuButton = createSprite(this, "menu.png", design({701, 950}), 100);
    menuButton->setScale(corner.x, corner.y);
    shareButton = createSprite(this, "share1.png", design({75, 950}), 100);
    shareButton->setScale(corner.x, corner.y);
    buildGirl();

    hideAll();
    log("selected tshirt1 %d", SelectedTshirt);
    log("selected pent1 %d", SelectedPent);
    log("selected appron1 %d", SelectedAppron);
    log("selected cap1 %d", SelectedCap);
    log("selected shoes1 %d", SelectedShoe);
    dressGirl();
    putIceCreamInHand();

    scheduleOnce(&Phase_8::fullScreenPar, 1.0f);
    listenForTouches(this);
    // A delay of 0 leaves the first clip to the scheduler instead of starting it inside init.
    scheduleOnce(&Phase_8::GirlIdleAnimationCall, 0.0f);
    return true;
}

void Phase_8::buildTruck() {
    if (!truckDecorate) {
        truck = createSprite(this, "Phase8_defaultCar.png", design({384, 512}), 0);
        return;
    }
    // The decoration phase may have saved a new look since the last visit:
    // forget the cached copy and read the file again.
    const std::string path = FileUtils::getInstance().writableFullPath(kDecoratedTruck);
    TextureCache::getInstance()->removeTextureForKey(kDecoratedTruck);
    if (!path.empty()) TextureCache::getInstance()->removeTextureForKey(path);
    truck = createSprite(this, path, design({384, 512}), 0);
    if (!truck->getTexture())
        logError("Phase_8: \"%s\" could not be read; the truck shows nothing", kDecoratedTruck);
}

void Phase_8::buildGirl() {
    girl = SkeletonDataCache::createSkeletonAnimation("Main.json", "Main.atlas", kGirlDataScale);
    girl->setPosition(design({279, 83}));
    const Vec2 rest = yVariantScale();
    girl->setScale(rest.x, rest.y);
    addChild(girl, 0);
}

void Phase_8::setSlotAlpha(const char* slot, float alpha) {
    spine::Slot* found = girl->findSlot(slot);
    if (!found) {
        logWarning("Phase_8: the girl has no slot \"%s\"", slot);
        return;
    }
    found->color.a = alpha;
}

// Clears 50 outfit slots, five rows of ten, besides "03". Without this the skeleton's own slot
// alphas would show through next to the chosen items.
void Phase_8::hideAll() {
    setSlotAlpha("03", 0.f);
    for (int n = 1; n <= kItemCount; ++n)
        for (const OutfitRow& row : kOutfit) setSlotAlpha((row.prefix + std::to_string(n)).c_str(), 0.f);
}

void Phase_8::dressGirl() {
    for (const OutfitRow& row : kOutfit) {
        int item = *row.selected;
        if (item == 0 && row.itemOneWhileNone) item = 1;
        if (item == 0) continue;
        if (!isItem(item)) {
            logWarning("Phase_8: outfit item %d of \"%s\" is out of range; skipped", item, row.prefix);
            continue;
        }
        setSlotAlpha((row.prefix + std::to_string(item)).c_str(), 1.f);
    }
}

SkeletonSprite* Phase_8::rideOnHand(const char* file, float x, float y) {
    SkeletonSprite* sprite = SkeletonSprite::create(file, girl);
    if (!sprite) {
        logWarning("Phase_8: \"%s\" could not be put in the girl's hand", file);
        return nullptr;
    }
    sprite->AttachBone("Hand", x, y);
    if (!sprite->bone) {
        // A picture that follows nothing would stand at the girl's feet.
        sprite->removeFromParent();
        return nullptr;
    }
    return sprite;
}

void Phase_8::putIceCreamInHand() {
    for (const PartRow& row : kParts) {
        const int item = *row.selected;
        if (item == 0) continue;
        if (!isItem(item)) {
            logWarning("Phase_8: ice-cream item %d of \"%s\" is out of range; skipped", item, row.prefix);
            continue;
        }
        SkeletonSprite* part =
            rideOnHand((row.prefix + std::to_string(item) + ".png").c_str(), row.offset.x, row.offset.y);
        if (!part) continue;
        part->CanUpdateScaling(false);
        part->CanUpdateRotation(false);
        part->setRotation(kPartRotation);
        part->setScale(kPartScale);
        this->*row.member = part;
    }
    handSprite = rideOnHand("Hand1.png", 0, 20);
    if (!handSprite) return;
    handSprite->CanUpdateRotation(false);
    handSprite->setRotation(0.f);
    // The picture takes the place of her own hand.
    setSlotAlpha("Hand", 0.f);
}

// The reopening is scheduled under Touch_Enable, so it can be cancelled by that name, as the menu
// button does.
void Phase_8::SettouchEnableWithDuration(float seconds) {
    Touch_Disable();
    scheduleOnce(&Phase_8::Touch_Enable, seconds);
}

void Phase_8::Touch_Enable() { setInputGate(true); }
void Phase_8::Touch_Disable() { setInputGate(false); }

void Phase_8::EnabledKeyBack() { armBackKey(this, keyListener_); }

void Phase_8::fullScreenPar() {
    if (par_phase8) par_phase8->ResetParticle(true, Vec2(384, 512), 1.0f, true);
}

// Starts the track with one clip and then lets the timer add to it. The key names the timer, and
// the back-key path uses the same one to start it again.
void Phase_8::GirlIdleAnimationCall() {
    girl->addAnimation(kIdleTrack, "Idle", false, 0.f);
    schedule([this](float) { GirlIdleAnimation(); }, 1.0f, scheduleKeyOf(&Phase_8::GirlIdleAnimation));
}

void Phase_8::GirlIdleAnimation() {
    const IdleRow& row = kIdle[arc4random() & 7];
    if (row.set) {
        girl->setAnimation(kIdleTrack, row.first, false);
    } else {
        girl->addAnimation(kIdleTrack, row.first, false, 0.f);
        girl->addAnimation(kIdleTrack, row.second, false, 0.f);
    }
    if (row.sound) playEffect(row.sound);
}

void Phase_8::stayHere(const char* reason) {
    logError("Phase_8: %s; staying in the scene", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Phase_8::viewReplace() {
    if (!leaveFor(buildLevelMap())) stayHere("the level map could not be built");
}

void Phase_8::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)event;
    if (static_cast<int>(key) != kBackKeyCode) return;
    if (!leaveForMapByBackKey(this)) stayHere("the level map could not be built");
}

bool Phase_8::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    // The start point is kept apart from touchPoint, which every move overwrites, because the turn
    // at the end compares against it.
    touchPoint = convertTouchToNodeSpace(touch);
    dragStartPoint = touchPoint;
    // The girl stands in front of the truck, so she wins where both are.
    if (girl->getBoundingBox().containsPoint(touchPoint))
        dragTarget = 1;
    else if (truck->getBoundingBox().containsPoint(touchPoint))
        dragTarget = 2;

    // Tested separately from the drag, so a touch here can also take hold of the girl or truck
    // beneath the button.
    if (menuButton->getBoundingBox().containsPoint(touchPoint)) {
        // A reopening still pending from init would let touches in again before viewReplace runs.
        unschedule(&Phase_8::Touch_Enable);
        Touch_Disable();
        TapSound();
        ScaleInOutEffectOnce1(menuButton);
        scheduleOnce(&Phase_8::viewReplace, 0.5f);
    } else if (shareButton->getBoundingBox().containsPoint(touchPoint) &&
               shareButton->getNumberOfRunningActions() == 0) {
        share();
    }
    return true;
}

void Phase_8::share() {
    // The spin and the pause after it are the button's lock against a second share.
    shareButton->runAction(Sequence::create(RotateTo::create(0.5f, 360.f), DelayTime::create(1.0f)));
    TapSound();
    menuButton->setVisible(false);
    shareButton->setVisible(false);
    // Saved pictures reuse their names: read every picture afresh after this.
    TextureCache::getInstance()->removeUnusedTextures();
    TextureCache::getInstance()->removeAllTextures();
    // The design size whatever the window's, centred on the design centre.
    if (saveSnapshot(getParent(), kShareFile, Size(768, 1024)))
        demoClass::Open_Share_Sheet();
    else
        logError("Phase_8: \"%s\" could not be written; the share sheet stays closed", kShareFile);
    menuButton->setVisible(true);
    shareButton->setVisible(true);
}

void Phase_8::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    // The figure's position is set to the finger itself, with no grab offset kept, so it jumps
    // there on the first move.
    if (dragTarget == 1)
        girl->setPosition(touchPoint);
    else if (dragTarget == 2)
        truck->setPosition(touchPoint);
}

void Phase_8::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    dragEndPoint = touchPoint;
    // Each turns to face the way it was dragged: rightwards mirrors.
    const bool rightwards = dragEndPoint.x > dragStartPoint.x;
    // A drag from x 200 to 350 mirrors the figure; one to the left, or a tap that ends at the same
    // x, gives the unmirrored side. The girl turns by the sign of her X scale, the truck by its
    // flip flag.
    if (dragTarget == 1)
        girl->setScaleX(rightwards ? -ScreenScaleX() : ScreenScaleX());
    else if (dragTarget == 2)
        truck->setFlippedX(rightwards);
    // onTouchesBegan sets the target only on a hit, so without this reset a touch on empty ground
    // would drag the previous figure.
    dragTarget = 0;
    log("Vec2(POSX*%.0f,POSY*%.0f)", dragEndPoint.x, dragEndPoint.y);
}
