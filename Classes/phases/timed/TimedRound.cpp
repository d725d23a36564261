/*
 * Carries a timed round from its story card through countdown, play and result popup to a replay
 * or an exit. CreateStory brings in the card and, by its own timer or one the scene sets, leads to
 * replayView, which starts the countdown, the bar and the deadline. levelCompleted, run by the
 * deadline or sooner through endRoundEarly, freezes the play and builds the popup. The steps are
 * joined by one-shot timers on the layer, with their times taken from table_. Touches are routed
 * by state: a shown card first, then the popup while resultShown is set, then the scene's play and
 * the menu button.
 */
#include "phases/timed/TimedRound.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/ProgressActions.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "kit/CustomActions.h"
#include "kit/SceneExit.h"
#include "kit/SceneKit.h"
#include "kit/SpriteKit.h"

using namespace engine;

namespace {

constexpr float kCardSoundSeconds = 0.42f;
constexpr float kCardMoveSeconds = 1.0f;
constexpr float kCardOffRight = 1300.f;
constexpr float kCardOffLeft = -1300.f;
constexpr float kTagCloseDelay = 1.0f;  // replayView after a tag tap
constexpr float kExitDelay = 0.5f;
constexpr float kPopupGrowSeconds = 0.2f;
constexpr int kEnglish = 13;

// The countdown: picture slot n shows digit n; each grows while its number is
// said and vanishes when the next one starts.
struct CountdownStep {
    int digit;
    float delay;
    float grow;
    const char* voice;
};
// Each delay is the sum of the grow times before it: 0.83, then 0.83 + 0.78 = 1.61, then 1.61 +
// 0.83 = 2.44, so Go ends at 3.48 s. The voices follow one another by the grow times alone;
// changing a grow without the later delays makes sound and picture drift apart.
constexpr CountdownStep kCountdown[4] = {
    {3, 0.f, 0.83f, "Three.mp3"},
    {2, 0.83f, 0.78f, "Two.mp3"},
    {1, 1.61f, 0.83f, "One.mp3"},
    {0, 2.44f, 1.04f, "Go.mp3"},
};

// The popup's pieces by outcome (design positions inside the popup).
struct PopupLayout {
    const char* title;
    Vec2 titleAt;
    Vec2 levelAt;
    Vec2 replayAt;
};
// Both button rows are centred on x 384: a won popup has three buttons 135 apart (249, 384 and
// kNextAt's 519), a lost one has two at 284 and 484.
constexpr PopupLayout kWonPopup = {"Congratulations!", {384, 580}, {249, 412}, {384, 412}};
constexpr PopupLayout kLostPopup = {"Try Again!", {450, 580}, {284, 412}, {484, 412}};
constexpr Vec2 kNextAt = {519, 412};

// The result can be null, so callers test it before use. The font name counts only for kEnglish;
// other languages use the system font.
Label* labelInLanguage(const std::string& text, const char* englishFont, float size) {
    if (LanguageID == kEnglish) return Label::createWithTTF(text, englishFont, size);
    return Label::createWithSystemFont(text, "Arial", size);
}

}  // namespace

// False until CreateStory has made the card. The comparison is exact, so a card even slightly off
// 0 does not count, and a slide-out ends the shown state as soon as it moves the card.
bool TimedRound::storyShown() const { return storyLayer && storyLayer->getPositionX() == 0.f; }

// A popup closed by a button stays allocated at scale 0, so the pointer alone does not tell
// whether one is open.
bool TimedRound::popupOpen() const { return resultPopupLayer && resultPopupLayer->getScaleX() > 0.f; }

// --- story card and countdown ----------------------------------------------

