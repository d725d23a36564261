// The failure lines the game really writes reach the program's console, and
// its running commentary does not. Each row takes the real path that writes
// its line, so a call site that loses its level is caught here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Console.h"
#include "engine/actions/Animate.h"
#include "engine/actions/ProgressActions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/TransitionScene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "frame/Language.h"
#include "host/GoogleAnalytics.h"
#include "kit/GB2ShapeCache.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SpriteKit.h"
#include "kit/TransitionRoundFade.h"
#include "kit_skeleton_files.h"
#include "kit_stage.h"

using namespace engine;

namespace {

// One log line exactly as the sink received it. The level is kept beside the text because the
// console's rule takes both.
struct Logged {
    std::string line;
    LogLevel level;
};

// Declared ahead because Row's function takes the fixture by reference while the fixture's play
// takes a Row.
class ConsoleLines;

// One path to a log line: `what` labels the row in a test failure, `provoke` makes the game write
// the line, and `fragment` is the part of the line that must turn up in the log.
struct Row {
    const char* what;
    std::function<void(ConsoleLines&)> provoke;
    const char* fragment;
};

// Keeps every line logged while a test runs, together with a stage and the skeleton files that the
// rows use to provoke those lines.
class ConsoleLines : public ::testing::Test {
public:
    ConsoleLines() : stage({files.path()}) {
        // The sink holds a bare `this` and appends to `logged`, so it must not outlive the
        // fixture. The destructor removes it by the id kept here.
        sink = addLogSink([this](const std::string& line, LogLevel level) {
            logged.push_back({line, level});
        });
    }
    ~ConsoleLines() override {
        // Removed first, while `logged` is still alive: the members are destroyed only after this
        // body, and a line written during their teardown must not reach a fixture that is half
        // gone.
        removeLogSink(sink);
        SkeletonDataCache::clearForNewRun();
    }
    void SetUp() override {
        SkeletonDataCache::clearForNewRun();
        SkeletonDataCache::reset();
        // Emptied last, so that lines written while the stage was built or the cache was reset
        // cannot satisfy the first row.
        logged.clear();
    }

    // The lines logged since the last call that hold `fragment`.
    std::vector<Logged> take(const std::string& fragment) {
        std::vector<Logged> found;
        for (const Logged& l : logged)
            if (l.line.find(fragment) != std::string::npos) found.push_back(l);
        // Everything goes, including the lines that did not match. Otherwise a line from one row
        // could pass for the line of a later row with the same words.
        logged.clear();
        return found;
    }

    // Takes the row's path and checks every line it wrote that holds the
    // row's words: a failure is a warning or error the quiet console shows,
    // commentary shows only with --verbose.
    void play(const Row& row, bool failure) {
        SCOPED_TRACE(row.what);
        row.provoke(*this);
        // The frame runs before the log is read, so a line written during the frame counts for
        // this row just as one written inside `provoke` does.
        stage.harness.frame();
        const std::vector<Logged> lines = take(row.fragment);
        // Without this a row whose line was never written would pass, since the loop below would
        // check nothing. A fatal failure leaves only this function, so the caller still goes on to
        // the remaining rows.
        ASSERT_FALSE(lines.empty()) << "no line holds: " << row.fragment;
        for (const Logged& l : lines) {
            const std::string shown = l.line + " (" + logLevelName(l.level) + ")";
            // One flag gives the expected answer twice. For a failure row, a line at Commentary
            // level breaks both this check and the next; for a commentary row, a line at any other
            // level breaks this one.
            EXPECT_EQ(l.level != LogLevel::Commentary, failure) << shown;
            EXPECT_EQ(consoleShows(l.line, l.level, false), failure) << shown;
            EXPECT_TRUE(consoleShows(l.line, l.level, true)) << shown;
        }
    }

    // Gives a plain Node that already has the layer as its parent. Rows use it as a child that
    // cannot be added again, and as a target that is neither a sprite nor a progress timer.
    Node* addedNode() {
        Node* node = Node::create();
        stage.layer->addChild(node);
        return node;
    }

    // Must stay above `stage`: members are built in the order they are declared, and the
    // constructor hands this object's path to the stage.
    kittest::SkeletonFiles files;
    kittest::KitStage stage;
    std::vector<Logged> logged;
    int sink = 0;
};

}  // namespace

