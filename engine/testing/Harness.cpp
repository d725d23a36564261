/*
 * Runs a game under test without real time or real input. The constructor puts the engine's
 * process-wide services into a known state and starts recording, boot() launches the application,
 * and the destructor resets the services again. Time advances only through frame(), and touch and
 * key helpers queue their input and then run a frame, so a test's calls alone decide what happens
 * when. The queries at the end search the events and log lines recorded so far, which stay empty
 * unless keepRecords is set.
 */
#include "engine/testing/Harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/HostRegistry.h"
#include "engine/platform/Random.h"
#include "engine/platform/UserDefault.h"

namespace engine::testing {

namespace {
std::string makeTempDir() {
    // mkdtemp replaces the six X's in place, so it needs a writable buffer; on failure the result
    // is an empty string.
    std::string pattern = (std::filesystem::temp_directory_path() / "icetruck-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}
}  // namespace

Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    setLogToStderr(options_.logToStderr);
    Director::getInstance()->reset();
    writable_ = options_.writableDir;
    // Only a directory made here is deleted at the end. One given by the caller survives, so a
    // second harness can start from the files the first one left.
    if (writable_.empty()) {
        writable_ = makeTempDir();
        ownsWritable_ = true;
    }
    std::filesystem::create_directories(writable_);
    FileUtils::getInstance().setSearchPaths(options_.assetDirs);
    FileUtils::getInstance().setWritablePath(writable_);
    FileUtils::getInstance().purgeCachedEntries();
    UserDefault::reload();
    SimpleAudioEngine::end();
    HostRegistry::getInstance().clear();
    Device::setLanguageCode(options_.languageCode);
    setRandomSeed(options_.seed);
    // The sinks come last, so nothing emitted during the set-up above is recorded. They capture
    // `this`, which is why the destructor has to remove them.
    if (options_.keepRecords) {
        eventSink_ = addEventSink([this](const TraceEvent& e) { events_.push_back(e); });
        logSink_ = addLogSink([this](const std::string& line, LogLevel) { logs_.push_back(line); });
    }
}

Harness::~Harness() {
    Director::getInstance()->reset();
    SimpleAudioEngine::end();
    UserDefault::reload();
    HostRegistry::getInstance().clear();
    Device::useSystemLanguage();
    if (eventSink_) removeEventSink(eventSink_);
    if (logSink_) removeLogSink(logSink_);
    setLogToStderr(true);
    if (ownsWritable_ && !writable_.empty()) {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }
}

void Harness::boot(Application& app) {
    // Borrowed, not owned: background() and foreground() call it later and do nothing before boot.
    app_ = &app;
    // Before the game reads or writes anything there: no save runs yet, so
    // every temporary file found is one a killed run left behind.
    FileUtils::getInstance().removeInterruptedWrites();
    app.initGLContextAttrs();
    app.applicationDidFinishLaunching();
}

void Harness::frame() { Director::getInstance()->mainLoop(static_cast<float>(kStep)); }

void Harness::step(double seconds) {
    // Rounds to the nearest whole frame, so less than half a kStep runs none.
    const long n = std::lround(seconds / kStep);
    for (long i = 0; i < n; ++i) frame();
}

void Harness::touchDown(const Vec2& at, int finger) { touch(EventDispatcher::TouchPhase::BEGAN, at, finger); }
void Harness::touchMove(const Vec2& at, int finger) { touch(EventDispatcher::TouchPhase::MOVED, at, finger); }
void Harness::touchUp(const Vec2& at, int finger) { touch(EventDispatcher::TouchPhase::ENDED, at, finger); }
void Harness::touchCancel(const Vec2& at, int finger) {
    touch(EventDispatcher::TouchPhase::CANCELLED, at, finger);
}

// Fingers count from 1: finger 1 has the id kTouchId, finger 2 the next. Every phase costs one
// frame, so a tap takes two.
void Harness::touch(EventDispatcher::TouchPhase phase, const Vec2& at, int finger) {
    lastTouch_ = at;
    Director::getInstance()->queueTouch(phase, kTouchId + finger - 1, at);
    frame();
}

void Harness::tap(const Vec2& at) {
    touchDown(at);
    touchUp(at);
}

void Harness::drag(const std::vector<Vec2>& path, double seconds) {
    if (path.empty()) return;
    touchDown(path.front());
    // At least one move is sent, even for zero seconds. Press and release add a frame each.
    const long frames = std::max(1L, std::lround(seconds / kStep));
    // Walk the polyline at an even pace, one move per frame.
    std::vector<double> lengths{0.0};
    // Running distance at each point: (0,0), (30,0), (30,10) gives 0, 30, 40. Over four frames d
    // is 10, 20, 30, 40, so three moves follow the first segment and the last one ends the second.
    for (size_t i = 1; i < path.size(); ++i)
        lengths.push_back(lengths.back() + path[i].distance(path[i - 1]));
    const double total = lengths.back();
    for (long f = 1; f <= frames; ++f) {
        double d = total * static_cast<double>(f) / static_cast<double>(frames);
        size_t seg = 1;
        while (seg + 1 < path.size() && lengths[seg] < d) ++seg;
        Vec2 p = path.back();
        if (path.size() > 1) {
            double segLen = lengths[seg] - lengths[seg - 1];
            // Repeated points make a segment of zero length; u = 1 then avoids dividing by zero.
            double u = segLen > 0 ? (d - lengths[seg - 1]) / segLen : 1.0;
            p = path[seg - 1] + (path[seg] - path[seg - 1]) * static_cast<float>(u);
        }
        touchMove(p);
    }
    touchUp(path.back());
}

void Harness::key(EventKeyboard::KeyCode code) {
    // Press and release are queued together and handed over in the same frame.
    Director::getInstance()->queueKey(code, true);
    Director::getInstance()->queueKey(code, false);
    frame();
}

void Harness::background() {
    if (app_) app_->applicationDidEnterBackground();
}

void Harness::foreground() {
    if (app_) app_->applicationWillEnterForeground();
}

std::vector<TraceEvent> Harness::eventsOf(const std::string& ev) const {
    std::vector<TraceEvent> out;
    for (const auto& e : events_)
        if (e.ev == ev) out.push_back(e);
    return out;
}

std::vector<std::string> Harness::effects() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.ev == "effect") out.push_back(e.get("file").asString());
    return out;
}

bool Harness::logged(const std::string& fragment) const {
    for (const auto& l : logs_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void Harness::clearRecords() {
    events_.clear();
    logs_.clear();
}

std::vector<std::string> Harness::missingAssetLines() const {
    // The words the engine's loaders use when a file is missing or unreadable.
    static const char* const kMarkers[] = {"cannot read", "cannot load",   "could not be read",
                                           "not found",   "Error reading", "no installed font matches"};
    std::vector<std::string> out;
    for (const auto& l : logs_)
        for (const char* m : kMarkers)
            if (l.find(m) != std::string::npos) {
                out.push_back(l);
                // Lists a line once even if it contains several markers.
                break;
            }
    return out;
}

}  // namespace engine::testing
