/*
 * Builds the scrolling level map and turns taps on its houses into scene changes. init() creates
 * the map layer with its houses and candies, adds the back button and clouds on the scene layer
 * above it, then picks the starting scroll from WhichLevel. A touch drags the map through
 * dragOffset, and a touch that ends near its start is tested against the houses. openHouse()
 * closes the input, stores the house in WhichLevel and lets redirectMethod() change the scene a
 * second later. When a scene change fails, stayOnMap() opens the input again.
 */
#include "menus/Levelscreen.h"

#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "host/demoClass.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/RandomDraws.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "road/Road.h"

using namespace engine;

ParticleSetup* Level_prtcl = nullptr;

namespace {

// One house with its candy. The house position is also the centre of both tap rectangles in
// houseHit(), so moving a house here moves its tap area too.
struct HouseRow {
    Vec2 house;  // design units on the map
    Vec2 candy;
    float rockFirst;  // degrees the candy rocks to, then back to the second
    float rockSecond;
};

// Index 0 is unused so that the index is the house number.
constexpr std::array<HouseRow, kHouseCount + 1> kHouses = {{
    {},
    {{209, 172}, {345, 26}, 5, -5},
    {{594, 496}, {511, 273}, -5, 5},
    {{190, 769}, {326, 712}, -5, 5},
    {{549, 1044}, {621, 830}, -5, 5},
    {{157, 1294}, {137, 1100}, -5, 5},
    {{595, 1427}, {430, 1270}, -5, 5},
    {{469, 1764}, {263, 1596}, -5, 5},
}};

// The map's y (design units, times ScreenScaleY) by the house chosen last:
// the part of the map that holds it. 0 is the first visit, which starts at
// the top and pans down.
constexpr std::array<float, kHouseCount + 1> kScrollByLastHouse = {-1000, 0,     0,     -396,
                                                                   -396,  -1000, -1000, -1000};

// Limits of the map layer's y. At 0 the lower end is in view; pulling the layer down to -1000
// brings the upper end in. Only kMapTop needs the screen scale, as 0 is the same at any scale.
constexpr float kMapBottom = 0.f;
constexpr float kMapTop = -1000.f;
constexpr float kCloudStartY[4] = {0, 150, 550, 950};
// A touch whose ends are closer than this is a tap, however far it wandered.
constexpr float kTapSlop = 5.f;

// RotateTo goes to absolute angles, so the endless rocking does not drift. With 5 and -5 each full
// swing takes twice `seconds`: 4 s for the candies.
ActionInterval* rockBetween(float seconds, float first, float second) {
    return RepeatForever::create(
        Sequence::create(RotateTo::create(seconds, first), RotateTo::create(seconds, second)));
}

}  // namespace

Scene* Levelscreen::createScene() {
    return sceneHolding(Levelscreen::create(), "Levelscreen: the level map");
}

Levelscreen* Levelscreen::create() { return createInitialised<Levelscreen>(); }

Levelscreen::~Levelscreen() {
    // During a scene change a newer map may already have put its own layer in the global. The
    // parent test keeps this destructor from clearing that one.
    if (Level_prtcl && Level_prtcl->getParent() == this) Level_prtcl = nullptr;
}

void Levelscreen::update(float dt) { (void)dt; }

bool Levelscreen::init() {
    if (!Layer::init()) return false;

    // May come back null, so each use tests it. At z 100 the particles draw over the map (0) and
    // the clouds (6).
    Level_prtcl = ParticleSetup::create();
    if (Level_prtcl) addChild(Level_prtcl, 100);

    auto* audio = SimpleAudioEngine::getInstance();
    stopAllEffects();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("level screen.mp3", true);

    mapLayer = Layer::create();
    addChild(mapLayer, 0);

    scheduleOnce(&Levelscreen::LoadVeskPromotion, 0.8f);

    buildMap();
    buildBackButton();
    // RandomEffect() takes no time argument, hence the lambda. The key is made from the method,
    // not from the lambda.
    schedule([this](float) { RandomEffect(); }, 1.0f, scheduleKeyOf(&Levelscreen::RandomEffect));
    buildClouds();

    GoogleAnalytics::sendScreen("KOVRA_Levelscreen");
    scheduleOnce(&Levelscreen::EnabledKeyBack, 3.0f);

    listenForTouches(this);

    scrollToLastHouse();
    return true;
}

