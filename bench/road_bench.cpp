// The frames that change scene on the real road: the play-through replay from
// launch, every frame drawn as the window draws it, and for each scene change
// the frame that starts it (the tap's frame, which builds the incoming scene)
// and the worst frame of its round fade (where the incoming scene is first
// drawn). Each figure is given as wall time and as the main thread's own CPU
// time, so that time the workers take from a shared core shows as the
// difference.
//
// Frames are paced at 60 a second, as the window paces them, from launch to
// the menu and through every fade: that idle time is when the workers decode
// the incoming pictures. The rest of the road runs unpaced, to keep a run
// short. Each iteration is a fresh launch; run it pinned (taskset) for the
// one-core and four-core figures.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "SceneFrames.h"
#include "engine/assets/TextureCache.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/scene/TransitionScene.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Replay.h"
#include "frame/Globals.h"
#include "kit/SkeletonDataCache.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

double clockMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct FrameTime {
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

// One scene change: its frame, and the worst frame of the fade that follows.
struct Change {
    std::string scene;
    FrameTime start;
    FrameTime worstFade;
};

std::vector<testing::ReplayCommand> roadCommands() {
    std::vector<testing::ReplayCommand> commands;
    std::string error;
    if (!testing::readReplayFile(ICETRUCK_ROAD_REPLAY, commands, error)) commands.clear();
    return commands;
}

// Times every frame through the director's draw hook, which runs inside the
// frame after the scene replacement: a frame counts from the end of the one
// before (its pacing sleep excluded) to the end of its own drawing.
class RoadClock {
public:
    explicit RoadClock(testing::Harness& harness) : harness_(harness), canvas_(768, 1024) {}

    void install() {
        seenEvents_ = harness_.events().size();
        Director* director = Director::getInstance();
        director->setDrawHook([this](Scene* scene) { onFrame(scene); });
        director->requestDraw();
        markFrameStart();
    }

    const std::vector<Change>& changes() const { return changes_; }

private:
    void markFrameStart() {
        wall0_ = clockMs(CLOCK_MONOTONIC);
        cpu0_ = clockMs(CLOCK_THREAD_CPUTIME_ID);
    }

    void onFrame(Scene* running) {
        renderSceneInto(running, canvas_);
        const FrameTime t{clockMs(CLOCK_MONOTONIC) - wall0_, clockMs(CLOCK_THREAD_CPUTIME_ID) - cpu0_};
        const auto& events = harness_.events();
        std::string entered;
        for (; seenEvents_ < events.size(); ++seenEvents_)
            if (events[seenEvents_].ev == "scene") entered = events[seenEvents_].get("name").asString();
        const bool fading = dynamic_cast<TransitionScene*>(running) != nullptr;
        if (!entered.empty()) {
            changes_.push_back({entered, t, {}});
            if (entered == "Mainscreen") reachedMenu_ = true;
        } else if (fading && !changes_.empty()) {
            FrameTime& worst = changes_.back().worstFade;
            worst.wallMs = std::max(worst.wallMs, t.wallMs);
            worst.cpuMs = std::max(worst.cpuMs, t.cpuMs);
        }
        Director::getInstance()->requestDraw();
        if (fading || !reachedMenu_) pace();
        markFrameStart();
    }

    // Sleeps out the rest of the frame's 1/60 s, as the window does.
    void pace() {
        const double due = wall0_ + 1000.0 / 60.0;
        const double left = due - clockMs(CLOCK_MONOTONIC);
        if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(left * 1000)));
    }

    testing::Harness& harness_;
    Canvas canvas_;
    size_t seenEvents_ = 0;
    bool reachedMenu_ = false;
    std::vector<Change> changes_;
    double wall0_ = 0.0;
    double cpu0_ = 0.0;
};

std::vector<Change> playRoad(const std::vector<testing::ReplayCommand>& commands) {
    // A fresh launch: nothing decoded or parsed yet.
    TextureCache::getInstance()->removeAllTextures();
    SkeletonDataCache::clearForNewRun();
    testing::Harness harness(benchPackOptions());
    ResetGlobals();
    GameApplication app;
    harness.boot(app);
    RoadClock clock(harness);
    clock.install();
    testing::runReplay(harness, commands, nullptr);
    Director::getInstance()->setDrawHook(nullptr);
    return clock.changes();
}

void BM_RoadSceneChangeFrames(benchmark::State& state) {
    const auto commands = roadCommands();
    if (commands.empty()) {
        state.SkipWithError("cannot read " ICETRUCK_ROAD_REPLAY);
        return;
    }
    std::vector<Change> changes;
    for (auto _ : state) changes = playRoad(commands);
    double worstStart = 0.0, worstFade = 0.0;
    char key[96];
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        std::snprintf(key, sizeof key, "%02zu %s wall_ms", i + 1, c.scene.c_str());
        state.counters[key] = c.start.wallMs;
        std::snprintf(key, sizeof key, "%02zu %s cpu_ms", i + 1, c.scene.c_str());
        state.counters[key] = c.start.cpuMs;
        std::snprintf(key, sizeof key, "%02zu %s fade_worst_wall_ms", i + 1, c.scene.c_str());
        state.counters[key] = c.worstFade.wallMs;
        worstStart = std::max(worstStart, c.start.wallMs);
        worstFade = std::max(worstFade, c.worstFade.wallMs);
    }
    state.counters["worst change wall_ms"] = worstStart;
    state.counters["worst fade wall_ms"] = worstFade;
}
BENCHMARK(BM_RoadSceneChangeFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
