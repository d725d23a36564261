#include "engine/testing/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ReplayMonkey.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A tiny scripted game: a tap plays a sound; the back key moves on to a
// second scene after 0.5 s.
class TapLayer : public Layer {
public:
    static Scene* createScene() {
        auto* scene = Scene::create();
        auto* layer = new TapLayer();
        layer->init();
        // The reference from new goes to the autorelease pool, so the scene's own reference, taken
        // in addChild, is what keeps the layer afterwards.
        layer->autorelease();
        scene->addChild(layer);
        return scene;
    }
    bool init() override {
        Layer::init();
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [](Touch*, Event*) {
            SimpleAudioEngine::getInstance()->playEffect("tap.mp3");
            // Returning true claims the touch, so its later phases belong to this listener.
            return true;
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](EventKeyboard::KeyCode, Event*) {
            // The timer belongs to the layer and is keyed "next", so a second release while it is
            // pending does not start another one.
            scheduleOnce([](float) { Director::getInstance()->replaceScene(Scene::create()); }, 0.5f, "next");
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
        return true;
    }
};

class TapApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director::getInstance()->runWithScene(TapLayer::createScene());
        return true;
    }
    // Setting the volume leaves a trace event, which is how the trace test sees that the app went
    // to the background.
    void applicationDidEnterBackground() override { SimpleAudioEngine::getInstance()->setEffectsVolume(0.f); }
};

TEST(Replay, ParsesEveryCommandAndRejectsBadLinesWithTheirNumber) {
    std::vector<ReplayCommand> cmds;
    std::string error;
    ASSERT_TRUE(
        parseReplay("# comment\n0 seed 7\n0.5 down 10 20\n0.6 move 11 21 2\n0.7 up 11 21\n"
                    "1 key 6\n2 background\n3 foreground\n3.5 shot menu\n4 end\n",
                    cmds, error))
        << error;
    ASSERT_EQ(cmds.size(), 9u);
    EXPECT_EQ(cmds[1].kind, ReplayCommand::Kind::Down);
    EXPECT_EQ(cmds[1].point, Vec2(10, 20));
    EXPECT_EQ(cmds[1].finger, 1);
    EXPECT_EQ(cmds[2].finger, 2);
    EXPECT_EQ(cmds[4].code, 6);
    EXPECT_EQ(cmds[7].name, "menu");

    const char* bad[] = {"0 jump 1 2",   "x down 1 2",     "0 down 1",       "1 up 1 2\n0.5 up 1 2\n",
                         "0 shot ../x",  "0 key six",      "0 down 1 2 3 4", "0 key 1e20",
                         "0 seed 1e30",  "0 down 1e300 2", "0 down 1 2 0",   "0 up 1 2 11",
                         "0 move 1 2 x", "0 down 1 2 1.5"};
    for (const char* text : bad) {
        std::vector<ReplayCommand> out;
        std::string err;
        EXPECT_FALSE(parseReplay(text, out, err)) << text;
        EXPECT_EQ(err.rfind("line ", 0), 0u) << err;
    }
    std::string err;
    std::vector<ReplayCommand> out;
    EXPECT_FALSE(parseReplay("0 seed 1\n\n0.2 hop\n", out, err));
    EXPECT_EQ(err.substr(0, 7), "line 3:");
}

// A script that holds nothing to play, or whose last line was cut off while
// it was written, says so rather than playing nothing or blaming the stump.
TEST(Replay, AnEmptyOrCutScriptSaysWhatIsWrongWithIt) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "holds no commands"},
        {"\n  \n# a comment only\n", "holds no commands"},
        {"0 seed 1\n84290.818 up 1 2\n84", "line 3: cut short (the file ends in the middle of it): \"84\""},
        {"0.5 down 10 10\n0.5 ", "line 2: cut short"},
        {"0.5 down 10 10\n0.5 dow", "line 2: cut short"},
        // With its newline the line is whole, and its own fault is named.
        {"0 seed 1\n84290.818 up 1 2\n84\n", "line 3: time goes backwards"},
    };
    for (const auto& c : cases) {
        std::vector<ReplayCommand> out;
        std::string err;
        EXPECT_FALSE(parseReplay(c.text, out, err)) << c.text;
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.text << " -> " << err;
    }
    // A last line without its newline that reads is played.
    std::vector<ReplayCommand> out;
    std::string err;
    ASSERT_TRUE(parseReplay("0 seed 1\n1 end", out, err)) << err;
    EXPECT_EQ(out.back().kind, ReplayCommand::Kind::End);
}