void Levelscreen::buildMap() {
    const Vec2 rest = yVariantScale();
    mapBackground = createSprite(mapLayer, "Levelbg.png", design({384, 1010}));
    // Sprites are created house, candy, house, candy, all in the map layer, so a later pair draws
    // over an earlier one where they overlap. Index 0 of both arrays stays null.
    for (int n = 1; n <= kHouseCount; ++n) {
        houses[n] = createSprite(mapLayer, "LevelHouse" + std::to_string(n) + ".png", 0.f, 0.f);
        houses[n]->setScale(rest.x, rest.y);
        candies[n] = createSprite(mapLayer, "Level_Candy" + std::to_string(n) + ".png", 0.f, 0.f);
        // With the anchor at the bottom centre the candy rocks about its foot, and the position
        // set below places that foot rather than the middle.
        candies[n]->setAnchorPoint({0.5f, 0.f});
        candies[n]->setScale(rest.x, rest.y);
        candies[n]->runAction(rockBetween(2.0f, kHouses[n].rockFirst, kHouses[n].rockSecond));
    }
    for (int n = 1; n <= kHouseCount; ++n) houses[n]->setPosition(design(kHouses[n].house));
    for (int n = 1; n <= kHouseCount; ++n) candies[n]->setPosition(design(kHouses[n].candy));

    balloon = createSprite(mapLayer, "Levelbaloon.png", design({64, 1299}));
    balloon->setAnchorPoint({0.5f, 0.f});
    balloon->runAction(rockBetween(2.0f, -10.f, 10.f));
}

void Levelscreen::buildBackButton() {
    backButton = createSprite(this, "Levelpre.png", design({49, 962}));
    backButton->setScale(xVariantScale().x, xVariantScale().y);
    // Drawn once, when the action is built: every round of the endless sequence then rests for the
    // same time.
    const float pause = 1.f + randomUnit();
    backButton->runAction(
        RepeatForever::create(Sequence::create(RotateTo::create(1.0f, -10.f), RotateTo::create(1.0f, 10.f),
                                               RotateTo::create(1.0f, 0.f), DelayTime::create(pause))));
}

void Levelscreen::buildClouds() {
    for (int i = 1; i <= 3; ++i) {
        clouds[i] = Sprite::create("Levelcloud.png");
        addChild(clouds[i], 6);
        const Vec2 start = design({-80, kCloudStartY[i]});
        clouds[i]->setPosition(start);
        // Both times are drawn per cloud and kept for all its repeats, so the three clouds move
        // out of step with each other.
        const float wait = 5.f + 5.f * randomUnit();
        const float cross = 20.f + 10.f * randomUnit();
        clouds[i]->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(wait), MoveBy::create(cross, {1500.f * ScreenScaleX(), start.y}))));
    }
}

void Levelscreen::scrollToLastHouse() {
    // A WhichLevel outside 0..7 counts as a first visit, which also keeps the table index in
    // range. Coming back from house 4 gives -396 times the screen scale.
    const int last = WhichLevel >= 0 && WhichLevel <= kHouseCount ? WhichLevel : 0;
    mapLayer->setPositionY(kScrollByLastHouse[last] * ScreenScaleY());
    if (last != 0) return;
    // First visit of the run: show the top, then pan down to houses 1 and 2.
    Touch_Disable();
    // The pan ends after 0.3 + 3.0 = 3.3 s, so touches return 0.2 s later. A drag during the pan
    // would fight MoveTo over the map's y.
    scheduleOnce(&Levelscreen::Touch_Enable, 3.5f);
    mapLayer->runAction(Sequence::create(DelayTime::create(0.3f), MoveTo::create(3.0f, Vec2::ZERO)));
}

void Levelscreen::EnabledKeyBack() { armBackKey(this, keyListener_); }

void Levelscreen::Touch_Enable() { setInputGate(true); }
void Levelscreen::Touch_Disable() { setInputGate(false); }

// The remainder is 0..6 and the + 1 makes it 1..7, skipping the null houses[0]. A draw of 20 gives
// 6 and so house 7.
void Levelscreen::RandomEffect() { ScaleInOutEffectOnce(houses[arc4random() % kHouseCount + 1]); }

void Levelscreen::LoadVeskPromotion() { demoClass::VESKPromotion_ShowMoreButton(); }

// Undoes what openHouse() and the back button did: they closed the gate and cancelled the timers
// that would have opened touches and the back key, so both are called here directly.
void Levelscreen::stayOnMap(const char* reason) {
    logError("Levelscreen: %s; staying on the map", reason);
    Touch_Enable();
    EnabledKeyBack();
}

