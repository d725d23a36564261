/*
 * Runs a catching round: sprites fall on a timer, and update tests them against a hidden zone that
 * a drag moves along with the girl. The catch methods change score and lives, and the catch that
 * decides the round stops spawning and judging through endPlay. Opacity carries state: the girl's
 * tells her facing and whether the round ended early, an item's tells chili from ingredient.
 * resetall must run before a round, since it starts both the spawn timer and update.
 */
#include "phases/timed/Phase4_fruitCollect.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "frame/Globals.h"
#include "host/GoogleAnalytics.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "road/Road.h"

using namespace engine;

ParticleSetup* par_fruitCollect = nullptr;

// barDelay and barSeconds add up to 22.5, half a second under deadline, so a change to one of the
// three calls for a look at the others.
const TimedRoundTable Phase4_fruitCollect::kRound = {
    .entryDelay = 0.5f,
    .entrySound = "Panel Entry.mp3",
    .storyPicture = "P4_story.png",
    .captionSentence = "Let's gather some ingredients for the ice cream, don't take chilies!",
    .captionDesignScale = false,
    .voiceDelay = 1.2f,
    .voiceFile = "Let's gether some ingredients for the ice cream,dont take chilies!.mp3",
    .stopEffectsOnStory = true,
    .slideOutDelay = 6.0f,
    .countdownDelay = 6.0f,
    .countdownZ = 2,
    .countdownFlatScale = false,
    .voicesOnBackground = true,
    .roundStartDelay = 2.5f,
    .barEmptiedAtCountdown = true,
    .barDelay = 2.5f,
    .barSeconds = 20.f,
    .deadline = 23.f,
    .popupZ = 60,
    .levelButtonClosesGate = true,
    .nextTestedLast = false,
    .popupButtonsCancelTimers = false,
    .backKeyRestartsInputTimer = false,
    .backKeyRearm = 1.0f,
};

namespace {

constexpr float kEntryLock = 2.5f;
constexpr float kIdleSeconds = 1.6666f;
constexpr float kRunSeconds = 0.8333f;
constexpr float kSpawnSeconds = 0.5f;
// A million repeats half a second apart last 500000 s, so in practice endPlay ends the spawning,
// not this count.
constexpr unsigned kSpawnRepeats = 1000000;
constexpr float kFallSeconds = 4.0f;
constexpr float kSpawnY = 1500.f;
constexpr float kGoneY = -300.f;
// Distance from the girl to the zone on the side she faces. She starts at 209 facing right, and
// 209 + 78 gives the 287 of kZoneStart.
constexpr float kZoneAhead = 78.f;
constexpr float kZoneY = 351.f;
// She turns when a drag comes back over one of these limits from the edge, not on a mere change of
// direction: from 710 to 700 she turns left, from 120 to 130 right.
constexpr float kTurnLeftAt = 705.f;
constexpr float kTurnRightAt = 125.f;
constexpr float kVoiceLockSeconds = 2.0f;
constexpr int kGirlZ = 2;
constexpr int kAnimationTrack = 1;
// Opacity values used as flags. 255 and 254 look alike on screen but tell the facing, and both
// pass the > 251 test for a new drag, while 250 fails it.
constexpr uint8_t kFacingRight = 255;
constexpr uint8_t kFacingLeft = 254;
constexpr uint8_t kRoundOver = 250;  // ended early: no drag can start
constexpr uint8_t kChiliMark = 254;

constexpr Vec2 kGirlStart = {209, 46};
constexpr Vec2 kZoneStart = {287, 351};
// Where the shadow stands under the girl at the start; a drag moves both to
// the finger's x, and each round start puts both back, so the shadow never
// stays behind where the last round's drag left it.
constexpr Vec2 kShadowStart = {170, 46};
// Index 0 is a filler so that the index matches the life count: with three lives left, the next
// chili hides heart 3, the one at x 572.
constexpr Vec2 kHeartAt[Phase4_fruitCollect::kLives + 1] = {{}, {374, 983}, {472, 983}, {572, 983}};

// Idle and running picks 1..3: what is set, then "Idle" is queued.
constexpr const char* kIdlePick[4] = {"", "Idle_EB", "Idle", "Laugh"};
constexpr const char* kRunPick[4] = {"", "Run", "Run_EB", "Run_Laugh"};

constexpr const char* kPraise[5] = {"Amazing.mp3", "Good Job.mp3", "Perfect.mp3", "Superb.mp3",
                                    "Well Done.mp3"};

// The text hangs from the top left of a fixed box, so a score going from 9 to 10 grows to the
// right and keeps its left edge.
Label* blackCarsLabel(const char* text, float size) {
    Label* label = Label::createWithSystemFont(text, "Cars", size, Size(200, 150), TextHAlignment::LEFT,
                                               TextVAlignment::TOP);
    label->setTextColor(Color4B(0, 0, 0, 255));
    return label;
}

}  // namespace