void TimedRound::CreateStory() {
    const bool hidden = storyHidden();
    if (!hidden) scheduleOnce(&TimedRound::Start_Vocal, table_.voiceDelay);

    storyLayer = Layer::create();
    addChild(storyLayer, 100);
    storyLayer->setPosition(design({kCardOffRight, 0}));
    if (!hidden) {
        storyLayer->runAction(Sequence::create(
            DelayTime::create(table_.entryDelay),
            Spawn::create(SoundAction::create(table_.entrySound, kCardSoundSeconds, 1),
                          EaseElasticInOut::create(MoveTo::create(kCardMoveSeconds, Vec2::ZERO), 0.3f))));
    }
    storyPicture = createSprite(storyLayer, table_.storyPicture, design({384, 512}));
    storyTag = createSprite(storyLayer, "CommonIce-Cream-Tag-button.png", design({57, 949}));
    buildCaption();

    // The card's own sound and voice wait on an action and a timer, so this silences only what was
    // playing before.
    if (table_.stopEffectsOnStory) stopAllEffects();
    if (hidden) {
        // Going through the timer, even with no delay, lets the scene finish the part of its init
        // that follows CreateStory before the countdown starts.
        scheduleOnce(&TimedRound::replayView, 0.f);
        return;
    }
    if (table_.countdownDelay >= 0.f) scheduleOnce(&TimedRound::replayView, table_.countdownDelay);
    if (table_.slideOutDelay >= 0.f) {
        // This runs beside the slide-in on the same layer, so slideOutDelay has to be later than
        // entryDelay plus the 1.0 s move, or two moves would pull at the card together.
        storyLayer->runAction(Sequence::create(
            DelayTime::create(table_.slideOutDelay),
            Spawn::create(SoundAction::create("Panel Exit.mp3", kCardSoundSeconds, 1),
                          EaseElasticInOut::create(
                              MoveTo::create(kCardMoveSeconds, design({kCardOffLeft, 0})), 0.3f))));
    }
}

void TimedRound::buildCaption() {
    storyCaption = labelInLanguage(VeskMultiLanguageString(table_.captionSentence), "cars.ttf", 40);
    // A missing caption is not fatal: the card and the round go on without it.
    if (!storyCaption) {
        logWarning("%s: the story caption could not be made", sceneName());
        return;
    }
    if (table_.captionDesignScale)
        storyCaption->setScale(ScreenScaleX(), ScreenScaleY());
    else
        storyCaption->setScale((ScreenScaleX() + ScreenScaleY()) / 2.f);
    storyCaption->setPosition(design({384, 100}));
    storyCaption->setDimensions(650, 200);
    storyCaption->setHorizontalAlignment(TextHAlignment::CENTER);
    storyCaption->enableOutline(Color4B(0, 0, 0, 255), 2);
    storyCaption->enableShadow(Color4B(255, 255, 255, 255), Size(3, 3), 0);
    storyLayer->addChild(storyCaption);
}

void TimedRound::Start_Vocal() { playEffect(table_.voiceFile); }

void TimedRound::slideCardOut(float period, bool cutSound) {
    auto* move =
        EaseElasticInOut::create(MoveTo::create(kCardMoveSeconds, design({kCardOffLeft, 0})), period);
    // With cutSound the sound runs as an action on the card, so stopping the card's actions ends
    // it too; otherwise it is a plain effect that only stopping effects can end.
    if (cutSound) {
        storyLayer->runAction(
            Spawn::create(SoundAction::create("Panel Exit.mp3", kCardSoundSeconds, 1), move));
        return;
    }
    playEffect("Panel Exit.mp3");
    storyLayer->runAction(move);
}

