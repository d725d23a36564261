#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "kit/TransitionRoundFade.h"
#include "phases/choose/Phase_8.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

testing::HarnessOptions finalOptions() {
    testing::HarnessOptions options;
    options.assetDirs = {ICETRUCK_ASSET_DIR};
    return options;
}

// The final scene with a whole outfit and ice cream, brought in as the
// sorting phase does, with its entry, burst and back-key arming over.
struct FinalSceneAt {
    FinalSceneAt() : harness(finalOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        SelectedTshirt = SelectedPent = SelectedAppron = SelectedCap = SelectedShoe = 4;
        selectedCone = selectedCream = Selectedcandy = 2;
        Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, Phase_8::createScene()));
        harness.step(3.5);
    }
    GameApplication app;
    testing::Harness harness;
};

void frames(benchmark::State& state, bool draw) {
    FinalSceneAt at;
    if (!at.harness.layer<Phase_8>()) {
        state.SkipWithError("the final scene is not running");
        return;
    }
    stepSceneFrames(state, at.harness, draw);
}

// One frame update of the final scene: the girl's idle picks and the four
// pictures riding on her hand.
void BM_FinalSceneFrameUpdate(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_FinalSceneFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_FinalSceneFrameDrawn(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_FinalSceneFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
