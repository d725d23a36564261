// The frames of the dress-up that write a photo, as the player meets them:
// the camera's shot (drawn, written and read back into the popup) and the
// save button's (drawn enlarged, written and handed to the gallery). Each is
// one whole frame through the harness, the window's drawing of it included,
// timed alone among the frames around it; the figure that matters is its
// 99th percentile, the frame a player would see stutter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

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

Vec2 centreOnScreen(const Node* node) {
    const Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

// The dress-up of house 1 with the story card gone, and a window's canvas.
struct PhotoRound {
    GameApplication app;
    testing::Harness harness{benchPackOptions()};
    Phase1_dressup* scene = nullptr;
    Canvas window{768, 1024};

    PhotoRound() {
        ResetGlobals();
        harness.boot(app);
        harness.step(3.5);
        harness.tap(harness.layer<Mainscreen>()->playButton->getPosition());
        harness.step(5.0);
        auto* map = harness.layer<Levelscreen>();
        harness.tap(map->mapLayer->convertToWorldSpace(map->houses[1]->getPosition()));
        harness.step(8.0);
        scene = harness.layer<Phase1_dressup>();
    }

    size_t filesSoFar() const { return harness.eventsOf("file").size(); }

    // One frame and the window's drawing of it, in seconds of wall time.
    double timedFrame() {
        Renderer* renderer = Director::getInstance()->getRenderer();
        const auto start = std::chrono::steady_clock::now();
        harness.frame();
        window.clear(Color4F(0.f, 0.f, 0.f, 1.f));
        renderer->pushTarget(&window);
        Director::getInstance()->getRunningScene()->visit(renderer, DrawState{});
        renderer->popTarget(&window);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Frames, each timed, until one writes a file (at most `limit`): that
    // frame's time, or a negative number when none wrote.
    double frameThatWrites(int limit) {
        const size_t before = filesSoFar();
        for (int i = 0; i < limit; ++i) {
            const double t = timedFrame();
            if (filesSoFar() > before) return t;
        }
        return -1.0;
    }

    // Waits as the player would, the window drawing the last frame, so that
    // the pictures the camera's purge dropped are decoded again as a window
    // would have decoded them: not in the measured frame.
    void wait(double seconds) {
        harness.step(seconds);
        timedFrame();
    }

    // Camera, popup open, save, popup closed and input back: the two
    // frames' times.
    bool cycle(double& shotFrame, double& saveFrame) {
        harness.tap(centreOnScreen(scene->cameraButton));
        shotFrame = frameThatWrites(30);
        wait(2.0);
        Director::getInstance()->queueTouch(EventDispatcher::TouchPhase::BEGAN, testing::Harness::kTouchId,
                                            centreOnScreen(scene->saveButton));
        saveFrame = frameThatWrites(1);
        harness.touchUp(centreOnScreen(scene->saveButton));
        wait(1.0);
        return shotFrame >= 0 && saveFrame >= 0;
    }
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void photoFrame(benchmark::State& state, bool save) {
    PhotoRound round;
    if (!round.scene) {
        state.SkipWithError("the dress-up is not running");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        double shot = 0, saved = 0;
        if (!round.cycle(shot, saved)) {
            state.SkipWithError("the photo was not written");
            return;
        }
        times.push_back(save ? saved : shot);
        state.SetIterationTime(times.back());
    }
    state.counters["p50_ms"] = percentile(times, 0.50) * 1e3;
    state.counters["p99_ms"] = percentile(times, 0.99) * 1e3;
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end()) * 1e3;
}

// The frame whose touch on the popup's save button writes "Image_Save.png"
// and hands it to the gallery.
void BM_DressupPhotoSaveFrame(benchmark::State& state) { photoFrame(state, true); }
BENCHMARK(BM_DressupPhotoSaveFrame)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The frame in which the camera's shot is drawn, written and read back.
void BM_DressupCameraShotFrame(benchmark::State& state) { photoFrame(state, false); }
BENCHMARK(BM_DressupCameraShotFrame)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