// A bad line is quoted in the error only in part: a damaged script may hold
// one line of megabytes, and the error goes to the console whole.
TEST(Replay, ABadLineIsQuotedCutShort) {
    const std::string longWord(1 << 20, 'x');
    for (const std::string& text : {"0 jump " + longWord + "\n", "0 jump " + longWord}) {
        std::vector<ReplayCommand> out;
        std::string err;
        ASSERT_FALSE(parseReplay(text, out, err));
        EXPECT_LT(err.size(), 300u) << err.substr(0, 300);
        EXPECT_NE(err.find("\"0 jump xxx"), std::string::npos) << err.substr(0, 300);
        EXPECT_EQ(err.substr(err.size() - 4), "...\"") << err.substr(0, 300);
    }
    std::vector<ReplayCommand> out;
    std::string err;
    ASSERT_FALSE(parseReplay("0 jump 1 2\n", out, err));
    EXPECT_EQ(err, "line 1: unknown command \"jump\": \"0 jump 1 2\"");
}

// The file's size is checked before it is read: a file past the bound is
// refused at once, one at the bound is read.
TEST(Replay, AFileLargerThanTheBoundIsRefusedBeforeItIsRead) {
    testsupport::TempDir dir;
    std::vector<ReplayCommand> out;
    std::string err;
    const std::string huge = dir.write("huge.replay", "");
    std::filesystem::resize_file(huge, 1ull << 30);  // sparse: costs no disk
    EXPECT_FALSE(readReplayFile(huge, out, err));
    EXPECT_EQ(err, "too large for a replay (1073741824 bytes, more than the 67108864 (64 MiB) allowed)");

    const std::string end = "\n1 end\n";
    std::string full(kMaxReplayBytes - end.size(), 'x');
    full.front() = '#';
    full += end;
    const std::string atBound = dir.write("full.replay", full);
    ASSERT_TRUE(readReplayFile(atBound, out, err)) << err.substr(0, 200);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].line, 2);
    std::filesystem::resize_file(atBound, kMaxReplayBytes + 1);
    EXPECT_FALSE(readReplayFile(atBound, out, err));
    EXPECT_NE(err.find("too large"), std::string::npos) << err.substr(0, 200);
    EXPECT_TRUE(out.empty());

    EXPECT_FALSE(readReplayFile(dir.file("nowhere.replay"), out, err));
    EXPECT_EQ(err.rfind("cannot be read: ", 0), 0u) << err;
}

// The program's script is checked whole before its first command, with the
// errors of a script read at once, and then gives nothing to play.
TEST(Replay, AScriptFileIsCheckedWholeBeforeItsFirstCommand) {
    testsupport::TempDir dir;
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"0 seed 1\n2 up 1 2\n1 up 1 2\n", "line 3: time goes backwards"},
        {"0 shot a\n0.5 hop\n", "line 2: unknown command \"hop\""},
        {"# nothing\n\n", "holds no commands"},
        {"0 down 1 2\n0.5 do", "line 2: cut short"},
        {"", "holds no commands"},
    };
    for (const auto& c : bad) {
        ReplayFile script;
        std::string err;
        EXPECT_FALSE(script.open(dir.write("bad.replay", c.text), err)) << c.text;
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.text << " -> " << err;
        ReplayCommand first;
        EXPECT_FALSE(script.next(first)) << c.text;
    }
    ReplayFile script;
    std::string err;
    EXPECT_FALSE(script.open(dir.file("nowhere.replay"), err));
    EXPECT_EQ(err.rfind("cannot be read: ", 0), 0u) << err;
    const std::string huge = dir.write("huge.replay", "");
    std::filesystem::resize_file(huge, kMaxReplayBytes + 1);  // sparse: costs no disk
    EXPECT_FALSE(script.open(huge, err));
    EXPECT_EQ(err.rfind("too large for a replay", 0), 0u) << err;

    for (const bool shots : {false, true}) {
        const std::string text = std::string("0 seed 3\n") + (shots ? "0.5 shot menu\n" : "") + "1 end";
        ASSERT_TRUE(script.open(dir.write("good.replay", text), err)) << err;
        EXPECT_EQ(script.takesShots(), shots);
        std::vector<ReplayCommand> expected, played;
        ASSERT_TRUE(parseReplay(text, expected, err)) << err;
        for (ReplayCommand c; script.next(c);) played.push_back(c);
        EXPECT_TRUE(script.error().empty()) << script.error();
        ASSERT_EQ(played.size(), expected.size());
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(played[i].kind, expected[i].kind);
            EXPECT_EQ(played[i].line, expected[i].line);
            EXPECT_EQ(played[i].t, expected[i].t);
        }
    }
}

