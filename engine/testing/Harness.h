#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Events.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"

namespace engine {
class Application;
}

namespace engine::testing {

struct HarnessOptions {
    // Asset folders searched in order; empty means none.
    std::vector<std::string> assetDirs;
    // Writable folder; empty means a fresh temporary folder, removed at the end.
    std::string writableDir;
    uint64_t seed = 1;
    std::string languageCode = "en";
    bool logToStderr = false;
    // Whether events() and logs() keep every trace event and log line. The
    // program, which reads none of them back (headless it writes them to its
    // trace as they happen), keeps none, so its memory does not grow with the
    // length of a run or a window session.
    bool keepRecords = true;
};

// Drives the engine the way a player and the host would: boots an
// application, steps the clock at 1/60 s, touches, drags, keys, background
// and foreground, and records everything that can be noticed (trace events
// and log lines, unless told to keep none). Tests and the replay runner share
// it.
class Harness {
public:
    static constexpr double kStep = 1.0 / 60.0;
    // Finger n (1 first) is touch id kTouchId + n - 1.
    static constexpr int kTouchId = 0;

    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs the application's start-up, after clearing the writable folder of
    // what killed saves left there. The application must outlive the harness.
    void boot(Application& app);

    void frame();
    // Steps whole frames for `seconds` (rounded to the nearest frame).
    void step(double seconds);
    void touchDown(const Vec2& at, int finger = 1);
    void touchMove(const Vec2& at, int finger = 1);
    void touchUp(const Vec2& at, int finger = 1);
    // The system took the touch away (a call came in, a gesture won).
    void touchCancel(const Vec2& at, int finger = 1);
    // Down, one frame, up, one frame.
    void tap(const Vec2& at);
    // Down at the first point, moves along the path over `seconds`, up at the last.
    void drag(const std::vector<Vec2>& path, double seconds);
    // Press and release of a key in one frame (the back key by default).
    void key(EventKeyboard::KeyCode code = EventKeyboard::KeyCode::KEY_BACK);
    void background();
    void foreground();

    Scene* scene() const { return Director::getInstance()->getActiveScene(); }
    // The active scene's layer (its first child) as T, or null.
    template <class T>
    T* layer() const {
        Scene* s = scene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }

    double now() const { return engineTime(); }
    const std::string& writablePath() const { return writable_; }

    const std::vector<TraceEvent>& events() const { return events_; }
    std::vector<TraceEvent> eventsOf(const std::string& ev) const;
    // Files of effects played, in order.
    std::vector<std::string> effects() const;
    const std::vector<std::string>& logs() const { return logs_; }
    bool logged(const std::string& fragment) const;
    void clearRecords();
    // Log lines that tell of a missing or unreadable asset.
    std::vector<std::string> missingAssetLines() const;

private:
    void touch(EventDispatcher::TouchPhase phase, const Vec2& at, int finger);

    HarnessOptions options_;
    std::string writable_;
    bool ownsWritable_ = false;
    Application* app_ = nullptr;
    std::vector<TraceEvent> events_;
    std::vector<std::string> logs_;
    int eventSink_ = 0;
    int logSink_ = 0;
    Vec2 lastTouch_;
};

}  // namespace engine::testing
