#include <benchmark/benchmark.h>

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/GameApplication.h"
#include "frame/Globals.h"
#include "menus/Levelscreen.h"
#include "menus/Mainscreen.h"

using namespace engine;

namespace {

testing::HarnessOptions packOptions() {
    testing::HarnessOptions options;
    options.assetDirs = {ICETRUCK_ASSET_DIR};
    return options;
}

// The game launched and played to the menu, with its intro over; or on to
// the level map, once its first-visit pan has ended.
struct MenusAt {
    explicit MenusAt(bool map) : harness(packOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        if (!map) return;
        auto* menu = harness.layer<Mainscreen>();
        harness.tap(menu->playButton->getPosition());
        harness.step(1.0 + 4.0);
    }
    GameApplication app;
    testing::Harness harness;
};

void frames(benchmark::State& state, bool map, bool draw) {
    MenusAt at(map);
    const bool onIt =
        map ? at.harness.layer<Levelscreen>() != nullptr : at.harness.layer<Mainscreen>() != nullptr;
    if (!onIt) {
        state.SkipWithError("the scene under test is not running");
        return;
    }
    // Drawn as a window would show it: one canvas, cleared and drawn into
    // each frame.
    Canvas canvas(768, 1024);
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (auto _ : state) {
        at.harness.frame();
        if (!draw) continue;
        canvas.clear(Color4F(0.f, 0.f, 0.f, 1.f));
        renderer->pushTarget(&canvas);
        Director::getInstance()->getRunningScene()->visit(renderer, DrawState{});
        renderer->popTarget(&canvas);
    }
    benchmark::DoNotOptimize(canvas.pixel(384, 512));
}

// One frame update of the idling main menu: its pulses, wobbles, skeletons
// and idle picks.
void BM_MainscreenFrameUpdate(benchmark::State& state) { frames(state, false, false); }
BENCHMARK(BM_MainscreenFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_MainscreenFrameDrawn(benchmark::State& state) { frames(state, false, true); }
BENCHMARK(BM_MainscreenFrameDrawn)->Unit(benchmark::kMillisecond);

// One frame update of the level map: rocking candies, drifting clouds,
// attention pulses.
void BM_LevelscreenFrameUpdate(benchmark::State& state) { frames(state, true, false); }
BENCHMARK(BM_LevelscreenFrameUpdate);

void BM_LevelscreenFrameDrawn(benchmark::State& state) { frames(state, true, true); }
BENCHMARK(BM_LevelscreenFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