// A long script is read as it is played, not held: a line changed after the
// check is seen when its turn comes (and refused there, since it no longer
// reads), which a reader that parsed the file up front would never notice.
TEST(Replay, AScriptFileIsReadOneCommandAtATime) {
    testsupport::TempDir dir;
    const std::string line = "0 move 1 1\n";
    const int lines = 50000;  // far beyond any read buffer
    std::string text;
    for (int i = 0; i < lines; ++i) text += line;
    const std::string path = dir.write("long.replay", text);
    ReplayFile script;
    std::string err;
    ASSERT_TRUE(script.open(path, err)) << err;
    ReplayCommand c;
    ASSERT_TRUE(script.next(c));
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>((lines - 2) * line.size()));
        file << "0 hop  1 1";
    }
    int read = 1;
    while (script.next(c)) ++read;
    EXPECT_EQ(read, lines - 2);
    EXPECT_EQ(script.error(),
              "line " + std::to_string(lines - 1) + ": unknown command \"hop\": \"0 hop  1 1\"");
}

// The reader never takes more than its limit: what lies past it is not
// part of the script, and a line the limit cuts is cut short.
TEST(Replay, AReaderStopsAtItsLimit) {
    const std::string text = "0 seed 1\n1 end\n";
    const struct {
        size_t limit;
        size_t commands;
        const char* error;
    } cases[] = {{text.size(), 2, ""}, {9, 1, ""}, {12, 1, "line 2: cut short"}, {0, 0, "holds no commands"}};
    for (const auto& c : cases) {
        std::istringstream in(text);
        ReplayReader reader(in, c.limit);
        size_t commands = 0;
        for (ReplayCommand command; reader.next(command);) ++commands;
        EXPECT_EQ(commands, c.commands) << c.limit;
        EXPECT_EQ(reader.error().rfind(c.error, 0), 0u) << c.limit << " -> " << reader.error();
    }
}

// The command line reads --seed and --seconds with the same two readers.
TEST(Replay, SeedsAndTimesParseStrictly) {
    unsigned long long seed = 99;
    EXPECT_TRUE(parseSeed("0", seed));
    EXPECT_EQ(seed, 0u);
    // The largest 64-bit value passes and the list below holds that value plus one, so overflow is
    // refused and not wrapped.
    EXPECT_TRUE(parseSeed("18446744073709551615", seed));
    EXPECT_EQ(seed, 18446744073709551615ull);
    for (const char* bad :
         {"", "1.5", "0x10", "1e30", "inf", "nan", "-1", "+3", " 4", "4 ", "18446744073709551616"}) {
        // Set again for each text, to show that a refused seed leaves the output untouched.
        seed = 99;
        EXPECT_FALSE(parseSeed(bad, seed)) << '"' << bad << '"';
        EXPECT_EQ(seed, 99u) << bad;
    }
    double t = -1;
    // The limit itself is allowed: 24 * 3600 = 86400, while 86400.5 is refused.
    EXPECT_TRUE(parseSeconds("86400", t));
    EXPECT_EQ(t, kMaxReplaySeconds);
    EXPECT_TRUE(parseSeconds("2.5", t));
    EXPECT_EQ(t, 2.5);
    for (const char* bad : {"", "nan", "inf", "-inf", "1e7", "86400.5", "-1", "0x10", "5s", "1,5"})
        EXPECT_FALSE(parseSeconds(bad, t)) << '"' << bad << '"';

    std::vector<ReplayCommand> out;
    std::string err;
    EXPECT_FALSE(parseReplay("1e9 end\n", out, err));
    EXPECT_NE(err.find("24 h"), std::string::npos) << err;
    for (const char* bad : {"0 seed 0x10", "0 seed 1.5", "0 seed -0", "0x1 end", "inf end", "nan end"})
        EXPECT_FALSE(parseReplay(bad, out, err)) << bad;
}

TEST(Replay, AStopRequestEndsTheRunBeforeTheNextFrame) {
    Harness h;
    TapApp app;
    h.boot(app);
    std::vector<ReplayCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseReplay("10 end\n", cmds, error)) << error;
    int asked = 0;
    // The request is asked before each frame. Calls 1 to 30 answer false and let 30 frames run;
    // call 31 answers true, so the clock stands at 30 steps.
    EXPECT_FALSE(runReplay(h, cmds, nullptr, [&] { return ++asked > 30; }));
    EXPECT_NEAR(h.now(), 30 * Harness::kStep, 1e-9);
    // The same harness goes on from there, so the script's 10 s are counted on the harness clock
    // and not from this call.
    EXPECT_TRUE(runReplay(h, cmds, nullptr, [] { return false; }));
    EXPECT_NEAR(h.now(), 10.0, Harness::kStep);
}

