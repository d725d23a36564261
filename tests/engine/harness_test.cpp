/*
 * Boots a small application inside the test harness, feeds it drags, taps and scripted touches,
 * and compares what the application saw with what the harness kept. A recording layer notes its
 * touch callbacks in order, and also sends an event on press and a log line on release, so one tap
 * can be followed through the layer, the harness records and the trace. The last two tests turn to
 * files: what start-up clears from the writable folder, and how assets that cannot be found are
 * reported.
 */
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/platform/Application.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Replay.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::testing;

namespace {

class Recording : public Layer {
public:
    std::vector<std::string> calls;
    bool init() override {
        Layer::init();
        auto* l = EventListenerTouchOneByOne::create();
        // Returning true claims the touch for this listener; without that neither the moved nor
        // the ended callback would run for it. The event goes out here and the log line only in
        // the ended callback, so a full tap yields exactly one of each.
        l->onTouchBegan = [this](Touch* t, Event*) {
            calls.push_back("began " + toString(t->getLocation()));
            emitEvent("touch", {{"at", Value(toString(t->getLocation()))}});
            return true;
        };
        l->onTouchMoved = [this](Touch* t, Event*) {
            calls.push_back("moved " + toString(t->getLocation()));
        };
        l->onTouchEnded = [this](Touch* t, Event*) {
            calls.push_back("ended " + toString(t->getLocation()));
            log("touch ended");
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
        return true;
    }
};

class RecordingApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* scene = Scene::create();
        // The autorelease below gives up the reference made by new, leaving the scene to keep the
        // layer alive. The layer member is a plain pointer for the tests to read and owns nothing.
        layer = new Recording();
        layer->init();
        layer->autorelease();
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    Recording* layer = nullptr;
};

TEST(Harness, DragWalksThePathOneMovePerFrame) {
    Harness h;
    RecordingApp app;
    h.boot(app);
    h.drag({{0, 0}, {30, 0}, {30, 30}}, 0.1);  // 6 frames over 60 points
    ASSERT_EQ(h.layer<Recording>(), app.layer);
    const std::vector<std::string> expected = {"began (0, 0)",   "moved (10, 0)",  "moved (20, 0)",
                                               "moved (30, 0)",  "moved (30, 10)", "moved (30, 20)",
                                               "moved (30, 30)", "ended (30, 30)"};
    EXPECT_EQ(app.layer->calls, expected);
    // The six moves take 0.1 s, yet the clock stands at 8/60, about 0.133 s: two frames more,
    // matching the eight recorded calls with their press and release.
    EXPECT_NEAR(h.now(), 8.0 / 60.0, 1e-9);
}

// Were both fingers one touch, the second press would replace the first and
// the first release would end it at (10, 10), dropping the last release.
TEST(Harness, AScriptedSecondFingerIsATouchOfItsOwn) {
    Harness h;
    RecordingApp app;
    h.boot(app);
    std::vector<ReplayCommand> cmds;
    std::string error;
    // A line with a trailing 2 belongs to the second finger, one without it to the first. The
    // presses overlap from 0.2 to 0.4 s, and the first finger lifts while the second is still
    // down.
    ASSERT_TRUE(parseReplay(
        "0.1 down 10 10\n0.2 down 20 20 2\n0.3 move 21 21 2\n0.4 up 10 10\n0.5 up 22 22 2\n", cmds, error))
        << error;
    runReplay(h, cmds, nullptr);
    const std::vector<std::string> expected = {"began (10, 10)", "began (20, 20)", "moved (21, 21)",
                                               "ended (10, 10)", "ended (22, 22)"};
    EXPECT_EQ(app.layer->calls, expected);
}

// The headless program writes its trace as it goes: a harness told to keep
// nothing holds no event or line however long it plays, while the trace still
// gets every one, as it does from a harness that keeps them for a test.
TEST(Harness, OneThatKeepsNothingHoldsNoRecordsWhileTheTraceGetsEveryLine) {
    constexpr int kTaps = 2000;
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeps records" : "keeps nothing");
        HarnessOptions o;
        o.keepRecords = keep;
        Harness h(o);
        std::ostringstream trace;
        TraceWriter writer(trace);
        // Both sinks are added before boot, so start-up output reaches the trace too. They hold
        // the writer by reference and are registered outside this loop, so they must be removed
        // before the iteration ends and the writer is destroyed.
        const int events = addEventSink([&](const TraceEvent& e) { writer.write(e); });
        const int lines = addLogSink([&](const std::string& line, LogLevel) {
            // A log line is wrapped as an event named "log", so that one writer puts both kinds
            // into the same trace.
            writer.write(TraceEvent{engineTime(), "log", {{"text", Value(line)}}});
        });
        RecordingApp app;
        h.boot(app);
        for (int i = 0; i < kTaps; ++i) h.tap(Vec2(10, 10));
        removeEventSink(events);
        removeLogSink(lines);

        int touches = 0, ended = 0;
        std::istringstream in(trace.str());
        for (std::string l; std::getline(in, l);) {
            // Adds 0 or 1 per trace line, so this counts lines and not occurrences. The search
            // text has no space after the colon and depends on the writer's exact spacing.
            touches += l.find(R"("ev":"touch")") != l.npos;
            ended += l.find(R"("text":"touch ended")") != l.npos;
        }
        EXPECT_EQ(touches, kTaps);
        EXPECT_EQ(ended, kTaps);
        if (keep) {
            EXPECT_EQ(h.eventsOf("touch").size(), static_cast<size_t>(kTaps));
            EXPECT_TRUE(h.logged("touch ended"));
        } else {
            // Empty means nothing at all, records made during boot included, not just no touches.
            EXPECT_TRUE(h.events().empty()) << h.events().size() << " events kept";
            EXPECT_TRUE(h.logs().empty()) << h.logs().size() << " lines kept";
        }
    }
}