Scene* Phase4_fruitCollect::createScene() {
    return sceneHolding(Phase4_fruitCollect::create(), "Phase4_fruitCollect: the catch");
}

Phase4_fruitCollect* Phase4_fruitCollect::create() { return createInitialised<Phase4_fruitCollect>(); }

Phase4_fruitCollect::~Phase4_fruitCollect() {
    // Clears the global only while it points to this layer's own child; a newer scene may have
    // stored its particle layer there before this one is destroyed.
    if (par_fruitCollect && par_fruitCollect->getParent() == this) par_fruitCollect = nullptr;
}

bool Phase4_fruitCollect::init() {
    if (!Layer::init()) return false;
    lives = kLives;

    par_fruitCollect = ParticleSetup::create();
    if (par_fruitCollect) addChild(par_fruitCollect, 50);

    buildNodes();

    Touch_Disable();
    scheduleOnce(&TimedRound::Touch_Enable, kEntryLock);
    CreateStory();

    menuButton = createSprite(this, "menu.png", design({701, 950}));
    menuButton->setScale(xVariantScale().x, xVariantScale().y);
    GoogleAnalytics::sendScreen("KOVRA_Phase4_FruitCollect");
    scheduleOnce(&TimedRound::EnabledKeyBack, 3.0f);
    // Scheduled under the method's key so that the unschedule calls in the drag code can find this
    // lambda.
    schedule([this](float) { idealAnimation(); }, kIdleSeconds,
             scheduleKeyOf(&Phase4_fruitCollect::idealAnimation));
    listenForTouches(this);
    return true;
}

void Phase4_fruitCollect::buildNodes() {
    const Vec2 designScale = {ScreenScaleX(), ScreenScaleY()};
    const Vec2 rest = yVariantScale();
    background = createSprite(this, "phase4_bg.png", design({384, 512}), 0);
    progressBack = createSprite(this, "phase4_progressBack.png", design({464, 954}), 2);

    progressBar = ProgressTimer::create(Sprite::create("phase4_progress.png"));
    if (progressBar) {
        progressBar->setType(ProgressTimer::Type::BAR);
        progressBar->setMidpoint({0, 0});
        progressBar->setBarChangeRate({1, 0});
        progressBar->setPercentage(0.f);
        progressBar->setPosition(design({465, 955}));
        addChild(progressBar, 2);
    } else {
        logWarning("Phase4_fruitCollect: the progress bar could not be made");
    }

    for (int n = 1; n <= kLives; ++n) {
        // Both hearts share place and z. The backing one is added first, so it lies underneath and
        // shows once catchChili shrinks the other to nothing.
        heartBack[n] = createSprite(this, "phase4_heart_01.png", Vec2::ZERO, 2);
        heartBack[n]->setScale(rest.x, rest.y);
        lifeHeart[n] = createSprite(this, "phase4_heart_02.png", Vec2::ZERO, 2);
        lifeHeart[n]->setScale(rest.x, rest.y);
    }
    for (int n = 1; n <= kLives; ++n) {
        heartBack[n]->setPosition(design(kHeartAt[n]));
        lifeHeart[n]->setPosition(design(kHeartAt[n]));
    }

    scoreBack = createSprite(this, "phase4_scoreBack.png", design({181, 934}), 2);
    ropeSprite = createSprite(this, "phase4_rope.png", design({260, 932}), 2);
    targetLabel = blackCarsLabel("/15", 27);
    targetLabel->setPosition(design({274, 874}));
    addChild(targetLabel, 2);
    scoreLabel = blackCarsLabel("0", 25);
    scoreLabel->setPosition(design({242, 873}));
    addChild(scoreLabel, 2);

    girlShadow = createSprite(this, "mainscreenplay_shadow.png", design(kShadowStart), 2);
    girlSkeleton =
        createSkeletonAnimation(this, "Girl_Run.json", "Girl_Run.atlas", 1.0f, design(kGirlStart), kGirlZ);
    girlSkeleton->setScale(0.7f * ScreenScaleX(), 0.7f * ScreenScaleY() * BTN_ScaleY);

    // The picture only lends its size: at z -2 it lies beneath the background at 0, and update
    // uses its bounding box as the catch area.
    catchZone = createSprite(this, "phase4_heart_01.png", design(kZoneStart), -2);
    catchZone->setScale(2.2f * designScale.x, 2.2f * designScale.y);
}

Scene* Phase4_fruitCollect::createNextScene() {
    PhaseFactory next = phaseForHouse(5);
    return next ? next() : nullptr;
}

