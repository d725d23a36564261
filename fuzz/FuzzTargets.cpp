/*
 * Feeds arbitrary bytes to the engine's loaders and then uses what they made: draws it, steps it,
 * or writes it back and reads it again. setUp() must run first, since it makes the folders where
 * place() puts an input and points the engine at them. A caller then picks a function from
 * targets() or findTarget() and passes it data and size. The engine's state sits in process-wide
 * singletons, so targets reload or clear what they use, several of them through tidy(), to keep
 * one input from affecting the next.
 */
#include "FuzzTargets.h"

#include <box2d/box2d.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/Application.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Replay.h"
#include "frame/Globals.h"
#include "frame/Language.h"
#include "kit/GB2ShapeCache.h"
#include "kit/Physics.h"

namespace fs = std::filesystem;
using namespace engine;

namespace fuzzing {

namespace {

// An empty `root` means setUp() has not run. `assets` and `writable` end in a slash, because file
// names are appended to them directly. packAtlas stays null when setUp() got no asset folder.
struct Sandbox {
    std::string root, assets, writable;
    // Every page and region of the pack's skeleton atlases in one atlas, so
    // that any of the pack's skeleton files finds its regions.
    std::unique_ptr<spine::Atlas> packAtlas;
};

Sandbox& sandbox() {
    // Built on first use and kept until the process ends, so the exit handler set in setUp() can
    // still read the path.
    static Sandbox box;
    return box;
}

// Writes the input where the loader looks for `name` (an asset, unless
// `writable`).
void place(const std::string& name, const uint8_t* data, size_t size, bool writable = false) {
    const Sandbox& box = sandbox();
    // Truncating matters because names are reused: a shorter input must not keep the tail of a
    // longer one. The stream closes on return, so the bytes are in the file before a loader opens
    // it.
    std::ofstream out((writable ? box.writable : box.assets) + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Built with the size, so zero bytes inside the input are kept instead of ending the string.
std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Draws a node the way the screen does, onto a small canvas.
void draw(Node* node) {
    Canvas canvas(64, 64);
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The canvas is a local, so it has to be popped again before this function returns.
    renderer->pushTarget(&canvas);
    node->visit(renderer, DrawState{});
    renderer->popTarget(&canvas);
}

// Lets go of what one input made: nodes, pictures, cached outlines.
void tidy() {
    // Callers close the scope that holds their RefPtrs before they call this, so that their own
    // references are already gone when the pool and the texture cache are emptied.
    Director::getInstance()->reset();
    AutoreleasePool::getInstance().clear();
    TextureCache::getInstance()->removeAllTextures();
}

void plistValues(const uint8_t* data, size_t size) {
    place("fuzz.plist", data, size);
    FileUtils& files = FileUtils::getInstance();
    Value root;
    if (!files.loadPlist("fuzz.plist", root)) return;
    // What was read must write back and read again.
    if (root.getType() == Value::Type::MAP && files.writeValueMapToFile(root.asValueMap(), "round.plist")) {
        Value again;
        // The full path names the copy in the writable folder. The two values are not compared:
        // the second load is run for its own sake.
        files.loadPlist(files.getWritablePath() + "round.plist", again);
    }
}

// The file must be in place before the first reload(), which makes the store read it. After the
// typed reads, a value is set and flushed, and the second reload() reads the file that the store
// itself wrote.
void settings(const uint8_t* data, size_t size) {
    place(UserDefault::kFileName, data, size, true);
    UserDefault::reload();
    UserDefault* store = UserDefault::getInstance();
    store->getBoolForKey("IsLocalAppLanguage", false);
    store->getIntegerForKey("MyMultiLanguageID", 0);
    store->getStringForKey("SpineIndex", "");
    store->getDoubleForKey("d", 0.0);
    store->setIntegerForKey("fuzz", static_cast<int>(size));
    store->flush();
    UserDefault::reload();
    // Removes the set-aside file if there is one, so it does not stay for the next input; when
    // there is none, the call merely fails.
    std::remove((sandbox().writable + UserDefault::kFileName + ".corrupt").c_str());
}

void strings(const uint8_t* data, size_t size) {
    place("MultiLanguage.plist", data, size);
    // Has to come between writing the file and loading the strings, as the same name is used for
    // every input.
    FileUtils::getInstance().purgeCachedEntries();
    LoadTranslatedStrings();
    std::vector<std::string> keys = {"Play", ""};
    for (const auto& [key, value] : *towerPositions) {
        // Stops at seven keys: the two fixed ones, of which the second is empty, and up to five
        // from the table.
        if (keys.size() > 6) break;
        keys.push_back(key);
    }
    // Tries the first id, the English one and the last, so both ends of the range are covered.
    for (const int id : {0, kEnglishID, kLanguageCount - 1}) {
        UserDefault::getInstance()->setBoolForKey("IsLocalAppLanguage", true);
        UserDefault::getInstance()->setIntegerForKey("MyMultiLanguageID", id);
        for (const auto& key : keys) VeskMultiLanguageString(key);
    }
}

void particles(const uint8_t* data, size_t size) {
    place("fuzz_particle.plist", data, size);
    {
        RefPtr<Scene> scene(Scene::create());
        ParticleSystemQuad* system = ParticleSystemQuad::create("fuzz_particle.plist");
        system->setPosition(32, 32);
        scene->addChild(system);
        Director::getInstance()->runWithScene(scene.get());
        // Twenty steps of 1/15 s give about 1.3 s of particle life, drawn four times, after steps
        // 5, 10, 15 and 20.
        for (int i = 0; i < 20; ++i) {
            Director::getInstance()->mainLoop(1.f / 15.f);
            if (i % 5 == 4) draw(scene.get());
        }
    }
    tidy();
}

void shapes(const uint8_t* data, size_t size) {
    place("fuzz_shapes.plist", data, size);
    auto* cache = gbox2d::GB2ShapeCache::getInstance();
    // Leaves only this input's outlines in the shared cache, so the loop below does not build
    // bodies from an earlier one.
    cache->clear();
    AddGB2ShapeFile("fuzz_shapes.plist");
    b2World world(b2Vec2(0.f, -10.f));
    float x = 100.f;
    // Each outline is built twice, at heights 300 and 100 with the last argument true and then
    // false. Outlines stand 50 apart, starting at x = 100.
    for (const auto& [name, outline] : cache->getShapeObjects()) {
        AddBodyUsingShapes(&world, nullptr, name.c_str(), x, 300.f, true);
        AddBodyUsingShapes(&world, nullptr, name.c_str(), x, 100.f, false);
        x += 50.f;
    }
    // One second of simulation, with 8 velocity and 3 position iterations per step.
    for (int i = 0; i < 60; ++i) world.Step(1.f / 60.f, 8, 3);
    cache->clear();
}

void skeleton(const uint8_t* data, size_t size) {
    spine::Atlas* atlas = sandbox().packAtlas.get();
    // Without a pack atlas there are no regions to attach, so the target does nothing when setUp()
    // got an empty asset folder.
    if (!atlas) return;
    spine::SkeletonJson json(atlas);
    std::unique_ptr<spine::SkeletonData> read = json.readSkeletonData(text(data, size));
    if (!read) return;
    // The names are copied out now because release() below leaves `read` empty. Four at most,
    // which bounds the time one input takes.
    std::vector<std::string> animations;
    for (const auto& a : read->getAnimations())
        if (animations.size() < 4) animations.push_back(a->getName());
    {
        RefPtr<spine::SkeletonAnimation> node(spine::SkeletonAnimation::createWithData(read.release(), true));
        node->setPosition(32, 8);
        for (const auto& name : animations) {
            node->setAnimation(0, name, true);
            // Four updates of 0.25 s play one second of each animation before it is drawn.
            for (int i = 0; i < 4; ++i) node->update(0.25f);
            draw(node.get());
            node->getBoundingBox();
        }
        // Also draws the skeleton with no animation's changes left on it.
        node->setToSetupPose();
        draw(node.get());
    }
    tidy();
}

void atlas(const uint8_t* data, size_t size) {
    {
        // The atlas lives in this inner scope, so it is gone before tidy() empties the texture
        // cache.
        std::unique_ptr<spine::Atlas> a = spine::Atlas::createFromText(text(data, size), "");
        if (!a) return;
        a->loadTextures();
        for (const auto& region : a->getRegions()) a->findRegion(region->name);
    }
    tidy();
}

void png(const uint8_t* data, size_t size) {
    {
        RefPtr<Image> image(Image::create());
        // The same bytes go through both ways of reading a picture: Image here, then Texture2D. A
        // pixel is read only if the first succeeded.
        if (image->initWithImageData(data, size)) image->getPixel(0, 0);
        RefPtr<Texture2D> texture(new Texture2D());
        texture->release();  // the RefPtr holds the only reference
        std::string error;
        // Decodes still pending are finished here, while the texture is alive, so that none of
        // this input's work runs on into the next one.
        if (texture->initWithPngData(std::vector<unsigned char>(data, data + size), "fuzz.png", error))
            Texture2D::finishPendingDecodes();
    }
    tidy();
}

// The replay target plays what parses against an empty scene that takes
// touches and keys, for at most two seconds of game time.
class TouchApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Scene* scene = Scene::create();
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [](Touch*, Event*) { return true; };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
        Director::getInstance()->runWithScene(scene);
        return true;
    }
};

void replay(const uint8_t* data, size_t size) {
    std::vector<testing::ReplayCommand> commands;
    std::string error;
    if (!testing::parseReplay(text(data, size), commands, error)) return;
    // The script reader allows times up to 24 h, and a lone "86400 end" would run 5,184,000
    // frames. With later commands dropped, a run takes about 120 at most.
    std::erase_if(commands, [](const testing::ReplayCommand& c) { return c.t > 2.0; });
    std::ostringstream trace;
    testing::TraceWriter writer(trace);
    // Puts each command's name through the JSON writer. Names are filled only by shot lines and
    // may hold bytes that are not valid UTF-8, which the writer has to replace.
    for (const auto& c : commands) writer.write(TraceEvent{c.t, "shot", {{"name", Value(c.name)}}});
    testing::HarnessOptions options;
    // Naming a folder keeps the harness from making a temporary one for each input.
    options.writableDir = sandbox().writable;
    testing::Harness harness(options);
    TouchApp app;
    harness.boot(app);
    // The null shot callback is allowed: runReplay tests it and passes over shot lines.
    testing::runReplay(harness, commands, nullptr);
}

}  // namespace

const std::vector<Target>& targets() {
    // Built once and never changed, so the pointers findTarget() gives out stay valid while the
    // program runs.
    static const std::vector<Target> all = {
        {"plist", plistValues},  {"settings", settings}, {"strings", strings},
        {"particle", particles}, {"shapes", shapes},     {"skeleton", skeleton},
        {"atlas", atlas},        {"png", png},           {"replay", replay},
    };
    return all;
}

// Compares names exactly and answers null for an unknown one, so callers must check.
const Target* findTarget(const std::string& name) {
    for (const auto& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

// Makes the sandbox, points the engine's singletons at it and joins the pack's atlases. Only the
// first call counts: a later one returns at once, even with another asset folder.
void setUp(const std::string& assetDir) {
    Sandbox& box = sandbox();
    if (!box.root.empty()) return;
    std::string pattern = (fs::temp_directory_path() / "icetruck-fuzz-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the writable data(). Without a
    // folder nothing can run, so failure ends the process.
    if (!mkdtemp(pattern.data())) std::abort();
    box.root = pattern;
    box.assets = box.root + "/assets/";
    box.writable = box.root + "/writable/";
    fs::create_directories(box.assets);
    fs::create_directories(box.writable);
    // The sandbox goes when the process ends.
    std::atexit([] { fs::remove_all(sandbox().root); });
    setLogToStderr(false);
    // The sandbox comes first in the search order, so an input placed as "MultiLanguage.plist" is
    // found ahead of a file of that name in the pack.
    std::vector<std::string> folders = {box.assets};
    if (!assetDir.empty()) folders.push_back(assetDir);
    FileUtils::getInstance().setSearchPaths(folders);
    FileUtils::getInstance().setWritablePath(box.writable);
    // Comes after the writable path is set, so that the store reads from the sandbox.
    UserDefault::reload();
    Director::getInstance()->reset();
    if (!assetDir.empty()) {
        std::string atlasText;
        std::error_code ec;
        // With the error_code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(assetDir, ec))
            if (entry.path().extension() == ".atlas") {
                // Appended piece by piece: gcc 12 warns (wrongly) about a
                // restrict overlap in the chain of string additions.
                atlasText += '\n';
                // The bare file name is enough because assetDir is one of the search folders. The
                // newlines around each piece keep one file's last line from running into the next
                // file's first.
                atlasText += FileUtils::getInstance().getStringFromFile(entry.path().filename());
                atlasText += '\n';
            }
        box.packAtlas = spine::Atlas::createFromText(atlasText, "");
        if (box.packAtlas) box.packAtlas->loadTextures();
    }
}

}  // namespace fuzzing