TEST_F(ConsoleLines, EveryFailureLineReachesTheConsoleAsAWarningOrError) {
    const Row rows[] = {
        {"a render texture ended without begin", [](auto&) { RenderTexture::create(4, 4)->end(); },
         "RenderTexture::end: begin was not called"},
        {"a missing picture",
         [](ConsoleLines& t) {
             createSprite(t.stage.layer, "missing.png", {0, 0});
         },
         "Image: cannot load \"missing.png\""},
        {"a sprite with no parent",
         [](auto&) {
             createSprite(nullptr, "missing.png", {0, 0});
         },
         "SpriteKit: no parent for \"missing.png\"; the node is not added"},
        {"a round fade with no incoming scene", [](auto&) { TransitionRoundFade::create(1.f, nullptr); },
         "TransitionRoundFade::create: no incoming scene"},
        {"a transition to the scene already running",
         [](ConsoleLines& t) { TransitionScene::create(1.f, t.stage.scene); },
         "TransitionScene: incoming scene must differ from the outgoing one"},
        {"a null scene to replace the running one",
         [](auto&) { Director::getInstance()->replaceScene(nullptr); },
         "Director::replaceScene: scene is null"},
        {"a child that already has a parent", [](ConsoleLines& t) { t.stage.scene->addChild(t.addedNode()); },
         "Node::addChild: child already has a parent"},
        {"a null child", [](ConsoleLines& t) { t.stage.layer->addChild(nullptr); },
         "Node::addChild: child must be non-null"},
        {"a null action", [](ConsoleLines& t) { t.stage.layer->runAction(nullptr); },
         "Node::runAction: action must be non-null"},
        {"a null animation", [](auto&) { Animate::create(nullptr); },
         "Animate: the animation must be non-null"},
        {"an animation on a node that is not a sprite",
         [](ConsoleLines& t) {
             // The animation here is a real one, so the complaint can only be about the target,
             // not the null animation of the row before.
             t.addedNode()->runAction(Animate::create(Animation::create({"kit.png"}, 0.1f)));
         },
         "Animate: the target is not a sprite"},
        {"a progress on a node that is not a progress timer",
         [](ConsoleLines& t) { t.addedNode()->runAction(ProgressTo::create(1.f, 50.f)); },
         "ProgressTo: the target is not a progress timer"},
        {"an empty image saved",
         [](ConsoleLines& t) { Image().saveToFile(t.stage.harness.writablePath() + "/empty.png"); },
         "Image: nothing to save as"},
        {"a damaged settings file",
         [](ConsoleLines& t) {
             // The text stops inside a key, with no closing tags. The stream is a temporary that
             // closes at the end of the statement, so the cut file is on disk before the settings
             // are reloaded.
             std::ofstream(t.stage.harness.writablePath() + "/" + UserDefault::kFileName)
                 << "<?xml version=\"1.0\"?><plist><dict><key>cut";
             UserDefault::reload();
             UserDefault::getInstance();
         },
         "is damaged; set aside as"},
        {"a save the last run did not finish",
         [](ConsoleLines& t) {
             // mkstemp writes the name it chose back into its argument, hence a string that can be
             // changed. It also creates the file, so closing the descriptor at once leaves an
             // empty temporary file behind, as an interrupted save would.
             std::string left =
                 t.stage.harness.writablePath() + "/" + FileUtils::temporaryPatternFor("x.png");
             ::close(::mkstemp(left.data()));
             FileUtils::getInstance().removeInterruptedWrites();
         },
         "temporary file of interrupted saves"},
        {"a path outside the game's folders",
         [](auto&) { FileUtils::getInstance().fullPathForFilename("../outside.txt"); },
         "FileUtils: refused \"../outside.txt\""},
        {"a missing sound", [](auto&) { SimpleAudioEngine::getInstance()->playEffect("missing.mp3"); },
         "\"missing.mp3\" not found, nothing plays"},
        {"a missing shape file",
         [](auto&) { gbox2d::GB2ShapeCache::getInstance()->addShapesWithFile("missing.plist"); },
         "Shape-file not found: missing.plist"},
        {"a missing particle file", [](auto&) { ParticleSystemQuad::create("missing.plist"); },
         "ParticleSystemQuad: \"missing.plist\" could not be read"},
        {"a sentence with no translation", [](auto&) { VeskMultiLanguageString("No such sentence"); },
         "Translated string \"No such sentence\" is missing"},
        {"a host method that is not there",
         [](auto&) {
             JniMethodInfo info;
             JniHelper::getStaticMethodInfo(info, "no/Such", "method", "()V");
         },
         "Failed to find static method id of method in class no/Such"},
        {"a listener registered twice",
         [](ConsoleLines& t) {
             Node* node = t.addedNode();
             auto* listener = EventListenerTouchOneByOne::create();
             auto* dispatcher = Director::getInstance()->getEventDispatcher();
             dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
             // Same listener and same node as the call above; the first registration is there only
             // to make this one a duplicate.
             dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
         },
         "EventDispatcher: listener is already registered"},
        {"a skeleton whose atlas is missing",
         [](auto&) { SkeletonDataCache::createSkeletonAnimation("kit.json", "missing.atlas", 1.f); },
         "\"kit.json\" shows nothing"},
        {"a skeleton when every cache slot is taken",
         [](ConsoleLines& t) {
             // Each pass writes the same atlas text under a new name, many/1.atlas, then
             // many/2.atlas and so on, so that no pass asks for a pair already used. The expected
             // words spell out 199, so a change to the number of slots has to be made there too.
             for (int i = 1; i <= SkeletonDataCache::kSlotCount; ++i) {
                 const std::string atlas = "many/" + std::to_string(i) + ".atlas";
                 t.files.write(atlas, kittest::SkeletonFiles::atlasText());
                 t.stage.layer->addChild(SkeletonDataCache::createSkeletonAnimation("kit.json", atlas, 1.f));
             }
         },
         "SkeletonDataCache: all 199 slots taken"},
    };
    // All rows run on one fixture, so the nodes, files and cache entries a row leaves are still
    // there for the next. The row that fills the cache stands last for that reason: a skeleton row
    // placed after it would find no free slot.
    for (const Row& row : rows) play(row, true);
}

TEST_F(ConsoleLines, TheRunningCommentaryStaysOffTheConsole) {
    const Row rows[] = {
        {"a skeleton read from the cache",
         [](ConsoleLines& t) {
             // Two passes over the same skeleton and atlas: SetUp has cleared the cache, so only
             // the second can find the pair there and write the line.
             for (int i = 0; i < 2; ++i)
                 t.stage.layer->addChild(
                     SkeletonDataCache::createSkeletonAnimation("kit.json", "kit.atlas", 1.f));
         },
         "kit.atlas Created From Cache Animations"},
        {"a share that has finished", [](auto&) { saveShareCallback(); }, "Sharing Done"},
        {"a screen sent to the analytics", [](auto&) { GoogleAnalytics::sendScreen("Mainscreen"); },
         "GoogleAnalyticsJni: called"},
    };
    // With false the checks turn round: each line must be at Commentary level and hidden from the
    // quiet console, yet still shown with --verbose.
    for (const Row& row : rows) play(row, false);
}
