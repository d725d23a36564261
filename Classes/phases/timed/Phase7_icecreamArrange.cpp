/*
 * Sets up the sorting scene and supplies its steps to the timed-round frame; the board and the
 * swipes are handled by bgGenerate, startSwipe and the touch methods. init builds a first board at
 * once. A replay instead passes through replayTapped, which sets replayRound, and then
 * roundStarting, which has bgGenerate replace the board after 3 s. Swipes are held back by running
 * actions on the background, so that sprite serves as a lock as well as a picture.
 */
#include "phases/timed/Phase7_icecreamArrange.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "host/GoogleAnalytics.h"
#include "kit/KitCreate.h"
#include "kit/ParticleSetup.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"
#include "phases/choose/Phase_8.h"

using namespace engine;

ParticleSetup* par_phase7 = nullptr;

// Here popupButtonsCancelTimers is true, which is why replayTapped has to release voiceBusy by
// hand.
const TimedRoundTable Phase7_icecreamArrange::kRound = {
    .entryDelay = 0.1f,
    .entrySound = "Panel Exit.mp3",
    .storyPicture = "P4_story.png",
    .captionSentence = "Keep the ice creams in their appropriate places!",
    .captionDesignScale = false,
    .voiceDelay = 0.6f,
    .voiceFile = "Keep the ice creams in their appropriate places.mp3",
    .stopEffectsOnStory = false,
    .slideOutDelay = 6.8f,
    .countdownDelay = 7.8f,
    .countdownZ = 20,
    .countdownFlatScale = true,
    .voicesOnBackground = false,
    .roundStartDelay = -1.f,
    .barEmptiedAtCountdown = true,
    .barDelay = 3.0f,
    .barSeconds = 30.0f,
    .deadline = 34.0f,
    .popupZ = 160,
    .levelButtonClosesGate = true,
    .nextTestedLast = false,
    .popupButtonsCancelTimers = true,
    .backKeyRestartsInputTimer = true,
    .backKeyRearm = 4.0f,
};

namespace {

constexpr int kParticleZ = 50;
constexpr int kMenuZ = 100;
// Stands and ice creams take z 2 to 5 from groupZ, so the wrong sign at 10 and the menu at 100
// stay in front of them.
constexpr int kRoundNodesZ = 2;
constexpr int kWrongSignZ = 10;
// The swipe lock while the countdown runs, and the new board of a replay.
constexpr float kCountdownLockSeconds = 3.0f;
constexpr float kWinVoiceDelay = 2.0f;
constexpr float kEntryLockSeconds = 3.0f;

// May return null, and the callers test for it before placing the label.
Label* scoreText(const char* text) {
    Label* label = Label::createWithSystemFont(text, "Cars", 27, Size(200, 150), TextHAlignment::LEFT,
                                               TextVAlignment::TOP);
    if (label) label->setTextColor(Color4B::BLACK);
    return label;
}

}  // namespace

Scene* Phase7_icecreamArrange::createScene() {
    return sceneHolding(Phase7_icecreamArrange::create(), "Phase7_icecreamArrange: the sorting scene");
}

Phase7_icecreamArrange* Phase7_icecreamArrange::create() {
    return createInitialised<Phase7_icecreamArrange>();
}

// The global is cleared only if it still belongs to this layer, since the next scene may already
// have stored its own.
Phase7_icecreamArrange::~Phase7_icecreamArrange() {
    if (par_phase7 && par_phase7->getParent() == this) par_phase7 = nullptr;
}

// Nothing is polled per frame: touches, timers and actions drive the play.
void Phase7_icecreamArrange::update(float dt) { (void)dt; }

