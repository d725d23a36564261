#pragma once

#include <vector>

#include "phases/timed/TimedRound.h"

namespace engine::spine {
class SkeletonAnimation;
}

class ParticleSetup;

// Phase 4, the catch: the girl is dragged left and right at the bottom while
// ingredients and chilies fall; fifteen ingredients win the round, three
// chilies lose it. The story card, countdown, bar, deadline, popup, menu and
// back key are the timed-round frame's.
class Phase4_fruitCollect : public TimedRound {
public:
    static constexpr int kWinningScore = 15;
    static constexpr int kLives = 3;
    static constexpr int kChili = 1;
    static constexpr int kKinds = 11;
    static constexpr int kCaughtZ = 5;

    static const TimedRoundTable kRound;

    static engine::Scene* createScene();
    static Phase4_fruitCollect* create();

    Phase4_fruitCollect() : TimedRound(kRound) {}
    ~Phase4_fruitCollect() override;
    void update(float dt) override;
    bool init() override;

    bool playTouchBegan(engine::Touch* touch) override;
    void onTouchesMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchesEnded(engine::Touch* touch, engine::Event* event) override;

    void resetall() override;
    void fruitGenrate();
    void idealAnimation();
    void runAnimation();
    void appre();
    void funsoundON();

    // Falling items made since the scene was built; the tag of the newest.
    int spawnCount = 0;
    int score = 0;
    int lives = 0;
    bool dragging = false;
    engine::spine::SkeletonAnimation* girlSkeleton = nullptr;
    bool voiceBusy = false;
    engine::Sprite* girlShadow = nullptr;
    bool laughNext = false;
    engine::Label* targetLabel = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Sprite* progressBack = nullptr;
    engine::Sprite* heartBack[kLives + 1] = {};  // 1..3
    engine::Sprite* lifeHeart[kLives + 1] = {};  // 1..3
    engine::Sprite* ropeSprite = nullptr;
    engine::Sprite* scoreBack = nullptr;
    engine::Sprite* newestItem = nullptr;
    engine::Sprite* catchZone = nullptr;
    engine::Vec2 lastDragPoint;

    // Items that can still be caught, in tag order: not caught yet and not
    // yet below the catch zone (items only fall and the zone's y is fixed).
    const std::vector<engine::Sprite*>& liveItems() const { return liveItems_; }

protected:
    void roundStarting() override;
    void freezeRound() override;
    bool roundIsWon() const override { return score >= kWinningScore; }
    engine::Scene* createNextScene() override;
    const char* sceneName() const override { return "Phase4_fruitCollect"; }

private:
    void buildNodes();
    void catchIngredient();
    void catchChili();
    void endPlay();
    // Sets pick 1..3 of `picks` (the laughing 3 after a good catch, else 1 or
    // 2 at random) and queues "Idle" after it.
    void playPick(const char* const picks[], bool idleLoops);
    void setFacing(bool right);

    std::vector<engine::Sprite*> liveItems_;
};

// This scene's particle layer; points into the running catch scene.
extern ParticleSetup* par_fruitCollect;