void Levelscreen::redirectMethod() {
    if (WhichLevel < 1 || WhichLevel > kHouseCount) return;
    PhaseFactory factory = phaseForHouse(WhichLevel);
    if (!factory) {
        // The temporary string lives until stayOnMap() returns, so the pointer is good for the
        // call but must not be kept.
        stayOnMap(("the phase of house " + std::to_string(WhichLevel) + " is not built yet").c_str());
        return;
    }
    if (!leaveFor(factory()))
        stayOnMap(("the phase of house " + std::to_string(WhichLevel) + " could not be built").c_str());
}

void Levelscreen::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    stopAllEffects();
    // Without a menu to go to, the map stays as it was, attention pulses included.
    if (!leaveFor(buildMainMenu(), [this] { unscheduleAllCallbacks(); }))
        stayOnMap("the main menu could not be built");
}

bool Levelscreen::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    touchStartPoint = touchPoint;
    // Keeps the grabbed spot under the finger. Touching at y 500 with the map at -396 gives 896;
    // moving to 600 then puts the map at -296.
    dragOffset = touchPoint.y - mapLayer->getPositionY();
    if (backButton->getBoundingBox().containsPoint(touchPoint)) {
        // A timer from init() or the first visit may still be waiting. Left in place, it could
        // open the input again while the scene is changing.
        unschedule(&Levelscreen::Touch_Enable);
        unschedule(&Levelscreen::EnabledKeyBack);
        Touch_Disable();
        ScaleInOutEffectOnce1(backButton);
        TapSound();
        if (!leaveFor(buildMainMenu())) stayOnMap("the main menu could not be built");
    }
    return true;
}

void Levelscreen::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    // Clamped after the offset is removed: with an offset of 896, a finger at 1000 asks for 104
    // and gets 0.
    float y = touchPoint.y - dragOffset;
    if (y < kMapTop * ScreenScaleY()) y = kMapTop * ScreenScaleY();
    if (y > kMapBottom) y = kMapBottom;
    mapLayer->setPositionY(y);
    log("Background_Layer%f", mapLayer->getPositionY());
}

// `onScreen` is written on a miss as well. The rectangles use the content size times the screen
// scale, not the sprite's current scale, so a house in mid-pulse keeps the same tap area.
bool Levelscreen::houseHit(int n, const Vec2& point, Vec2& onScreen) const {
    onScreen = mapLayer->convertToWorldSpace(houses[n]->getPosition());
    const auto centredOn = [&](const Size& content) {
        const float w = content.width * ScreenScaleX();
        const float h = content.height * ScreenScaleY();
        return Rect(onScreen.x - w / 2.f, onScreen.y - h / 2.f, w, h);
    };
    // The candy's rectangle is centred on its house, not on the candy.
    return centredOn(houses[n]->getContentSize()).containsPoint(point) ||
           centredOn(candies[n]->getContentSize()).containsPoint(point);
}

void Levelscreen::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y);
    // Compares only the two ends, so a drag that returns to within 5 units of its start still
    // counts as a tap.
    if (!(touchStartPoint.distance(touchPoint) < kTapSlop)) return;
    // Every house is tested; overlapping rectangles would all answer.
    for (int n = 1; n <= kHouseCount; ++n) {
        Vec2 onScreen;
        if (houseHit(n, touchPoint, onScreen)) openHouse(n, onScreen);
    }
}

// The second between tap and redirect leaves time for the effects, with input closed. If several
// houses answer one tap, the highest number is stored last and is the one opened.
void Levelscreen::openHouse(int n, const Vec2& onScreen) {
    unschedule(&Levelscreen::Touch_Enable);
    unschedule(&Levelscreen::EnabledKeyBack);
    Touch_Disable();
    ScaleInOutEffectOnce(houses[n]);
    ScaleInOutEffectOnce(candies[n]);
    demoClass::VESKPromotion_HideMoreButton();
    // The particle layer is a child of this layer, not of the map, so it needs the converted point
    // instead of the house's own position.
    if (Level_prtcl) Level_prtcl->ResetParticle(false, onScreen, 0.2f, true);
    // redirectMethod() reads this when its timer fires, and the next map uses it to choose its
    // scroll position.
    WhichLevel = n;
    log("whichItem=%d", n);
    scheduleOnce(&Levelscreen::redirectMethod, 1.0f);
}
