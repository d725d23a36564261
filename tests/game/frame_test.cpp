/*
 * Boots the game inside a test harness and checks what start-up and later lifecycle events leave
 * behind: the order of host calls, the window and director settings, the chosen language and the
 * volumes. The in-process tests build a Booted, store preferences if the case needs them, call
 * boot() and then step the harness's clock. Results are read back from the harness's event list,
 * from engine singletons and from game globals. Those globals and singletons outlive a test, so
 * each Booted resets the globals before its boot. The last test runs the built application as a
 * separate process and reads the trace file it writes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/HostRegistry.h"
#include "engine/platform/UserDefault.h"
#include "engine/sched/Director.h"
#include "engine/sched/GLView.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "host/HostSettings.h"
#include "start/GameApplication.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Each handler is registered under a class, a method name and a JNI signature together, so a
// change to any of the three in the game's calls must be made here as well.
void installQuietHost() {
    const HostSettings& s = hostSettings();
    // The JNI form for "no arguments, returns an object of this class": a class a/b/C gives
    // ()La/b/C;. The string below stands for one String argument and no result, which is why those
    // handlers return empty text.
    const std::string activity = std::string("()L") + s.hostActivityClass + ";";
    const char* text = "(Ljava/lang/String;)V";
    auto& host = HostRegistry::getInstance();
    for (const char* m : {"getInstance", "showMore", "hideMore", "mainScreenTrue", "mainScreenFalse"})
        host.install(s.hostActivityClass, m, activity, [](const auto&) { return std::string("activity"); });
    host.install(s.hostActivityClass, "call_multilang", text, [](const auto&) { return std::string(); });
    for (const char* m : {"SaveImageAndroidJNI", "SaveImageToGallery"})
        host.install(s.jniBridgeClass, m, text, [](const auto&) { return std::string(); });
    for (const char* m : {"setTrackerWithTrackingId", "sendScreen"})
        host.install(s.analyticsClass, m, text, [](const auto&) { return std::string(); });
}

// Folders in `before` are listed ahead of the shipped assets, so a file there is found in place of
// a shipped one with the same name. The lookup test swaps in its own MultiLanguage.plist this way.
HarnessOptions packOptions(const std::string& language = "en", std::vector<std::string> before = {}) {
    HarnessOptions o;
    o.assetDirs = std::move(before);
    o.assetDirs.push_back(ICETRUCK_ASSET_DIR);
    o.languageCode = language;
    return o;
}

// Building one does not start the game: a test can still write preferences between the constructor
// and boot(). Members are destroyed in reverse order, so the harness goes first and the
// application it was given outlives it.
struct Booted {
    explicit Booted(HarnessOptions o = packOptions()) : harness(std::move(o)) {
        // The harness already exists when this body runs, as members are built before it.
        ResetGlobals();
        installQuietHost();
    }
    void boot() { harness.boot(app); }
    GameApplication app;
    Harness harness;
};

// An English device gives language 13, which is why the first expected call carries that number.
TEST(StartUp, TheHostAndAnalyticsSeeTheStepsInOrder) {
    Booted b;
    b.boot();
    // Host and scene events are flattened to one string each, so a single comparison checks both
    // order and arguments. A call without an argument ends in a bare colon, as "hideMore:" does.
    std::vector<std::string> calls;
    for (const auto& e : b.harness.events())
        if (e.ev == "host" || e.ev == "scene")
            calls.push_back(e.ev == "scene" ? "scene:" + e.get("name").asString()
                                            : e.get("method").asString() + ":" + e.get("arg").asString());
    const std::vector<std::string> expected = {
        "call_multilang:13", std::string("setTrackerWithTrackingId:") + hostSettings().trackingId,
        "hideMore:", "scene:SplashActivity"};
    EXPECT_EQ(calls, expected);

    Director* d = Director::getInstance();
    EXPECT_EQ(d->getOpenGLView()->getViewName(), "AndroidSampleProject");
    EXPECT_EQ(d->getWinSize(), Size(768, 1024));
    EXPECT_EQ(d->getOpenGLView()->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(d->getProjection(), Director::Projection::_2D);
    EXPECT_EQ(BTN_ScaleX, 1.2f);
    EXPECT_EQ(BTN_ScaleY, 0.8f);
    EXPECT_EQ(ScreenScaleX(), 1.f);
    EXPECT_EQ(ScreenScaleY(), 1.f);
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_FALSE(towerPositions->empty());
    // The test stores neither key itself; both numbers have to be there once the boot is over.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("SpineIndex"), 1);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("SpineResetData"), 1000);
    GLContextAttrs attrs = GLView::getGLContextAttrs();
    // The four channels are checked as a sum, so another split that adds up to 32 would pass too.
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_TRUE(b.harness.missingAssetLines().empty());
}

// The first scene event is the splash from the boot, the second the menu. The tolerance of 1e-9 is
// far below one frame, so a change one frame late would fail.
TEST(StartUp, TheSplashHandsOverToTheMenuAtOnceAfterAFifthOfASecond) {
    Booted b;
    b.boot();
    b.harness.step(0.2);
    auto scenes = b.harness.eventsOf("scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].get("name").asString(), "Mainscreen");
    EXPECT_EQ(scenes[1].get("via").asString(), "replace");
    EXPECT_NEAR(scenes[1].t, 0.2, 1e-9);
}

TEST(Language, ChoiceTable) {
    struct Case {
        const char* device;
        bool storedFlag;
        int storedId;
        // False leaves the id's key unwritten, which is not the same case as storing 0.
        bool storeId;
        int expected;
    };
    // A stored id counts when the flag is set and the id is in range: "de" with 41 gives 41, but
    // gives the device's 10 when the flag is off. With the flag on, 77 and -1 fall back to the
    // device, here 19 for "fr". A flag without any stored id gives 0, as the last row shows.
    // Unknown and empty device codes give 13, the English id.
    const Case cases[] = {
        {"fr", false, 0, false, 19},    {"hr", false, 0, false, 22}, {"lv", false, 0, false, 31},
        {"th", false, 0, false, 49},    {"pt", false, 0, false, 38}, {"en", false, 0, false, 13},
        {"en_US", false, 0, false, 13}, {"", false, 0, false, 13},   {"xx", false, 0, false, 13},
        {"em", false, 0, false, 12},    {"de", true, 41, true, 41},  {"de", false, 41, true, 10},
        {"fr", true, 19, true, 19},     {"fr", true, 77, true, 19},  {"fr", true, -1, true, 19},
        {"fr", true, 0, false, 0},
    };
    for (const auto& c : cases) {
        Booted b(packOptions(c.device));
        UserDefault::getInstance()->setBoolForKey("IsLocalAppLanguage", c.storedFlag);
        if (c.storeId) UserDefault::getInstance()->setIntegerForKey("MyMultiLanguageID", c.storedId);
        // The choice has to be stored before the boot, since the boot settles the language and
        // reports it to the host as its first call.
        UserDefault::getInstance()->flush();
        b.boot();
        SCOPED_TRACE(std::string("device '") + c.device + "' stored " + std::to_string(c.storedId));
        EXPECT_EQ(LanguageID, c.expected);
        auto host = b.harness.eventsOf("host");
        ASSERT_FALSE(host.empty());
        EXPECT_EQ(host[0].get("method").asString(), "call_multilang");
        EXPECT_EQ(host[0].get("arg").asString(), std::to_string(c.expected));
        // The lookup settles the language again, to the same answer.
        LanguageID = -5;
        // No row expects -5, so the check below passes only if the lookup itself has written
        // LanguageID.
        VeskMultiLanguageString("Try Again!");
        EXPECT_EQ(LanguageID, c.expected);
    }
}

TEST(Language, LookupPresentMissingAndShortEntries) {
    testsupport::TempDir dir;
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>Try Again!</key><array>";
    // Each text carries its own index, so a result shows which entry was read: French is 19 and
    // gives "t19".
    for (int i = 0; i < kLanguageCount; ++i) plist += "<string>t" + std::to_string(i) + "</string>";
    plist += "</array><key>Short</key><array>";
    // Fifteen entries, s0 to s14: index 19 is past the end but the English index 13 is not, hence
    // "s13". "Tiny" has one entry, too few even for English.
    for (int i = 0; i < 15; ++i) plist += "<string>s" + std::to_string(i) + "</string>";
    plist +=
        "</array><key>Tiny</key><array><string>only</string></array>"
        "<key>Plain</key><string>not a list</string></dict></plist>";
    dir.write("MultiLanguage.plist", plist);
    Booted b(packOptions("fr", {dir.path()}));
    b.boot();
    EXPECT_STREQ(VeskMultiLanguageString("Try Again!"), "t19");
    EXPECT_STREQ(VeskMultiLanguageString("Short"), "s13");  // English entry of a short array
    EXPECT_STREQ(VeskMultiLanguageString("Tiny"), "Tiny");  // no English entry: the key
    EXPECT_STREQ(VeskMultiLanguageString("Plain"), "Plain");
    EXPECT_EQ(towerPositions->at("Plain").asString(), "not a list")
        << "a lookup leaves the dictionary as it is";
    // The key is a temporary string that dies at the end of this statement, so the returned
    // pointer must not point into it. The last check compares addresses, not text.
    const char* missing = VeskMultiLanguageString(std::string("Not there"));
    EXPECT_STREQ(missing, "Not there");
    EXPECT_TRUE(b.harness.logged("\"Not there\""));
    EXPECT_TRUE(b.harness.logged("\"Short\""));
    // The same text comes back for the same key, valid for the run.
    EXPECT_EQ(VeskMultiLanguageString("Not there"), missing);
}

// The first Booted is still alive when the second boots; the second lookup must follow the newer
// language and not repeat the French answer.
TEST(Language, TheShippedSentencesHaveEveryLanguage) {
    Booted b(packOptions("fr"));
    b.boot();
    EXPECT_STREQ(VeskMultiLanguageString("Congratulations!"), "[fr] Congratulations!");
    Booted e(packOptions("en"));
    e.boot();
    EXPECT_STREQ(VeskMultiLanguageString("Congratulations!"), "Congratulations!");
}

TEST(Lifecycle, BackgroundSilencesAndForegroundRestoresTheSwitchedOnVolumes) {
    struct Case {
        int music, effects;
        float musicAfter, effectsAfter;
    };
    // A switch at 0 must stay silent after the return to the foreground: {0, 1} ends with music at
    // 0 and effects at 1.
    const Case cases[] = {{1, 1, 1.f, 1.f}, {0, 1, 0.f, 1.f}, {1, 0, 1.f, 0.f}, {0, 0, 0.f, 0.f}};
    for (const auto& c : cases) {
        Booted b;
        b.boot();
        // Half a second takes the game past the splash's 0.2 s before the switches are set.
        b.harness.step(0.5);
        music = c.music;
        effects = c.effects;
        b.harness.background();
        auto* audio = SimpleAudioEngine::getInstance();
        EXPECT_TRUE(Director::getInstance()->isPaused());
        EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.f);
        EXPECT_EQ(audio->getEffectsVolume(), 0.f);
        // Frames go on being counted during a pause; it is the timers that stand still.
        const double before = Director::getInstance()->getTotalFrames();
        b.harness.step(1.0);  // paused: timers wait
        EXPECT_GT(Director::getInstance()->getTotalFrames(), before);
        b.harness.foreground();
        EXPECT_FALSE(Director::getInstance()->isPaused());
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.musicAfter);
        EXPECT_EQ(audio->getEffectsVolume(), c.effectsAfter);
        EXPECT_EQ(b.harness.eventsOf("effects_pause_all").size(), 1u);
        EXPECT_EQ(b.harness.eventsOf("effects_resume_all").size(), 1u);
    }
}

// The splash needs 0.2 s of running time. It gets 0.1 s before the pause and 0.1 s after it, and
// the 2 s between must not count.
TEST(Lifecycle, PausedEngineHoldsTheMenusTimers) {
    Booted b;
    b.boot();
    b.harness.step(0.1);
    b.harness.background();
    b.harness.step(2.0);
    EXPECT_EQ(b.harness.eventsOf("scene").size(), 1u);  // the splash's 0.2 s has not run out
    b.harness.foreground();
    b.harness.step(0.1);
    EXPECT_EQ(b.harness.eventsOf("scene").size(), 2u);
}

TEST(App, HeadlessReplayWritesATraceThatStartsWithStartUp) {
    testsupport::TempDir dir;
    // One command per line, led by its time in seconds. The shot named "first" is expected as
    // first.png beside the trace file.
    dir.write("script.replay", "0 seed 3\n0.5 shot first\n1 end\n");
    // Paths are quoted because they may hold spaces, and both output streams go to log.txt so that
    // a failed run can show its text.
    std::string cmd = std::string("\"") + ICETRUCK_APP_PATH + "\" --headless --replay \"" +
                      dir.file("script.replay") + "\" --trace \"" + dir.file("out/trace.jsonl") +
                      "\" --writable \"" + dir.file("w") + "\" > \"" + dir.file("log.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("log.txt");
    std::istringstream trace(dir.read("out/trace.jsonl"));
    std::vector<std::string> lines;
    // Log events are dropped, so the fixed positions checked below do not shift when a message is
    // added.
    for (std::string l; std::getline(trace, l);)
        if (l.find("\"ev\":\"log\"") == std::string::npos) lines.push_back(l);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find("\"method\":\"call_multilang\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"ev\":\"analytics\",\"method\":\"setTrackerWithTrackingId\""),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("\"method\":\"hideMore\""), std::string::npos) << lines[2];
    // Compared as a whole line, so the order of the fields and the form of the time are part of
    // the check.
    EXPECT_EQ(lines[3], R"({"t":0.0,"ev":"scene","name":"SplashActivity","via":"replace"})");
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/first.png")));
    // The gallery of the desktop host sits beside the writable folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("gallery")));

    // The first line is valid and the second is not, so the run must fail with a message that
    // counts lines from 1.
    dir.write("bad.replay", "0 seed 3\n0.5 jump 1 2\n");
    std::string bad = std::string("\"") + ICETRUCK_APP_PATH + "\" --headless --replay \"" +
                      dir.file("bad.replay") + "\" > \"" + dir.file("bad.txt") + "\" 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_NE(dir.read("bad.txt").find("line 2:"), std::string::npos) << dir.read("bad.txt");
}

}  // namespace