void TimedRound::replayView() {
    const float sx = ScreenScaleX();
    const float sy = ScreenScaleY();
    // On a screen with both scales at 1 the pictures grow to 0.7; countdownFlatScale further
    // multiplies only the height by BTN_ScaleY.
    const float fullY = table_.countdownFlatScale ? 0.7f * sy * BTN_ScaleY : 0.7f * sy;
    for (const CountdownStep& step : kCountdown) {
        Sprite* image = Sprite::create("label" + std::to_string(step.digit) + ".png");
        countdownImages[step.digit] = image;
        image->setPosition(design({384, 512}));
        image->setScale(0.f, 0.f);
        addChild(image, table_.countdownZ);
    }
    for (const CountdownStep& step : kCountdown) {
        // The last step takes no time, so a picture vanishes at delay + grow: the 3 goes at 0.83
        // s, just as the 2 starts to grow.
        countdownImages[step.digit]->runAction(Sequence::create(DelayTime::create(step.delay),
                                                                ScaleTo::create(step.grow, 0.7f * sx, fullY),
                                                                ScaleTo::create(0.f, 0.f)));
    }
    if (table_.roundStartDelay >= 0.f) scheduleOnce(&TimedRound::resetall, table_.roundStartDelay);

    // On the background the voices can be stopped by menuTouch without touching the layer's own
    // actions. A scene that asks for this but has no background falls back to the layer.
    Node* voiceCarrier = table_.voicesOnBackground && background ? static_cast<Node*>(background) : this;
    voiceCarrier->runAction(
        Sequence::create(SoundAction::create(kCountdown[0].voice, kCountdown[0].grow, 0),
                         SoundAction::create(kCountdown[1].voice, kCountdown[1].grow, 0),
                         SoundAction::create(kCountdown[2].voice, kCountdown[2].grow, 0),
                         SoundAction::create(kCountdown[3].voice, kCountdown[3].grow, 0)));

    if (progressBar) {
        // ProgressTo fills from whatever the bar shows when it starts. A scene that leaves this
        // flag off must empty the bar elsewhere before barDelay has passed.
        if (table_.barEmptiedAtCountdown) progressBar->setPercentage(0.f);
        progressBar->runAction(Sequence::create(DelayTime::create(table_.barDelay),
                                                ProgressTo::create(table_.barSeconds, 100.f)));
    }
    scheduleOnce(&TimedRound::levelCompleted, table_.deadline);
    // Runs last, with the round's timers already set, so the hook can rely on them or change them.
    roundStarting();
}

// --- the end of a round ------------------------------------------------------

void TimedRound::endRoundEarly(float popupDelay) {
    // A second request for a pending timer keeps the old time, so the deadline must be dropped
    // before the new one is asked for. Otherwise a popupDelay of 3.9 would be ignored and the
    // popup would wait for the full deadline.
    unschedule(&TimedRound::levelCompleted);
    scheduleOnce(&TimedRound::levelCompleted, popupDelay);
    if (progressBar) progressBar->stopAllActions();
}

void TimedRound::levelCompleted() {
    // A refusal uses up this call: nothing here asks again later.
    if (!mayEndRound()) return;
    // From here onTouchesBegan sends touches to the popup instead of the play.
    resultShown = true;
    if (progressBar) progressBar->stopAllActions();
    freezeRound();

    resultPopupLayer = Layer::create();
    addChild(resultPopupLayer, table_.popupZ);
    // Starting at 0 keeps the popup unseen and popupOpen false until the growth begins.
    resultPopupLayer->setScale(0.f);
    // The win rule is asked after freezeRound, so it judges a play that has already been halted.
    buildPopup(roundIsWon());
    // The popup is new, so this stops nothing: it keeps its growth the only
    // action whatever a scene ran on it before.
    resultPopupLayer->stopAllActions();
    resultPopupLayer->runAction(ScaleTo::create(kPopupGrowSeconds, (ScreenScaleX() + ScreenScaleY()) / 2.f));
}