// The monkey's scripts must always be playable: every line parses, each
// finger that goes down comes up, the game always comes back from the
// background, and the same seed gives the same script.
TEST(Replay, AMonkeyScriptIsPlayableAndTheSameForTheSameSeed) {
    const std::string script = monkeyReplay(3000, 42);
    EXPECT_EQ(script, monkeyReplay(3000, 42));
    EXPECT_NE(script, monkeyReplay(3000, 43));
    std::vector<ReplayCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseReplay(script, cmds, error)) << error;
    ASSERT_GE(cmds.size(), 3000u);
    EXPECT_EQ(cmds.front().kind, ReplayCommand::Kind::Seed);
    EXPECT_EQ(cmds.front().seed, 42u);
    EXPECT_EQ(cmds.back().kind, ReplayCommand::Kind::End);
    std::map<ReplayCommand::Kind, int> kinds;
    // Indexed by finger number, hence the extra slot. An entry is true between that finger's down
    // and up, which catches a second down or an up without a down.
    bool down[ReplayCommand::kMaxFinger + 1] = {};
    bool asleep = false;
    int strayMoves = 0;
    for (const auto& c : cmds) {
        ++kinds[c.kind];
        if (c.kind == ReplayCommand::Kind::Down) {
            EXPECT_FALSE(down[c.finger]) << "line " << c.line;
            down[c.finger] = true;
        } else if (c.kind == ReplayCommand::Kind::Up) {
            EXPECT_TRUE(down[c.finger]) << "line " << c.line;
            down[c.finger] = false;
        } else if (c.kind == ReplayCommand::Kind::Move && !down[c.finger]) {
            // Moves of a finger that is not down are wanted here: the game has to put up with
            // them.
            ++strayMoves;
        } else if (c.kind == ReplayCommand::Kind::Background) {
            asleep = true;
        } else if (c.kind == ReplayCommand::Kind::Foreground) {
            EXPECT_TRUE(asleep) << "line " << c.line;
            asleep = false;
        }
    }
    EXPECT_FALSE(asleep);
    for (bool d : down) EXPECT_FALSE(d);
    EXPECT_GT(kinds[ReplayCommand::Kind::Down], 1500);
    EXPECT_GT(kinds[ReplayCommand::Kind::Key], 50);
    EXPECT_GT(kinds[ReplayCommand::Kind::Background], 20);
    EXPECT_GT(strayMoves, 50);
    // One shot for each 400 steps and one more: 3000 / 400 is 7 in whole numbers, so 8.
    EXPECT_EQ(kinds[ReplayCommand::Kind::Shot], 3000 / 400 + 1);
}

TEST(Replay, TraceOfAScriptedApp) {
    Harness h;
    TapApp app;
    std::ostringstream trace;
    TraceWriter writer(trace);
    // Added before boot, so that the first scene is in the trace too.
    int sink = addEventSink([&](const TraceEvent& e) { writer.write(e); });
    h.boot(app);
    std::vector<ReplayCommand> cmds;
    std::string error;
    ASSERT_TRUE(parseReplay(
        "0.5 down 100 100\n0.6 up 100 100\n1.0 key 6\n1.2 background\n2 shot end\n2 end\n", cmds, error));
    std::vector<std::string> shots;
    runReplay(h, cmds, [&](const std::string& name) { shots.push_back(name); });
    // The sink holds references to locals of this test, so it must be gone before they are.
    removeEventSink(sink);
    EXPECT_EQ(shots, std::vector<std::string>{"end"});

    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // First scene, sound, volume, second scene. The shot goes to the callback and leaves no line.
    ASSERT_EQ(lines.size(), 4u) << trace.str();
    EXPECT_EQ(lines[0], R"({"t":0.0,"ev":"scene","name":"TapLayer","via":"replace"})");
    // Effect ids run on through the process, so only their place is fixed.
    EXPECT_EQ(lines[1].substr(0, lines[1].find("\"id\":")),
              R"({"t":0.5167,"ev":"effect","file":"tap.mp3","loop":false,)");
    // The tap due at 0.5 is heard in frame 31, so it is stamped 31/60 = 0.5167. Going to the
    // background waits for no frame and keeps its 1.2. It does not stop the timer either.
    EXPECT_EQ(lines[2], R"({"t":1.2,"ev":"volume","channel":"effects","value":0.0})");
    // The key is delivered before the frame's tick, so its 0.5 s timer counts
    // that frame too.
    EXPECT_EQ(lines[3], R"({"t":1.5,"ev":"scene","name":"Scene","via":"replace"})");
}

}  // namespace
