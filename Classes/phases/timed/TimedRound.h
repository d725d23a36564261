#pragma once

// The frame the three timed scenes share: the story card, the 3-2-1-Go
// countdown, the progress bar, the round deadline, the result popup with its
// buttons, the menu button, the exits and the back key.
//
// How a scene plugs in:
//  - derive from TimedRound and pass its own TimedRoundTable (a static const
//    table of the values that differ between the scenes) to the constructor;
//  - in init, build its scene graph including `background`, `progressBar` and
//    `menuButton` (the frame reads them and never builds them), then call
//    CreateStory() where its build order asks for it, and the kit's
//    listenForTouches(this);
//  - override the hooks below for the steps only it has (its round start, what
//    its popup freezes, its win rule, its next scene, its play's touches);
//  - when its play ends the round before the deadline, call endRoundEarly().
// The members the scenes share are named here once and are public, so tests
// read them on the scene class (scene->storyLayer, scene->replayView(), …).
// All timers are the scene layer's own and are keyed by these members, so a
// second request for a pending one keeps its time, as the scenes rely on.

#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
class Touch;
}  // namespace engine

struct TimedRoundTable {
    // --- story card (seconds from the scene's start) ---
    float entryDelay;        // before the card slides in
    const char* entrySound;  // cut after 0.42 s
    const char* storyPicture;
    const char* captionSentence;  // English; translated when shown
    bool captionDesignScale;      // (ScreenScaleX, ScreenScaleY) instead of their mean
    float voiceDelay;             // Start_Vocal
    const char* voiceFile;
    bool stopEffectsOnStory;  // every effect playing is stopped as the card is built
    float slideOutDelay;      // the card's own slide-out; < 0: the scene sends it out itself
    float countdownDelay;     // replayView from CreateStory; < 0: the scene schedules it itself

    // --- the round (seconds from the start of replayView) ---
    int countdownZ;
    bool countdownFlatScale;  // full scale 0.7 x (ScreenScaleX, ScreenScaleY x BTN_ScaleY)
    bool voicesOnBackground;  // the countdown voices run on `background`, and the menu stops them
    float roundStartDelay;    // resetall; < 0: none
    bool barEmptiedAtCountdown;
    float barDelay;
    float barSeconds;
    float deadline;  // levelCompleted

    // --- the end ---
    int popupZ;
    bool levelButtonClosesGate;
    bool nextTestedLast;             // popup order: level, else replay; then next
    bool popupButtonsCancelTimers;   // every pending timer and every effect, before the rest
    bool backKeyRestartsInputTimer;  // the card's back-key close cancels a pending Touch_Enable
    float backKeyRearm;              // back key on the shown card: key and input back after
};

class TimedRound : public engine::Layer {
public:
    explicit TimedRound(const TimedRoundTable& table) : table_(table) {}

    // --- the round start ---
    void CreateStory();
    void Start_Vocal();
    void replayView();

    // --- the round end ---
    void levelCompleted();
    // The play ended the round: the deadline moves to `popupDelay` from now
    // and the bar keeps the fill it has.
    void endRoundEarly(float popupDelay);

    // --- exits, input gate, back key ---
    // Leave to the level map, and to the next phase (createNextScene).
    void levelReplace();
    void nextRedirct();
    void Touch_Enable();
    void Touch_Disable();
    void EnabledKeyBack();
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);

    // The frame's branches (story tag, shown card, popup, menu) around the
    // scene's playTouchBegan.
    virtual bool onTouchesBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchesEnded(engine::Touch* touch, engine::Event* event);

    // The card counts as shown exactly while its x is 0.
    bool storyShown() const;
    // While its X scale is above 0.
    bool popupOpen() const;

    // --- shared members ---
    engine::Layer* storyLayer = nullptr;
    engine::Sprite* storyPicture = nullptr;
    engine::Sprite* storyTag = nullptr;
    engine::Label* storyCaption = nullptr;
    engine::Sprite* countdownImages[4] = {};  // by the digit they show
    engine::ProgressTimer* progressBar = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* menuButton = nullptr;
    engine::Layer* resultPopupLayer = nullptr;
    engine::Sprite* resultBackdrop = nullptr;
    engine::Sprite* resultBoard = nullptr;
    engine::Label* resultTitle = nullptr;
    engine::Sprite* resultLevelButton = nullptr;
    engine::Sprite* resultReplayButton = nullptr;
    engine::Sprite* resultNextButton = nullptr;  // won rounds only
    bool resultShown = false;
    bool roundWon = false;
    // The current touch in the layer's space.
    engine::Vec2 touchPoint;

    const TimedRoundTable& table() const { return table_; }

protected:
    // --- hooks: the steps only one scene has ---
    // The card is built but never slides in, speaks or schedules its slide-out;
    // the countdown starts at the first timer tick.
    virtual bool storyHidden() const { return false; }
    // A tap on the shown card's tag, before the frame's own steps.
    virtual void storyTagTapped() {}
    // The round start, roundStartDelay into replayView.
    virtual void resetall() {}
    // The end of replayView.
    virtual void roundStarting() {}
    // Whether levelCompleted may end the round now (it does nothing when
    // not); a scene whose play can end a round before its countdown has
    // started says no while a popup is up.
    virtual bool mayEndRound() const { return true; }
    // levelCompleted's freeze, after the frame set resultShown and stopped the bar.
    virtual void freezeRound() {}
    virtual bool roundIsWon() const = 0;
    // A won round, before "Congratulations.mp3".
    virtual void roundWonExtras() {}
    // The popup's replay button, after the frame's steps.
    virtual void replayTapped() { replayView(); }
    // The next phase's scene, or null when it cannot be built.
    virtual engine::Scene* createNextScene() = 0;
    // A touch that passed the frame's tests while no popup is open; returns
    // whether the menu button is tested after it.
    virtual bool playTouchBegan(engine::Touch* touch) {
        (void)touch;
        return true;
    }

    // What the frame's log lines name the scene by.
    virtual const char* sceneName() const = 0;

    // Sends the card out to the left in 1.0 s: with "Panel Exit.mp3" played
    // plainly, or (cutSound) cut with the move.
    void slideCardOut(float period, bool cutSound);

private:
    void buildCaption();
    void buildPopup(bool won);
    void popupTouch();
    void tapResultButton(engine::Sprite* button);
    void closePopup();
    bool hits(const engine::Node* node) const;
    void menuTouch();
    void leaveTapped();
    void stayAfterFailedExit(const char* what);

    const TimedRoundTable& table_;
    engine::EventListenerKeyboard* keyListener_ = nullptr;
};