// --- the round -------------------------------------------------------------------

void Phase4_fruitCollect::roundStarting() { girlSkeleton->setOpacity(kFacingRight); }

// Restores the start state and sets the round going. spawnCount is left alone, so item tags go on
// rising across replays and stay unique.
void Phase4_fruitCollect::resetall() {
    girlSkeleton->setPosition(design(kGirlStart));
    girlShadow->setPosition(design(kShadowStart));
    catchZone->setPosition(design(kZoneStart));
    girlSkeleton->setScaleX(0.7f * ScreenScaleX());
    const Vec2 rest = yVariantScale();
    for (int n = 1; n <= kLives; ++n) lifeHeart[n]->setScale(rest.x, rest.y);
    resultShown = false;
    scoreLabel->setString("0");
    score = 0;
    lives = kLives;
    schedule([this](float) { fruitGenrate(); }, kSpawnSeconds, kSpawnRepeats, kSpawnSeconds,
             scheduleKeyOf(&Phase4_fruitCollect::fruitGenrate));
    scheduleUpdate();
}

void Phase4_fruitCollect::fruitGenrate() {
    ++spawnCount;
    // Gives 1 to 11, with 1 the chili, so about one item in eleven costs a life when caught.
    const int kind = static_cast<int>(arc4random() % kKinds) + 1;
    const float x = static_cast<float>(arc4random() % 401 + 150);
    // The 0 is fixed text, not padding: kind 3 loads phase4_fruit_03.png, kind 11 loads
    // phase4_fruit_011.png.
    newestItem = Sprite::create("phase4_fruit_0" + std::to_string(kind) + ".png");
    newestItem->setPosition(design({x, kSpawnY}));
    const Vec2 rest = yVariantScale();
    newestItem->setScale(rest.x, rest.y);
    // The layer holds the sprite, while liveItems_ keeps a bare pointer to it. At z 0 items draw
    // over the background, which was added earlier, and behind the girl at 2.
    addChild(newestItem, 0, spawnCount);
    newestItem->runAction(MoveTo::create(kFallSeconds, design({x, kGoneY})));
    // Read back in update, where exactly 255 means ingredient and anything else chili.
    if (kind == kChili) newestItem->setOpacity(kChiliMark);
    liveItems_.push_back(newestItem);
}

// Judges the items and packs liveItems_ in one pass: survivors are written back at kept, which
// never runs ahead of the read position. With A, B, C and B caught, A and C end in slots 0 and 1
// and the resize cuts the rest.
void Phase4_fruitCollect::update(float dt) {
    (void)dt;
    if (spawnCount == 0) return;
    const Rect zone = catchZone->getBoundingBox();
    bool ended = false;
    size_t kept = 0;
    for (Sprite* item : liveItems_) {
        if (ended) {
            liveItems_[kept++] = item;
            continue;
        }
        const Rect box = item->getBoundingBox();
        if (item->getLocalZOrder() == kCaughtZ || box.getMaxY() < zone.getMinY()) continue;
        if (!box.intersectsRect(zone)) {
            liveItems_[kept++] = item;
            continue;
        }
        item->setScale(0.f);
        item->setLocalZOrder(kCaughtZ);
        if (item->getOpacity() == 255)
            catchIngredient();
        else
            catchChili();
        // The round ended in this pass: what else meets the zone now is not judged.
        ended = score >= kWinningScore || lives <= 0;
    }
    liveItems_.resize(kept);
}

void Phase4_fruitCollect::catchIngredient() {
    // Used up by the next playPick, whether the idle or the run timer gets there first.
    laughNext = true;
    appre();
    playEffect("Ingredients Collect.mp3");
    if (par_fruitCollect) par_fruitCollect->ResetParticle(false, catchZone->getPosition(), 0.1f, true);
    ++score;
    scoreLabel->setString(std::to_string(score));
    if (score != kWinningScore) return;
    endRoundEarly(1.0f);
    girlSkeleton->setOpacity(kRoundOver);
    if (par_fruitCollect) par_fruitCollect->ResetParticle(true, design({384, 512}), 0.1f, true);
    endPlay();
}

void Phase4_fruitCollect::catchChili() {
    playEffect("Ingredients Collect.mp3");
    // lives is also the index into lifeHeart, so a value outside 1..3 must not get past here.
    if (lives < 1 || lives > kLives) {
        logWarning("Phase4_fruitCollect: a chili caught with %d lives left is not counted", lives);
        return;
    }
    // Hide first, then count down: at 3 lives heart 3 goes and lives becomes 2. Swapped, the wrong
    // heart would vanish.
    lifeHeart[lives]->setScale(0.f);
    --lives;
    if (lives != 0) return;
    endPlay();
    girlSkeleton->setOpacity(kRoundOver);
    endRoundEarly(0.1f);
}