void TimedRound::buildPopup(bool won) {
    const Vec2 rest = yVariantScale();
    resultBackdrop = createSprite(resultPopupLayer, "Complete_PopupBg.png", design({384, 512}));
    resultBoard = createSprite(resultPopupLayer, "common_donepopup.png", design({384, 512}));
    resultBoard->setScale(rest.x, rest.y);

    const PopupLayout& layout = won ? kWonPopup : kLostPopup;
    if (won) {
        // The extras and the sound come before roundWon is set, so the hook still sees the
        // previous round's value.
        roundWonExtras();
        playEffect("Congratulations.mp3");
        roundWon = true;
    } else {
        // popupTouch needs this flag as well as the button: after a won round, resultNextButton
        // still points to that round's button even when the latest popup has none.
        roundWon = false;
        // Effects are stopped before the new sound is played; the other way round it would be cut
        // off itself.
        stopAllEffects();
        playEffect("TRY AGAIN .mp3");
    }
    resultTitle =
        labelInLanguage(VeskMultiLanguageString(layout.title), "Big_Bottom_Typeface_Normal.ttf", 35);
    if (resultTitle) {
        resultTitle->setTextColor(Color4B(255, 0, 255, 255));
        resultTitle->setPosition(design(layout.titleAt));
        // A lost round's title keeps scale 1.
        if (won) resultTitle->setScale(rest.x, rest.y);
        resultPopupLayer->addChild(resultTitle);
        resultTitle->setDimensions(400, 150);
    }
    resultLevelButton = createSprite(resultPopupLayer, "level.png", design(layout.levelAt));
    resultLevelButton->setScale(rest.x, rest.y);
    resultReplayButton = createSprite(resultPopupLayer, "replay.png", design(layout.replayAt));
    resultReplayButton->setScale(rest.x, rest.y);
    if (won) {
        resultNextButton = createSprite(resultPopupLayer, "next.png", design(kNextAt));
        resultNextButton->setScale(rest.x, rest.y);
        ScaleInOutEffect(resultNextButton);
        log("level completed");
    } else {
        log("level failed");
    }
}

// --- touches -----------------------------------------------------------------

bool TimedRound::hits(const Node* node) const {
    // The box is in the parent's space and touchPoint in this layer's. For the story tag the two
    // agree because storyShown is tested first, when the card rests at 0. A null node is never
    // hit.
    return node && node->getBoundingBox().containsPoint(touchPoint);
}

bool TimedRound::onTouchesBegan(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
    if (storyShown() && hits(storyTag)) {
        storyTagTapped();
        // Comes before TapSound and the card's exit sound, which would otherwise be silenced too.
        stopAllEffects();
        // The delay equals the card's 1.0 s slide, so the countdown starts as the card is gone. If
        // countdownDelay already has replayView pending, that request keeps its own time.
        scheduleOnce(&TimedRound::replayView, kTagCloseDelay);
        TapSound();
        ScaleInOutEffectOnce(storyTag);
        slideCardOut(1.0f, false);
        return false;
    }
    // A shown card blocks the play and the menu beneath it; returning false also leaves the touch
    // unclaimed, so its move and end are not reported here.
    if (storyShown()) return false;
    if (resultShown) {
        popupTouch();
        return true;
    }
    if (playTouchBegan(touch)) menuTouch();
    return true;
}

void TimedRound::onTouchesMoved(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
}

void TimedRound::onTouchesEnded(Touch* touch, Event* event) {
    (void)event;
    touchPoint = convertTouchToNodeSpace(touch);
}

void TimedRound::tapResultButton(Sprite* button) {
    // Clearing the flag at the first tap keeps a second tap from reaching the popup while it
    // shrinks or the exit is pending.
    resultShown = false;
    ScaleInOutEffectOnce(button);
    TapSound();
}

// The popup shrinks for 0.2 s, well inside the 0.5 s kExitDelay, so it is closed before an exit is
// tried.
void TimedRound::closePopup() { resultPopupLayer->runAction(ScaleTo::create(kPopupGrowSeconds, 0.f)); }

