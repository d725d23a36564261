#include <benchmark/benchmark.h>

#include "SceneFrames.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "phases/timed/phase_joystick.h"
#include "start/GameApplication.h"

using namespace engine;

namespace {

// A replayed maze (no story card) whose round has started.
struct MazeInPlay {
    MazeInPlay() : harness(benchPackOptions()) {
        ResetGlobals();
        harness.boot(app);
        harness.step(0.25);
        viewreplace = true;
        Director::getInstance()->replaceScene(phase_joystick::createScene());
        harness.step(2.7);
    }
    phase_joystick* maze() const { return harness.layer<phase_joystick>(); }
    Vec2 centre(const Sprite* s) const {
        const Rect box = s->getBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }
    GameApplication app;
    testing::Harness harness;
};

// Up and down the first corridor, the arrow changed every half second, so
// the car is always pushed and often against a wall.
void frames(benchmark::State& state, bool draw) {
    MazeInPlay at;
    phase_joystick* maze = at.maze();
    if (!maze) {
        state.SkipWithError("the maze is not running");
        return;
    }
    // A round that never ends, however many frames the measure takes.
    maze->unschedule(&TimedRound::levelCompleted);
    const Vec2 up = at.centre(maze->upArrow), down = at.centre(maze->downArrow);
    bool goingUp = true;
    at.harness.touchDown(up);
    long frame = 0;
    stepSceneFrames(state, at.harness, draw, [&] {
        if (++frame % 30 != 0) return;
        // Both in the one frame, as a finger rolled from one arrow to the other.
        auto* director = Director::getInstance();
        director->queueTouch(EventDispatcher::TouchPhase::ENDED, 0, goingUp ? up : down);
        goingUp = !goingUp;
        director->queueTouch(EventDispatcher::TouchPhase::BEGAN, 0, goingUp ? up : down);
    });
    if (!maze->moving) state.SkipWithError("the car was not being driven");
}

// One frame update of the maze while the car is driven: the world step with
// its ten and ten iterations, the pictures following their bodies, the drive.
void BM_MazeFrameUpdate(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_MazeFrameUpdate);

// The same frame, drawn by the software renderer at 768 x 1024.
void BM_MazeFrameDrawn(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_MazeFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