// Stops new items and the judging. Items already in the air keep falling, as their MoveTo actions
// are not touched, but they no longer count.
void Phase4_fruitCollect::endPlay() {
    unschedule(&Phase4_fruitCollect::fruitGenrate);
    unscheduleUpdate();
}

void Phase4_fruitCollect::freezeRound() {
    // Without this, a finger still down would go on moving the girl after the freeze.
    dragging = false;
    endPlay();
}

// --- the drag ----------------------------------------------------------------------

bool Phase4_fruitCollect::playTouchBegan(Touch* touch) {
    (void)touch;
    if (girlSkeleton->getBoundingBox().containsPoint(touchPoint) && girlSkeleton->getOpacity() > 251)
        dragging = true;
    return true;
}

void Phase4_fruitCollect::setFacing(bool right) {
    // The opacity must change with the mirroring, since onTouchesMoved reads the facing from it to
    // place the zone.
    girlSkeleton->setOpacity(right ? kFacingRight : kFacingLeft);
    girlSkeleton->setScaleX((right ? 0.7f : -0.7f) * ScreenScaleX());
}

void Phase4_fruitCollect::onTouchesMoved(Touch* touch, Event* event) {
    TimedRound::onTouchesMoved(touch, event);
    if (!dragging) return;
    // Raw layer coordinates, as the facing has always been judged.
    const float p = lastDragPoint.x;
    const float t = touchPoint.x;
    if (p > kTurnLeftAt && t < kTurnLeftAt) setFacing(false);
    if (p < kTurnRightAt && t > kTurnRightAt) setFacing(true);
    const float ahead = kZoneAhead * ScreenScaleX();
    // Needs the facing settled just above: with t at 400 and a screen scale of 1, the zone goes to
    // 478 when she faces right and to 322 when left.
    const float zoneX = girlSkeleton->getOpacity() == kFacingRight ? t + ahead : t - ahead;
    catchZone->setPosition({zoneX, kZoneY * ScreenScaleY()});
    girlSkeleton->setPositionX(t);
    girlShadow->setPositionX(t);
    lastDragPoint = touchPoint;
    unschedule(&Phase4_fruitCollect::idealAnimation);
    // runAnimation cancels this timer when it fires, so it takes another move to arm it again.
    schedule([this](float) { runAnimation(); }, kRunSeconds,
             scheduleKeyOf(&Phase4_fruitCollect::runAnimation));
}

void Phase4_fruitCollect::onTouchesEnded(Touch* touch, Event* event) {
    TimedRound::onTouchesEnded(touch, event);
    // A run still pending must go, or it would start after the finger has lifted and cancel the
    // idle timer set next.
    unschedule(&Phase4_fruitCollect::runAnimation);
    schedule([this](float) { idealAnimation(); }, kIdleSeconds,
             scheduleKeyOf(&Phase4_fruitCollect::idealAnimation));
    dragging = false;
    log("Vec2(POSX*%.0f,POSY*%.0f)", touchPoint.x, touchPoint.y);
}

// --- the girl's animations and praise -------------------------------------------

void Phase4_fruitCollect::playPick(const char* const picks[], bool idleLoops) {
    // Drops what the previous call left queued and returns the bones to rest, so neither shows
    // through the new pick.
    girlSkeleton->setToSetupPose();
    girlSkeleton->clearTracks();
    const int pick = laughNext ? 3 : 1 + static_cast<int>(arc4random() & 1u);
    laughNext = false;
    girlSkeleton->setAnimation(kAnimationTrack, picks[pick], false);
    girlSkeleton->addAnimation(kAnimationTrack, "Idle", idleLoops, 0.f);
}

// The queued Idle need not loop, as the repeating timer brings another pick 1.6666 s later.
void Phase4_fruitCollect::idealAnimation() { playPick(kIdlePick, false); }

void Phase4_fruitCollect::runAnimation() {
    unschedule(&Phase4_fruitCollect::idealAnimation);
    unschedule(&Phase4_fruitCollect::runAnimation);
    // Idle has to loop here: both timers were just cancelled, so no new pick comes until a further
    // move or the release.
    playPick(kRunPick, true);
}

void Phase4_fruitCollect::appre() {
    // Praise asked for within 2 s of the last one is dropped, not queued.
    if (voiceBusy) return;
    voiceBusy = true;
    scheduleOnce(&Phase4_fruitCollect::funsoundON, kVoiceLockSeconds);
    playEffect(kPraise[arc4random() % 5]);
}

void Phase4_fruitCollect::funsoundON() { voiceBusy = false; }
