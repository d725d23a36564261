#pragma once

// What the main-menu and level-map tests share: the real application booted
// on the generated asset pack, a host that offers every method, and clocks
// measured from the start of the scene under test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/HostRegistry.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "host/HostSettings.h"
#include "kit/SceneKit.h"
#include "menus/Levelscreen.h"
#include "menus/Mainscreen.h"
#include "road/Road.h"
#include "start/GameApplication.h"

namespace menus_test {

inline engine::testing::HarnessOptions packOptions(const std::string& language = "en") {
    engine::testing::HarnessOptions options;
    options.assetDirs = {ICETRUCK_ASSET_DIR};
    options.languageCode = language;
    return options;
}

// Where a node's box is centred, in window points.
inline engine::Vec2 centreOnScreen(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

// The phase table is shared by the whole run; a test that rewrites a row
// puts it back.
class PhaseRow {
public:
    PhaseRow(int house, PhaseFactory factory) : house_(house), previous_(registerPhase(house, factory)) {}
    ~PhaseRow() { registerPhase(house_, previous_); }

private:
    int house_;
    PhaseFactory previous_;
};

inline bool gateOpen() { return engine::Director::getInstance()->getEventDispatcher()->isEnabled(); }

class MenusTest : public ::testing::Test {
protected:
    explicit MenusTest(const std::string& language = "en") : harness(packOptions(language)) {}

    void SetUp() override {
        ResetGlobals();
        installHost();
        harness.boot(app);
    }

    void TearDown() override { EXPECT_TRUE(harness.missingAssetLines().empty()); }

    // Every method of the three host classes, answering nothing of interest.
    static void installHost() {
        const HostSettings& s = hostSettings();
        const std::string activity = std::string("()L") + s.hostActivityClass + ";";
        const char* text = "(Ljava/lang/String;)V";
        auto& host = engine::HostRegistry::getInstance();
        for (const char* m : {"getInstance", "showMore", "hideMore", "mainScreenTrue", "mainScreenFalse"})
            host.install(s.hostActivityClass, m, activity,
                         [](const auto&) { return std::string("activity"); });
        host.install(s.hostActivityClass, "call_multilang", text, [](const auto&) { return std::string(); });
        for (const char* m : {"SaveImageAndroidJNI", "SaveImageToGallery"})
            host.install(s.jniBridgeClass, m, text, [](const auto&) { return std::string(); });
        for (const char* m : {"setTrackerWithTrackingId", "sendScreen"})
            host.install(s.analyticsClass, m, text, [](const auto&) { return std::string(); });
    }

    // The time the latest scene whose layer is `name` started (its timers
    // count from then); -1 when none did.
    double startOf(const std::string& name) const {
        double t = -1.0;
        for (const auto& e : harness.eventsOf("scene"))
            if (e.get("name").asString() == name) t = e.t;
        return t;
    }

    // Steps until `seconds` after `origin` (that frame included).
    void stepUntil(double origin, double seconds) {
        while (harness.now() < origin + seconds - 1e-9) harness.frame();
    }

    // Host methods called so far (or since `from`), in order.
    std::vector<std::string> hostMethods(double from = -1.0) const {
        std::vector<std::string> out;
        for (const auto& e : harness.eventsOf("host"))
            if (e.t >= from) out.push_back(e.get("method").asString());
        return out;
    }
    int hostCalls(const std::string& method, double from = -1.0) const {
        int n = 0;
        for (const auto& m : hostMethods(from)) n += m == method;
        return n;
    }
    int effectsPlayed(const std::string& file, double from = -1.0) const {
        int n = 0;
        for (const auto& e : harness.eventsOf("effect")) n += e.t >= from && e.get("file").asString() == file;
        return n;
    }

    // A tap; returns the time of the frame that delivered the touch-down.
    double tapAt(const engine::Vec2& p) {
        harness.touchDown(p);
        const double t = harness.now();
        harness.touchUp(p);
        return t;
    }

    // From launch to the menu with its entry lock over; returns its start.
    double toMenu() {
        harness.step(0.25);
        const double start = startOf("Mainscreen");
        stepUntil(start, 3.05);
        return start;
    }

    // Taps play on a menu that takes input; returns the start of the map,
    // whose round fade has just begun.
    double leaveMenuForMap() {
        const double tap = tapAt(centreOnScreen(harness.layer<Mainscreen>()->playButton));
        while (startOf("Levelscreen") < tap) harness.frame();
        return startOf("Levelscreen");
    }

    // The same, and waits for the round fade to end.
    double playToMap() {
        const double start = leaveMenuForMap();
        stepUntil(start, 1.05);
        return start;
    }

    GameApplication app;  // outlives the harness
    engine::testing::Harness harness;
};

}  // namespace menus_test