void TimedRound::popupTouch() {
    // The buttons of a popup that has not begun to grow cannot be hit.
    if (!popupOpen()) return;
    // The hits are taken up front, before any button starts its tap animation. A tap that misses
    // every button returns without cancelling timers or sounds.
    const bool next = roundWon && hits(resultNextButton);
    const bool level = hits(resultLevelButton);
    const bool replay = !level && hits(resultReplayButton);
    if (!next && !level && !replay) return;
    if (table_.popupButtonsCancelTimers) {
        // Must come before the branches below, since it would also cancel the exit or replay
        // timers they set.
        unscheduleAllCallbacks();
        stopAllEffects();
    }
    auto tapNext = [this] {
        tapResultButton(resultNextButton);
        scheduleOnce(&TimedRound::nextRedirct, kExitDelay);
        leaveTapped();
    };
    // When next is tested first it ends the touch, so level and replay are not looked at.
    if (next && !table_.nextTestedLast) {
        tapNext();
        return;
    }
    if (level) {
        tapResultButton(resultLevelButton);
        closePopup();
        if (table_.levelButtonClosesGate) leaveTapped();
        scheduleOnce(&TimedRound::levelReplace, kExitDelay);
    } else if (replay) {
        tapResultButton(resultReplayButton);
        closePopup();
        // The closed popup stays in the scene; its next button need not pulse
        // on unseen through every later round.
        if (resultNextButton) resultNextButton->stopAllActions();
        replayTapped();
    }
    if (next && table_.nextTestedLast) tapNext();
}

void TimedRound::menuTouch() {
    if (!hits(menuButton)) return;
    // Stops a slide of the card that is still running, and a sound carried by it.
    if (storyLayer) storyLayer->stopAllActions();
    stopAllEffects();
    if (table_.voicesOnBackground && background) background->stopAllActions();
    leaveTapped();
    TapSound();
    ScaleInOutEffectOnce1(menuButton);
    scheduleOnce(&TimedRound::levelReplace, kExitDelay);
}

// A pending Touch_Enable (an entry lock, a card's re-arm) would otherwise
// reopen input on the way out, during the wait or the transition.
void TimedRound::leaveTapped() {
    unschedule(&TimedRound::Touch_Enable);
    Touch_Disable();
}

// --- exits, gate and back key --------------------------------------------------

void TimedRound::stayAfterFailedExit(const char* what) {
    logError("%s: %s; staying", sceneName(), what);
    // A next tap left the popup open but no longer answering; it answers again.
    if (popupOpen()) resultShown = true;
    // The tap may have shut the gate, so without this the scene would stay on screen with no way
    // to play or leave. After a level tap the popup has already shrunk to 0, so touches go to the
    // play again.
    Touch_Enable();
    EnabledKeyBack();
}

// leaveFor is handed a step that drops a pending Touch_Enable; if it reports failure, the round is
// made usable again instead of being left half closed.
void TimedRound::levelReplace() {
    if (!leaveFor(buildLevelMap(), [this] { unschedule(&TimedRound::Touch_Enable); }))
        stayAfterFailedExit("the level map could not be built");
}

void TimedRound::nextRedirct() {
    if (!leaveFor(createNextScene(), [this] { unschedule(&TimedRound::Touch_Enable); }))
        stayAfterFailedExit("the next phase is not built yet or could not be built");
}

void TimedRound::Touch_Enable() { setInputGate(true); }

void TimedRound::Touch_Disable() { setInputGate(false); }

void TimedRound::EnabledKeyBack() { armBackKey(this, keyListener_); }

void TimedRound::onKeyReleased(EventKeyboard::KeyCode key, Event* event) {
    (void)key;
    (void)event;
    // Closing the card by key starts no countdown here; that stays with the timer set by
    // CreateStory or the scene.
    if (storyShown()) {
        stopAllEffects();
        slideCardOut(1.0f, false);
        // Without this, a Touch_Enable still pending from entry keeps its earlier time and opens
        // the gate before backKeyRearm has passed.
        if (table_.backKeyRestartsInputTimer) unschedule(&TimedRound::Touch_Enable);
        Touch_Disable();
        scheduleOnce(&TimedRound::EnabledKeyBack, table_.backKeyRearm);
        scheduleOnce(&TimedRound::Touch_Enable, table_.backKeyRearm);
        return;
    }
    if (!leaveForMapByBackKey(this)) stayAfterFailedExit("the level map could not be built");
}
