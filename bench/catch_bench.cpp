#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "kit/TransitionRoundFade.h"
#include "phases/timed/Phase4_fruitCollect.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

// The catch entered as the level map enters it, with `replays` whole rounds
// played and replayed before, and the current round's play under way.
struct CatchInPlay {
    explicit CatchInPlay(int replays) : harness(benchPackOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(0.25);
        setRandomSeed(7);
        Scene* scene = Phase4_fruitCollect::createScene();
        game = static_cast<Phase4_fruitCollect*>(scene->getChildren().front());
        Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, scene));
        harness.step(6.0 + 2.6);
        for (int n = 0; n < replays; ++n) {
            while (!game->resultShown) harness.frame();
            replay();
        }
    }
    // The popup's replay button, then on to the new round's play.
    void replay() {
        harness.step(0.3);
        const Rect box = game->resultReplayButton->getBoundingBox();
        harness.tap({box.getMidX(), box.getMidY()});
        harness.step(2.6);
    }
    GameApplication app;
    testing::Harness harness;
    Phase4_fruitCollect* game = nullptr;
};

// The girl dragged to and fro across the catch lane, one move a frame, while
// items fall and are caught; a round that ends is replayed outside the timing.
void frames(benchmark::State& state, int replays, bool draw) {
    CatchInPlay at(replays);
    if (!at.game || at.harness.layer<Phase4_fruitCollect>() != at.game) {
        state.SkipWithError("the catch is not running");
        return;
    }
    auto* director = Director::getInstance();
    const Vec2 grip = at.game->girlSkeleton->getPosition() + Vec2(0, 100);
    director->queueTouch(EventDispatcher::TouchPhase::BEGAN, 0, grip);
    float x = grip.x;
    float step = 4.f;
    const int spawnedBefore = at.game->spawnCount;
    stepSceneFrames(state, at.harness, draw, [&] {
        if (at.game->resultShown) {
            state.PauseTiming();
            at.replay();
            director->queueTouch(EventDispatcher::TouchPhase::BEGAN, 0, grip);
            state.ResumeTiming();
        }
        x += step;
        if (x > 550.f || x < 150.f) step = -step;
        director->queueTouch(EventDispatcher::TouchPhase::MOVED, 0, {x, grip.y});
    });
    if (at.game->spawnCount == spawnedBefore) state.SkipWithError("nothing was falling");
    state.counters["items"] = static_cast<double>(at.game->spawnCount);
    state.counters["judged"] = static_cast<double>(at.game->liveItems().size());
}

// One frame update of the catch in play: the drag, the falling items, the
// catch test, the girl's picks.
void BM_CatchFrameUpdate(benchmark::State& state) { frames(state, 0, false); }
BENCHMARK(BM_CatchFrameUpdate)->Iterations(1100)->Repetitions(5)->ReportAggregatesOnly(true);

// The same after ten rounds played and replayed: the items of those rounds
// are still in the scene, and the frame costs what it did.
void BM_CatchFrameUpdateAfterTenReplays(benchmark::State& state) { frames(state, 10, false); }
BENCHMARK(BM_CatchFrameUpdateAfterTenReplays)->Iterations(1100)->Repetitions(5)->ReportAggregatesOnly(true);

// The frame in play, drawn by the software renderer at 768 x 1024.
void BM_CatchFrameDrawn(benchmark::State& state) { frames(state, 0, true); }
BENCHMARK(BM_CatchFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