bool Phase7_icecreamArrange::init() {
    if (!Layer::init()) return false;

    par_phase7 = ParticleSetup::create();
    if (par_phase7) addChild(par_phase7, kParticleZ);

    background = createSprite(this, "phase7_bg.png", design({384, 512}));

    // Runs before the bar and score label exist. That works because replayRound is still false, so
    // bgGenerate skips the part that resets them.
    bgGenerate();

    menuButton = createSprite(this, "menu.png", design({701, 950}), kMenuZ);
    menuButton->setScale(xVariantScale().x, xVariantScale().y);

    buildRoundNodes();

    CreateStory();
    // Still pending from the card: the voice keeps its earlier time.
    scheduleOnce(&TimedRound::Start_Vocal, 1.2f);

    GoogleAnalytics::sendScreen("KOVRA_Phase7_IceCreamArrange");
    scheduleOnce(&TimedRound::EnabledKeyBack, kEntryLockSeconds);

    // A release that is already pending is dropped first, so the lock taken here lasts its full 3
    // s.
    unschedule(&TimedRound::Touch_Enable);
    Touch_Disable();
    scheduleOnce(&TimedRound::Touch_Enable, kEntryLockSeconds);

    listenForTouches(this);
    return true;
}

void Phase7_icecreamArrange::buildRoundNodes() {
    progressBack = createSprite(this, "phase7_progressBack.png", design({388, 978}), kRoundNodesZ);

    Sprite* fill = Sprite::create("phase7_progress.png");
    progressBar = fill ? ProgressTimer::create(fill) : nullptr;
    if (progressBar) {
        progressBar->setType(ProgressTimer::Type::BAR);
        progressBar->setMidpoint({0.f, 0.f});
        progressBar->setBarChangeRate({1.f, 0.f});
        progressBar->setPercentage(0.f);
        progressBar->setPosition(design({473, 977}));
        addChild(progressBar, kRoundNodesZ);
    } else {
        logWarning("Phase7_icecreamArrange: the progress bar could not be made");
    }

    targetLabel = scoreText("/30");
    if (targetLabel) {
        targetLabel->setPosition(design({280, 920}));
        addChild(targetLabel, kRoundNodesZ);
    }
    scoreLabel = scoreText("0");
    if (scoreLabel) {
        scoreLabel->setPosition(design({245, 920}));
        addChild(scoreLabel, kRoundNodesZ);
    }

    // Sits on the bottom place of the column and stays at scale 0 until judgeWrong makes it pulse.
    wrongSign = createSprite(this, "Phase7_wrong.png", design({385, 290}), kWrongSignZ);
    wrongSign->setScale(0.f);
}

// --- the round's steps of this scene -----------------------------------------------

void Phase7_icecreamArrange::storyTagTapped() {
    // The tag's own countdown request must start its delay afresh.
    unschedule(&TimedRound::replayView);
}

void Phase7_icecreamArrange::roundStarting() {
    // The delay changes nothing on screen. swipeLocked counts the background's running actions, so
    // it blocks swipes for 3 s.
    if (background) background->runAction(DelayTime::create(kCountdownLockSeconds));
    // The first round already has its board from init. On a replay the old one stays until the
    // lock ends, then both change together.
    if (replayRound) scheduleOnce(&Phase7_icecreamArrange::bgGenerate, kCountdownLockSeconds);
}

void Phase7_icecreamArrange::roundWonExtras() {
    scheduleOnce(&Phase7_icecreamArrange::Entry_Sound, kWinVoiceDelay);
}

void Phase7_icecreamArrange::Entry_Sound() {
    playEffect("I enjoyed so much in the food fest,let me capture some moments.mp3");
}

void Phase7_icecreamArrange::replayTapped() {
    // Nothing sets this back to false, so from the first replay on bgGenerate clears the old board
    // before it builds.
    replayRound = true;
    // The popup's buttons cancelled the voice lock's release with every other
    // timer; a lock left taken would silence praise for the rest of the visit.
    voiceBusy = false;
    replayView();
}

Scene* Phase7_icecreamArrange::createNextScene() { return Phase_8::createScene(); }

bool Phase7_icecreamArrange::playTouchBegan(Touch* touch) {
    (void)touch;
    // startSwipe answers true when the touch is used up, the opposite of what is returned here.
    return !startSwipe();
}