// A save killed between its temporary file and the rename leaves the file
// behind (a picture's is as large as the picture); start-up removes exactly
// those, whatever else the folder holds.
TEST(Harness, StartUpRemovesTheTemporaryFilesOfKilledSaves) {
    namespace fs = std::filesystem;
    testsupport::TempDir writable;
    // Made as the atomic writer makes them.
    for (const char* name : {"UserDefault.plist", "Image_Save.png", "Image_Save.png"}) {
        std::string path = writable.file(FileUtils::temporaryPatternFor(name));
        // mkstemp writes the name it chose back into path, which is why it needs a writable
        // buffer. Because it picks an unused name on every call, the repeated Image_Save.png makes
        // a second file, giving three in all.
        const int fd = ::mkstemp(path.data());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "partial", 7), 7);
        ::close(fd);
    }
    // Besides the two real saves these are near misses of a temporary name: a tail of seven
    // letters, one with a hyphen, one of five characters, a good tail without the leading dot, and
    // a very short name.
    const std::vector<std::string> kept = {"UserDefault.plist",
                                           "Image_Save.png",
                                           ".UserDefault.plist.corrupt",
                                           ".Image_Save.png.ab-12c",
                                           ".x.ab12c",
                                           "Image_Save.png.ab12cd",
                                           ".a.b"};
    for (const auto& name : kept) writable.write(name, "keep");
    // These two have the right shape of name but are not regular files. The link points at a
    // regular file, so a check that followed links would wrongly take it for a leftover.
    fs::create_directory(writable.file(".folder.Ab12Cd"));
    fs::create_symlink(writable.file("Image_Save.png"), writable.file(".link.Ab12Cd"));

    HarnessOptions o;
    o.writableDir = writable.path();
    Harness h(o);
    RecordingApp app;
    h.boot(app);
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".folder.Ab12Cd", ".link.Ab12Cd"});
    // The lists are compared element by element, so the expected names must be sorted like those
    // from list(). Equality also shows that boot added no file of its own.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(writable.list(), expected);
    int named = 0;
    for (const auto& l : h.logs())
        named += l.find("removed 3 temporary files of interrupted saves") != l.npos;
    // One summary line carries the count; three lines, one per file, would fail here.
    EXPECT_EQ(named, 1) << ::testing::PrintToString(h.logs());

    // Same options, so the same folder, now holding only what the first start-up kept.
    Harness again(o);
    RecordingApp second;
    again.boot(second);
    EXPECT_TRUE(again.logs().empty()) << "nothing left to remove, nothing to say";
}

TEST(Harness, MissingAssetsShowInTheirOwnList) {
    testsupport::TempDir assets;
    HarnessOptions o;
    // The only asset folder is empty, so no name asked for below can be found.
    o.assetDirs = {assets.path()};
    Harness h(o);
    EXPECT_TRUE(h.missingAssetLines().empty());
    auto* sprite = Sprite::create("nowhere.png");
    ASSERT_NE(sprite, nullptr);  // an empty sprite, not a null
    EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
    SimpleAudioEngine::getInstance()->playEffect("silence.mp3");
    ParticleSystemQuad::create("burst.plist");
    const auto lines = h.missingAssetLines();
    // A picture, a sound and a particle file go through different loaders but must end up in the
    // same list.
    for (const char* name : {"nowhere.png", "silence.mp3", "burst.plist"}) {
        bool named = false;
        for (const auto& l : lines) named = named || l.find(name) != std::string::npos;
        EXPECT_TRUE(named) << name << " in " << ::testing::PrintToString(lines);
    }
    // Drops the three lines above, so that the last check sees only what the plain create() adds.
    h.clearRecords();
    Sprite::create();  // an empty sprite asked for as such is no missing asset
    EXPECT_TRUE(h.missingAssetLines().empty());
    // Each harness starts with a fresh writable folder.
    EXPECT_FALSE(h.writablePath().empty());
}

}  // namespace
