#pragma once

#include "phases/timed/TimedRound.h"

class ParticleSetup;

// House 7: the ice-cream sorting round. Four stands wait in the corners (the
// two top ones hidden until the score reveals them) and a column of three ice
// creams in the middle; the player swipes the bottom one towards the side of
// its stand. Thirty correct swipes by the deadline win.
//
// The kind of a waiting ice cream is carried only by its picture and its local
// z order, which equals its stand's (group g: 6 - g); the verdict finds the
// target stand by that z order. The column is found by tag: 1 bottom, 2
// middle, 3 top.
class Phase7_icecreamArrange : public TimedRound {
public:
    static const TimedRoundTable kRound;

    static constexpr int kStands = 4;
    static constexpr int kKinds = 12;
    static constexpr int kPlaces = 3;
    static constexpr int kWinScore = 30;

    static engine::Scene* createScene();
    static Phase7_icecreamArrange* create();

    Phase7_icecreamArrange() : TimedRound(kRound) {}
    ~Phase7_icecreamArrange() override;
    void update(float dt) override;
    bool init() override;

    void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

    // The win voice, 2.0 s after a won popup opens.
    void Entry_Sound();

    void bgGenerate();
    void randomGenrate();
    void candyGenrate();
    void appre();
    void funSOundON();

    // The local z order that stand g, and every ice cream of its group, takes.
    static int groupZ(int group) { return 6 - group; }
    static int groupOfKind(int kind) { return (kind + 2) / 3; }

    bool voiceBusy = false;
    int score = 0;
    int standCornerOf[kStands + 1] = {};  // 1..4: the corner (1..4) of stand i
    // 1..6: kinds of the hidden stands; 7..12: six distinct drawn kinds, 7 shown next.
    int kindTable[2 * 6 + 1] = {};
    // Loop state of the corner draw and the kind draw.
    int cornersPlaced = 0;
    int drawnCorner = 0;
    int cornerTaken = 0;
    int kindsDrawn = 0;
    int drawnKind = 0;
    int kindPresent = 0;
    int excludedCount = 0;
    bool dragging = false;
    bool replayRound = false;
    bool lastSwipeCorrect = false;
    engine::Sprite* standSprites[kStands + 1] = {};
    engine::Sprite* queueSprites[kPlaces + 1] = {};
    engine::Sprite* progressBack = nullptr;
    engine::Sprite* wrongSign = nullptr;
    engine::Vec2 dragStart;
    engine::Vec2 lastMovePoint;  // only x is written
    engine::Vec2 queuePlace[kPlaces + 1];
    engine::Vec2 standCorner[kStands + 1];
    engine::Label* targetLabel = nullptr;
    engine::Label* scoreLabel = nullptr;

protected:
    void storyTagTapped() override;
    void roundStarting() override;
    bool roundIsWon() const override { return score >= kWinScore; }
    void roundWonExtras() override;
    void replayTapped() override;
    engine::Scene* createNextScene() override;
    bool playTouchBegan(engine::Touch* touch) override;
    const char* sceneName() const override { return "Phase7_icecreamArrange"; }

private:
    void buildRoundNodes();
    void drawCorners();
    void buildStands();
    void buildColumn();
    void removeBoard();
    // The swipe test of a touch that reached the play: true when it ends the
    // touch's handling (a swipe started, or a column piece took the touch).
    bool startSwipe();
    bool swipeLocked() const;
    void judgeCorrect();
    void judgeWrong();
    void retagColumn();
    void revealStands();
    // The stand (1..4) whose z order matches the bottom ice cream's; 0 if none.
    int targetStand() const;
};

// The sorting scene's particle layer; points into the running scene.
extern ParticleSetup* par_phase7;
