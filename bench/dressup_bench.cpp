#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "menus/Levelscreen.h"
#include "menus/Mainscreen.h"
#include "phases/choose/Phase1_dressup.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

// The game played from launch into house 1, past the story card, with the
// T-shirt sub-panel open and a picked thumbnail wiggling: the busiest the
// dress-up is while a child browses.
struct DressupAt {
    DressupAt() : harness(benchPackOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        harness.tap(harness.layer<Mainscreen>()->playButton->getPosition());
        harness.step(1.0 + 4.0);
        auto* map = harness.layer<Levelscreen>();
        harness.tap(map->mapLayer->convertToWorldSpace(map->houses[1]->getPosition()));
        harness.step(1.5 + 6.5);
        scene = harness.layer<Phase1_dressup>();
        if (!scene) return;
        harness.tap(scene->categoryButton[1]->getPosition());
        harness.step(0.6);
        harness.tap(scene->thumbnail[1][2]->getPosition());
        harness.step(0.6);
    }
    GameApplication app;
    testing::Harness harness;
    Phase1_dressup* scene = nullptr;
};

void frames(benchmark::State& state, bool draw) {
    DressupAt at;
    if (!at.scene || !at.scene->subPanelOpen) {
        state.SkipWithError("the dress-up scene with its sub-panel open is not running");
        return;
    }
    stepSceneFrames(state, at.harness, draw);
}

// One frame update of the dress-up: the girl's skeleton, the wiggles, the
// Next pulse and the idle timer.
void BM_DressupFrameUpdate(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_DressupFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_DressupFrameDrawn(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_DressupFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
