/*
 * Builds small skeletons and atlases from text held in this unit and checks how the engine reads,
 * poses, plays and draws them. Atlas text gives regions, and the JSON reader looks attachments up
 * in that atlas to make skeleton data. From the data come either a bare Skeleton, posed by
 * applying an animation at a chosen time, or a SkeletonAnimation node in the running scene, whose
 * tracks move on as the tests step the Director frame by frame. The drawing tests add painted
 * pictures for the atlas pages and read single pixels back from a rendered scene. Expected numbers
 * are worked out by hand from the set-up pose, so a change to the fixture text shifts the values
 * in many tests. The last test reads the real asset pack instead, where there is one.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Curve.h"
#include "engine/skeleton/RegionAttachment.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::spine;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

// One frame at 60 per second. Tests count time in whole frames of this length, so frames(30) is
// 0.5 s and frames(60) is exactly the length of "wave".
constexpr float kStep = 1.f / 60.f;

// Two pages, so that regions are known to land on the right one.
const char* const kAtlas = R"(
fixture.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
torso
  rotate: false
  xy: 0, 0
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1
hand
  rotate: false
  xy: 20, 0
  size: 10, 10
  orig: 10, 10
  offset: 0, 0
  index: -1

second.png
size: 32,16
format: RGBA8888
filter: Nearest,Nearest
repeat: xy
packed
  rotate: true
  xy: 4, 2
  size: 10, 6
  orig: 14, 8
  offset: 1, 2
  index: 3
)";

// A fragment, not a whole document: both layouts paste it between their header and their skins. A
// bone has to be listed after its parent, since the reader looks the parent up among the bones
// read so far.
const char* const kBonesAndSlots = R"(
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 50, "rotation": 90, "length": 40},
    {"name": "arm", "parent": "body", "x": 30, "length": 20}
  ],
  "slots": [
    {"name": "torso", "bone": "body", "attachment": "torso"},
    {"name": "hand", "bone": "arm", "color": "ff000080", "attachment": "hand", "blend": "additive"}
  ])";

// The torso's -90 undoes the body's 90 degrees, which is why the picture stands upright, and its x
// of 20 runs along the body, so the centre lies at 50 + 20 = 70. "fist" has no region of its own
// and borrows "hand" through "path"; its scaleX of 2 makes it twice as wide.
const char* const kSkinAttachments = R"({
    "torso": {"torso": {"x": 20, "rotation": -90, "width": 20, "height": 40}},
    "hand": {"hand": {"width": 10, "height": 10},
             "fist": {"path": "hand", "width": 10, "height": 10, "scaleX": 2}}
  })";

// The set-up pose: root at the origin; "body" 50 up, turned 90 degrees so that
// its X axis points up; "arm" 30 along the body, so at (0, 80) in the world.
// "torso" is upright around (0, 70), 20 x 40; "hand" is 10 x 10 around the arm,
// half transparent red. "wave" lasts 1 s: the arm turns 0 -> 80 (its first
// key's curve is the parameter), the root moves to (100, -20), the hand shows
// "fist" from 0.5 s and fades out. "idle" keys the body up to 0.75 s but an
// event at 2.0 s makes it 2.0 s long. "spin" turns the arm from 170 to -170.
std::string skeleton37(const std::string& curve = "") {
    // The curve text goes inside the arm's first rotate key, after "angle", with the comma
    // supplied here. An empty curve adds nothing, and the key is then linear.
    return std::string(R"({
  "skeleton": {"spine": "3.7.94", "width": 40, "height": 100},)") +
           kBonesAndSlots + R"(,
  "skins": {"default": )" +
           kSkinAttachments + R"(},
  "animations": {
    "wave": {
      "bones": {
        "arm": {"rotate": [{"time": 0, "angle": 0)" +
           (curve.empty() ? "" : ", " + curve) + R"(}, {"time": 1, "angle": 80}]},
        "root": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 100, "y": -20}]}
      },
      "slots": {"hand": {
        "attachment": [{"time": 0.5, "name": "fist"}],
        "color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "ffffff00"}]
      }}
    },
    "idle": {
      "bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.75, "angle": 10}]}},
      "events": [{"time": 2.0, "name": "step"}]
    },
    "spin": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 170}, {"time": 1, "angle": -170}]}}}
  }
})";
}

// The same skeleton in the 3.8 layout: skins as an array, rotate keys by
// "value", Bezier curves as "curve" plus "c2".."c4".
std::string skeleton38(const std::string& curve = "") {
    // First keys leave out "time" here, and the root's first translate key is an empty object:
    // both must read as 0. The curve goes before "value", so the comma follows it. "idle" and
    // "spin" keep "angle", so the reader has to take both names for a rotate key's value.
    return std::string(R"({
  "skeleton": {"spine": "3.8.99", "width": 40, "height": 100},)") +
           kBonesAndSlots + R"(,
  "skins": [{"name": "default", "attachments": )" +
           kSkinAttachments + R"(}],
  "animations": {
    "wave": {
      "bones": {
        "arm": {"rotate": [{)" +
           (curve.empty() ? "" : curve + ", ") + R"("value": 0}, {"time": 1, "value": 80}]},
        "root": {"translate": [{}, {"time": 1, "x": 100, "y": -20}]}
      },
      "slots": {"hand": {
        "attachment": [{"time": 0.5, "name": "fist"}],
        "color": [{"color": "ffffffff"}, {"time": 1, "color": "ffffff00"}]
      }}
    },
    "idle": {
      "bones": {"body": {"rotate": [{}, {"time": 0.75, "angle": 10}]}},
      "events": [{"time": 2.0, "name": "step"}]
    },
    "spin": {"bones": {"arm": {"rotate": [{"angle": 170}, {"time": 1, "angle": -170}]}}}
  }
})";
}

// An x(t) = t parameterisation: y(0.5) = 0.125 and y(0.25) = 1/64.
const char* const kEaseIn37 = R"("curve": [0.33333333, 0, 0.66666667, 0])";
// The same two control points as above, (1/3, 0) and (2/3, 0), spread over four flat fields in the
// order x1, y1, x2, y2. On the arm's turn of 80 degrees they give 80 * 0.125 = 10 at 0.5 s and 80
// / 64 = 1.25 at 0.25 s.
const char* const kEaseIn38 = R"("curve": 0.33333333, "c2": 0, "c3": 0.66666667, "c4": 0)";

// Brings an angle into one turn from 0, so that 180 and -180 compare equal. fmod keeps the sign of
// its input, hence the second step: -185 stays -185 and becomes 175.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    return d < 0.f ? d + 360.f : d;
}

// Gives each test a fresh scene, a sandbox holding the fixture files, and the atlas already
// parsed. Tests of the data go through read() and pose a Skeleton by hand; tests of the clock go
// through node() and frames().
class SkeletonTest : public ::testing::Test {
protected:
    // The Director is a singleton, so it is reset before the new scene runs, or a test would start
    // with the scene and clock of the one before. The atlas is given twice: as a file for node()
    // and parsed from text for read(). If the ASSERT fails, gtest does not run the test body, so
    // tests use the atlas without checking it.
    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        files.asset("fixture.atlas", kAtlas);
        files.asset("fixture.json", skeleton37());
        atlas = Atlas::createFromText(kAtlas, "");
        ASSERT_TRUE(atlas);
    }
    // gtest calls this before the fixture's members are destroyed, so the Director is reset while
    // the atlas and the sandbox still exist.
    void TearDown() override { Director::getInstance()->reset(); }

    // On a failure this reports the reader's own reason and still returns null, because an EXPECT
    // does not stop the test. The reader is gone once this returns; the data does not need it any
    // longer.
    std::unique_ptr<SkeletonData> read(const std::string& text, float scale = 1.f) {
        SkeletonJson reader(atlas.get());
        reader.setScale(scale);
        auto data = reader.readSkeletonData(text);
        EXPECT_TRUE(data) << reader.getError();
        return data;
    }
    // Time passes for a node only through here: each pass hands the Director one fixed step, so
    // results do not depend on how fast the machine runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kStep);
    }
    // Reads the fixture from the sandbox files, not from the parsed atlas member, so each node
    // loads its own data. It joins the running scene at once, ready to be moved by frames().
    SkeletonAnimation* node() {
        auto* n = SkeletonAnimation::createWithJsonFile("fixture.json", "fixture.atlas");
        scene->addChild(n);
        return n;
    }
    // An empty track reads as "(none)", so a comparison that fails prints what was playing instead
    // of following a null pointer.
    static std::string currentName(SkeletonAnimation* n, int track) {
        TrackEntry* e = n->getCurrent(track);
        return e ? e->getAnimation()->getName() : "(none)";
    }

    FileSandbox files;
    LogCapture logs;
    // A bare pointer, set in SetUp and good until TearDown resets the Director.
    Scene* scene = nullptr;
    std::unique_ptr<Atlas> atlas;
};

// --- atlas -------------------------------------------------------------------

TEST_F(SkeletonTest, AtlasReadsPagesAndRegions) {
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const AtlasPage& second = *atlas->getPages()[1];
    EXPECT_EQ(second.name, "second.png");
    EXPECT_EQ(second.width, 32);
    EXPECT_FALSE(second.linearFilter);
    EXPECT_TRUE(second.repeatX && second.repeatY);

    AtlasRegion* hand = atlas->findRegion("hand");
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->page, atlas->getPages()[0].get());
    // Texture coordinates are fractions of the page with v counted from the top: the region starts
    // 20 pixels into a page of 64, and its lower edge is 10 pixels down.
    EXPECT_FLOAT_EQ(hand->u, 20.f / 64.f);
    EXPECT_FLOAT_EQ(hand->v2, 10.f / 64.f);

    AtlasRegion* packed = atlas->findRegion("packed");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->page, &second);
    EXPECT_TRUE(packed->rotate);
    // The original size stays as the file gives it, 14 wide, although the region is packed on its
    // side; only the footprint in the page swaps width and height.
    EXPECT_EQ(packed->originalWidth, 14);
    EXPECT_EQ(packed->offsetY, 2);
    EXPECT_EQ(packed->index, 3);
    // A turned region's footprint in the page is height x width.
    EXPECT_FLOAT_EQ(packed->u2, (4.f + 6.f) / 32.f);
    // The corner is at (4, 2) and the 10 x 6 picture takes 6 across and 10 down, so the far edges
    // are 10 / 32 and 12 / 16.
    EXPECT_FLOAT_EQ(packed->v2, (2.f + 10.f) / 16.f);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

// The right edge is x plus width. In 32-bit integers 2147483647 + 4 would come round to about
// -2147483645, putting the far edge before the near one. Floats that large lie hundreds apart, so
// adding 4 changes nothing and both edges come out equal, which is why the checks allow equality.
TEST(SkeletonAtlas, ARegionFarOutsideItsPageKeepsItsFootprintInOrder) {
    auto a =
        Atlas::createFromText("page.png\nsize: 4, 4\nfar\n  xy: 2147483647, 2147483646\n  size: 4, 4\n", "");
    ASSERT_TRUE(a);
    const AtlasRegion* far = a->findRegion("far");
    ASSERT_TRUE(far);
    EXPECT_GE(far->u2, far->u);  // equal in float, never wrapped below
    EXPECT_GE(far->v2, far->v);
}

// Page pictures are looked for beside the atlas, so the folder is put in front of the page's name.
// No such picture is in the sandbox: the page is left without a texture and the atlas still loads.
TEST_F(SkeletonTest, AtlasPagesAreNamedFromTheAtlasFolder) {
    files.asset("chars/girl.atlas", kAtlas);
    std::string error;
    auto a = Atlas::createFromFile("chars/girl.atlas", &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->getPages()[0]->textureName, "chars/fixture.png");
    EXPECT_EQ(a->getPages()[0]->texture, nullptr);
}

// Unlike an unknown key, a value that does not parse, or a field before the first page, fails the
// whole atlas. The reason has to name the file, and the line where one is expected, counted from
// 1. An empty file counts as one that cannot be read, while one of blank lines is read and found
// to have no pages.
TEST_F(SkeletonTest, MalformedAtlasesFailWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "cannot read"},
        {"\n\n  \n", "no pages"},
        {"size: 4,4\npage.png\n", "line 1"},
        {"page.png\nsize: 4,4\nr\n  xy: a, b\n", "line 4: bad value for \"xy\""},
        {"page.png\nr\n  size: 4\n", "bad value for \"size\""},
        {"page.png\nr\n  rotate: maybe\n", "bad value for \"rotate\""},
        {"page.png\nr\n  orig: -3, 4\n", "bad value for \"orig\""},
    };
    for (const Case& c : cases) {
        files.asset("bad.atlas", c.text);
        std::string error;
        EXPECT_EQ(Atlas::createFromFile("bad.atlas", &error), nullptr) << c.text;
        EXPECT_NE(error.find("bad.atlas"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(Atlas::createFromFile("missing.atlas", &error), nullptr);
    EXPECT_NE(error.find("missing.atlas"), std::string::npos);
}

// One damaged line of a good atlas: a key the reader does not know is
// skipped, and a region left without its corner or size is left out rather
// than drawn from some other part of the page; each is one warning naming the
// atlas and the line. The atlas itself still loads, with its other regions.
TEST_F(SkeletonTest, DamagedAtlasLinesAreNamedAndSkipped) {
    struct Case {
        const char* good;                                // a line of the fixture atlas
        const char* broken;                              // what it became
        std::vector<std::vector<std::string>> warnings;  // the texts of each line, in order
        // Whether "hand" can still be placed. Without "size" it falls back on "orig", which comes
        // to the same for an untrimmed region. In the lost-colon case the stray region begins
        // before "orig", so that field goes to the stray one, and "hand" is left with neither and
        // is dropped.
        bool handKept;
    } cases[] = {
        {"  size: 10, 10",
         "  3ize: 10, 10",
         {{"line 17 (\"3ize: 10, 10\")", "unknown key \"3ize\"", "line skipped"},
          {"line 14 (\"hand\")", "no \"size\"", "its \"orig\" size used"}},
         true},
        {"  xy: 20, 0",
         "  yx: 20, 0",
         {{"line 16 (\"yx: 20, 0\")", "unknown key \"yx\""}, {"line 14 (\"hand\")", "no \"xy\"", "skipped"}},
         false},
        // Its colon lost, a line reads as the name of a region of its own.
        {"  size: 10, 10",
         "  size 10, 10",
         {{"line 14 (\"hand\")", "no \"size\"", "skipped"},
          {"line 17 (\"size 10, 10\")", "no \"xy\" nor \"size\"", "skipped"}},
         false},
        // Fields with a default: the region is placed all the same.
        {"  orig: 10, 10", "  oirg: 10, 10", {{"line 18 (\"oirg: 10, 10\")", "unknown key \"oirg\""}}, true},
        {"  index: -1\nhand",
         "  !ndex: -1\nhand",
         {{"line 13 (\"!ndex: -1\")", "unknown key \"!ndex\""}},
         true},
        {"filter: Linear,Linear",
         "fi1ter: Linear,Linear",
         {{"line 5 (\"fi1ter: Linear,Linear\")", "unknown key \"fi1ter\"", "page \"fixture.png\""}},
         true},
    };
    // Only messages naming this atlas are kept, with their level, so that whatever else is logged
    // while loading does not upset the counts.
    std::vector<std::pair<std::string, LogLevel>> lines;
    const int sink = addLogSink([&](const std::string& l, LogLevel level) {
        if (l.find("damaged.atlas") != std::string::npos) lines.emplace_back(l, level);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        std::string text = kAtlas;
        const size_t at = text.find(c.good);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.good).size(), c.broken);
        files.asset("damaged.atlas", text);
        lines.clear();
        std::string error;
        auto damaged = Atlas::createFromFile("damaged.atlas", &error);
        ASSERT_TRUE(damaged) << error;
        // The count is exact: a warning too many fails as surely as one missing. It also stops the
        // test before the loop below could index past the expected list.
        ASSERT_EQ(lines.size(), c.warnings.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].second, LogLevel::Warning) << lines[i].first;
            for (const std::string& part : c.warnings[i])
                EXPECT_NE(lines[i].first.find(part), std::string::npos)
                    << lines[i].first << "\nwant: " << part;
        }
        AtlasRegion* hand = damaged->findRegion("hand");
        EXPECT_EQ(hand != nullptr, c.handKept);
        // Whichever line was damaged, a region that is kept must have the geometry of the
        // undamaged atlas, not merely exist.
        if (hand) {
            EXPECT_EQ(hand->originalWidth, 10);
            EXPECT_FLOAT_EQ(hand->u, 20.f / 64.f);
            EXPECT_FLOAT_EQ(hand->v2, 10.f / 64.f);
        }
        ASSERT_TRUE(damaged->findRegion("torso"));
        EXPECT_FLOAT_EQ(damaged->findRegion("torso")->u2, 20.f / 64.f);
        ASSERT_TRUE(damaged->findRegion("packed"));
    }
    // Later layouts leave out what has a default and place regions by bounds:
    // nothing to say about them.
    files.asset("damaged.atlas",
                "page.png\nsize: 8,8\npma: true\nr\n  bounds: 2, 2, 4, 4\n  split: 1, 1, 1, 1\n");
    lines.clear();
    auto later = Atlas::createFromFile("damaged.atlas");
    ASSERT_TRUE(later);
    ASSERT_TRUE(later->findRegion("r"));
    // "bounds" gives corner and size in one line, and with no "orig" the size of 4 stands for the
    // original width as well.
    EXPECT_EQ(later->findRegion("r")->originalWidth, 4);
    EXPECT_TRUE(lines.empty()) << lines[0].first;
    // A trimmed region is smaller than its original: without its size it
    // cannot be placed, whatever its "orig" says.
    std::string trimmed = kAtlas;
    // The 13 characters are the length of the text searched for. "packed" is 10 x 6 cut from 14 x
    // 8, so taking "orig" for the missing size would cover pixels outside the region, unlike for
    // "hand" above.
    trimmed.replace(trimmed.find("  size: 10, 6"), 13, "  s1ze: 10, 6");
    files.asset("damaged.atlas", trimmed);
    lines.clear();
    auto cut = Atlas::createFromFile("damaged.atlas");
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->findRegion("packed"));
    // The unknown key is reported first, when its line is read; the missing size can be known only
    // once the region has ended.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].first.find("region \"packed\" has no \"size\", so it cannot be placed; skipped"),
              std::string::npos)
        << lines[1].first;
    removeLogSink(sink);
}

// --- skeleton data -----------------------------------------------------------

TEST_F(SkeletonTest, SetupPoseWorldPositions) {
    auto data = read(skeleton37());
    // A new Skeleton already has its set-up pose and world positions worked out: they are read
    // here with no update in between.
    Skeleton skeleton(*data);
    Bone* arm = skeleton.findBone("arm");
    ASSERT_TRUE(arm);
    EXPECT_NEAR(arm->getWorldX(), 0.f, 1e-4f);
    EXPECT_NEAR(arm->getWorldY(), 80.f, 1e-4f);
    // World rotation adds up the parents' turns: the arm's own 0 on top of the body's 90.
    EXPECT_NEAR(arm->getWorldRotationX(), 90.f, 1e-4f);
    EXPECT_FLOAT_EQ(arm->getRotation(), 0.f);  // local, relative to the body

    Rect box = skeleton.getBounds();  // torso [-10, 10] x [50, 90] holds the hand
    EXPECT_NEAR(box.getMinX(), -10.f, 1e-4f);
    EXPECT_NEAR(box.getMaxX(), 10.f, 1e-4f);
    EXPECT_NEAR(box.getMinY(), 50.f, 1e-4f);
    EXPECT_NEAR(box.getMaxY(), 90.f, 1e-4f);

    Slot* hand = skeleton.findSlot("hand");
    ASSERT_TRUE(hand && hand->getAttachment());
    EXPECT_EQ(hand->getAttachment()->getName(), "hand");
    EXPECT_NEAR(hand->color.a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(hand->color.g, 0.f);
    EXPECT_EQ(hand->getData().blendMode, BlendMode::Additive);
    // Names must match in case too, and an unknown name gives null instead of an error.
    EXPECT_EQ(skeleton.findBone("Arm"), nullptr);
    EXPECT_EQ(skeleton.findSlot("cap_1"), nullptr);
}

// At half scale the body sits at 25 and the arm 15 further up, so the arm is at 40. Positions
// inside animations shrink as well, with the root's 100 becoming 50, while angles stay as they
// are: the arm still turns 80.
TEST_F(SkeletonTest, ReadScaleMultipliesLengthsAndPositionsOnly) {
    auto data = read(skeleton37(), 0.5f);
    const BoneData* body = data->findBone("body");
    EXPECT_FLOAT_EQ(body->y, 25.f);
    EXPECT_FLOAT_EQ(body->length, 20.f);
    EXPECT_FLOAT_EQ(body->rotation, 90.f);
    EXPECT_FLOAT_EQ(data->getWidth(), 20.f);

    Skeleton skeleton(*data);
    EXPECT_NEAR(skeleton.findBone("arm")->getWorldY(), 40.f, 1e-4f);
    EXPECT_NEAR(skeleton.getBounds().size.height, 20.f, 1e-4f);
    data->findAnimation("wave")->apply(skeleton, 1.f, false);
    EXPECT_FLOAT_EQ(skeleton.findBone("root")->getX(), 50.f);
    EXPECT_FLOAT_EQ(skeleton.findBone("arm")->getRotation(), 80.f);
}

TEST_F(SkeletonTest, AnimationsKeepFileOrderAndLastKeyDuration) {
    auto data = read(skeleton37());
    std::vector<std::string> names;
    for (const auto& a : data->getAnimations()) names.push_back(a->getName());
    // Sorting by name would put "idle" first; the order in the file has to survive.
    EXPECT_EQ(names, (std::vector<std::string>{"wave", "idle", "spin"}));
    EXPECT_FLOAT_EQ(data->findAnimation("wave")->getDuration(), 1.f);
    EXPECT_FLOAT_EQ(data->findAnimation("idle")->getDuration(), 2.f);  // the event counts
    // Lookup is exact: neither another case nor a trailing space is forgiven.
    EXPECT_EQ(data->findAnimation("Wave"), nullptr);
    EXPECT_EQ(data->findAnimation("wave "), nullptr);
}

// One moment of "wave" and the arm angle expected there. The two strings write the same curve in
// the two layouts, and both empty means linear keys.
struct HalfwayCase {
    const char* name;
    std::string curve37, curve38;
    float at;
    float armRotation;
};

// The arm runs from 0 to 80 degrees in one second, so a linear key gives 80 * 0.25 = 20 at 0.25 s.
// A stepped key holds 0 up to the next key, even at 0.99 s. Past the last key the curve no longer
// matters and the value stays at 80.
TEST_F(SkeletonTest, KeysBetweenTimesFollowTheirCurveInBothForms) {
    const HalfwayCase cases[] = {
        {"linear", "", "", 0.5f, 40.f},
        {"linear early", "", "", 0.25f, 20.f},
        {"stepped", R"("curve": "stepped")", R"("curve": "stepped")", 0.99f, 0.f},
        {"bezier", kEaseIn37, kEaseIn38, 0.5f, 10.f},
        {"bezier early", kEaseIn37, kEaseIn38, 0.25f, 1.25f},
        {"at the last key", kEaseIn37, kEaseIn38, 1.f, 80.f},
        {"after the end", R"("curve": "stepped")", R"("curve": "stepped")", 5.f, 80.f},
    };
    for (const auto& c : cases) {
        for (const std::string& text : {skeleton37(c.curve37), skeleton38(c.curve38)}) {
            auto data = read(text);
            ASSERT_TRUE(data);
            Skeleton skeleton(*data);
            data->findAnimation("wave")->apply(skeleton, c.at, false);
            // The local rotation can be read straight after apply(); only world values need
            // updateWorldTransform() first.
            EXPECT_NEAR(skeleton.findBone("arm")->getRotation(), c.armRotation, 1e-3f) << c.name;
            // The translate keys are linear in every case.
            float p = std::min(c.at, 1.f);
            EXPECT_NEAR(skeleton.findBone("root")->getX(), 100.f * p, 1e-3f) << c.name;
            EXPECT_NEAR(skeleton.findBone("root")->getY(), -20.f * p, 1e-3f) << c.name;
        }
    }
}

// Reference: y at x by plain bisection on the curve's parameter.
float bezierReference(float x, float cx1, float cy1, float cx2, float cy2) {
    // One coordinate of a cubic Bezier running from 0 to 1. The first end point is 0, so its term
    // drops out, and the last is 1, which leaves t cubed.
    auto at = [](double t, double p1, double p2) {
        return 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
    };
    double lo = 0, hi = 1;
    // The choice in brackets picks which bound receives the midpoint: the lower one if x there is
    // still too small, otherwise the upper. This needs x to rise with t, which holds for control x
    // values in 0..1. Sixty halvings narrow the range to the limit of a double.
    for (int i = 0; i < 60; ++i) ((at((lo + hi) / 2, cx1, cx2) < x) ? lo : hi) = (lo + hi) / 2;
    return static_cast<float>(at(lo, cy1, cy2));
}

TEST(SkeletonCurve, BezierMatchesItsCurveEvenWhereItIsFlat) {
    const float curves[][4] = {
        {0.25f, 0.1f, 0.25f, 1.f},  // the editor's default ease
        {1.f, 0.f, 0.f, 1.f},       // x stalls at the middle
        {0.f, 1.f, 1.f, 0.f},       // x stalls at both ends
        {0.f, 1.f, 0.f, 1.f},       // x = t^3: Newton crawls near the start
        {0.9f, -0.5f, 0.1f, 1.5f},  // y overshoots
    };
    for (const auto& c : curves) {
        Curve curve = Curve::bezier(c[0], c[1], c[2], c[3]);
        // A step of 1/64 is exact in binary, so the sum gathers no error and the loop really
        // reaches 1, giving 65 points.
        for (float x = 0.f; x <= 1.f; x += 1.f / 64.f)
            EXPECT_NEAR(curve.apply(x), bezierReference(x, c[0], c[1], c[2], c[3]), 1e-4f)
                << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " at " << x;
        // The start must be exactly 0, so that a key's own value comes back unchanged at its time.
        EXPECT_EQ(curve.apply(0.f), 0.f);
        EXPECT_NEAR(curve.apply(1.f), 1.f, 1e-6f);
    }
    // Control x values past 0..1 would run time backwards; they are clamped.
    EXPECT_NEAR(Curve::bezier(1.5f, 0.f, -0.5f, 1.f).apply(0.5f), bezierReference(0.5f, 1.f, 0.f, 0.f, 1.f),
                1e-4f);
    // A stepped curve stays at 0 right up to the next key; the jump comes from the next key taking
    // over, not from the curve.
    EXPECT_EQ(Curve::stepped().apply(0.999f), 0.f);
}

TEST_F(SkeletonTest, SlotKeysSwitchAttachmentsAndFadeColour) {
    auto data = read(skeleton37());
    Skeleton skeleton(*data);
    Slot* hand = skeleton.findSlot("hand");
    const Animation* wave = data->findAnimation("wave");

    wave->apply(skeleton, 0.25f, false);
    EXPECT_EQ(hand->getAttachment()->getName(), "hand");  // before the first key: set-up
    // Alpha falls from 1 to 0 over the second, so a quarter in it is 0.75. The set-up alpha of 128
    // / 255 is replaced, not multiplied.
    EXPECT_NEAR(hand->color.a, 0.75f, 1e-5f);
    EXPECT_EQ(hand->color.g, 1.f);  // colour keys are absolute
    wave->apply(skeleton, 0.5f, false);
    // A key counts from its exact time on: at 0.5 s the switch keyed at 0.5 s has happened.
    EXPECT_EQ(hand->getAttachment()->getName(), "fist");

    // Undoes both kinds of slot key, attachment and colour, without building a new skeleton.
    skeleton.setSlotsToSetupPose();
    EXPECT_EQ(hand->getAttachment()->getName(), "hand");
    EXPECT_NEAR(hand->color.a, 128.f / 255.f, 1e-6f);
}

// From 170 to -170 the plain difference is -340, which is wrapped to +20. Halfway is then 180 and
// a quarter of the way 175; the long way round would pass through 0 and 85 instead.
TEST_F(SkeletonTest, RotationBetweenKeysTakesTheShortWay) {
    auto data = read(skeleton37());
    Skeleton skeleton(*data);
    data->findAnimation("spin")->apply(skeleton, 0.5f, false);
    EXPECT_NEAR(wrapDegrees(skeleton.findBone("arm")->getRotation()), 180.f, 1e-3f);
    data->findAnimation("spin")->apply(skeleton, 0.25f, false);
    EXPECT_NEAR(wrapDegrees(skeleton.findBone("arm")->getRotation()), 175.f, 1e-3f);
}

// Pins the two layouts to each other instead of to fixed numbers, so a default or field name
// handled in only one of them shows up as a difference.
TEST_F(SkeletonTest, BothLayoutsReadAlike) {
    auto a = read(skeleton37(kEaseIn37));
    auto b = read(skeleton38(kEaseIn38));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->getSkins().size(), b->getSkins().size());
    ASSERT_TRUE(a->getDefaultSkin() && b->getDefaultSkin());
    // The three are "torso", "hand" and "fist"; the count is of attachments, not of slots.
    EXPECT_EQ(a->getDefaultSkin()->size(), 3u);
    EXPECT_EQ(b->getDefaultSkin()->size(), 3u);
    // Both skeletons are used for all the animations without going back to the set-up pose. What
    // "wave" leaves behind, such as the moved root, carries over into "idle" and "spin", but in
    // the same way on both sides.
    Skeleton sa(*a), sb(*b);
    for (const char* anim : {"wave", "idle", "spin"}) {
        EXPECT_FLOAT_EQ(a->findAnimation(anim)->getDuration(), b->findAnimation(anim)->getDuration());
        for (float t : {0.f, 0.3f, 0.5f, 0.8f, 1.f}) {
            a->findAnimation(anim)->apply(sa, t, false);
            b->findAnimation(anim)->apply(sb, t, false);
            // apply() changes local values only; without this the world positions compared below
            // would still be those of the step before.
            sa.updateWorldTransform();
            sb.updateWorldTransform();
            for (size_t i = 0; i < sa.getBones().size(); ++i) {
                const Bone &x = sa.getBones()[i], &y = sb.getBones()[i];
                EXPECT_NEAR(x.getWorldX(), y.getWorldX(), 1e-4f) << anim << " " << t;
                EXPECT_NEAR(x.getWorldY(), y.getWorldY(), 1e-4f) << anim << " " << t;
                EXPECT_NEAR(x.getA(), y.getA(), 1e-5f) << anim << " " << t;
                EXPECT_NEAR(x.getC(), y.getC(), 1e-5f) << anim << " " << t;
            }
            for (size_t i = 0; i < sa.getSlots().size(); ++i) {
                const Slot &x = sa.getSlots()[i], &y = sb.getSlots()[i];
                EXPECT_EQ(x.color, y.color);
                ASSERT_TRUE(x.getAttachment() && y.getAttachment());
                EXPECT_EQ(x.getAttachment()->getName(), y.getAttachment()->getName());
            }
        }
    }
}

TEST_F(SkeletonTest, RegionAttachmentSpansTheOriginalSizeOfAStrippedRegion) {
    // "packed" is 10 x 6 of a 14 x 8 original, 1 right and 2 up inside it; an
    // attachment 28 x 16 doubles it.
    auto data =
        read(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "p"}],
        "skins": {"default": {"s": {"p": {"path": "packed", "width": 28, "height": 16}}}}})");
    ASSERT_TRUE(data);
    Skeleton skeleton(*data);
    // Around the origin the doubled original covers -14..14 by -8..8. The packed part starts 2 * 1
    // in from the left and 2 * 2 up from the bottom, so the box runs from (-12, -4) to (8, 8).
    Rect box = skeleton.getBounds();
    EXPECT_FLOAT_EQ(box.getMinX(), -14.f + 2.f);
    EXPECT_FLOAT_EQ(box.getMinY(), -8.f + 4.f);
    EXPECT_FLOAT_EQ(box.size.width, 20.f);
    EXPECT_FLOAT_EQ(box.size.height, 12.f);
}

TEST_F(SkeletonTest, UnreadableSkeletonsFailWithAReasonThatNamesTheCulprit) {
    const std::string good = skeleton37();
    // Damages the good skeleton in one place, at the first match. The text searched for must stand
    // in skeleton37() letter for letter, so a change to the fixture's wording has to be made in
    // the cases below too.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Each reason names the missing bone, slot or region itself, not just the kind of fault.
    // Taking the root out checks the order rule for bones, as the body then names a parent that
    // has not been read. In the last case the old key list moves under another name, so the text
    // stays valid JSON and only the type is wrong.
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"bones\": [", "not valid JSON"},
        {"empty", "", "cannot read"},
        {"top level array", "[1, 2]", "top level"},
        {"bones not an array", R"({"bones": {"name": "root"}})", "\"bones\" is not an array"},
        {"unknown parent", edit(R"("parent": "root", "y")", R"("parent": "hips", "y")"), "\"hips\""},
        {"child before parent", edit(R"({"name": "root"},)", ""), "parent bone not found: \"root\""},
        {"unknown slot bone", edit(R"("bone": "arm")", R"("bone": "elbow")"), "\"elbow\""},
        {"unknown skin slot", edit(R"("torso": {"torso")", R"("chest": {"torso")"), "\"chest\""},
        {"unknown region", edit(R"("path": "hand")", R"("path": "glove")"), "\"glove\""},
        {"unknown animation bone", edit(R"("arm": {"rotate")", R"("leg": {"rotate")"), "\"leg\""},
        {"unknown animation slot", edit(R"("slots": {"hand")", R"("slots": {"mitt")"), "\"mitt\""},
        {"keys not an array", edit(R"("translate": [)", R"("translate": {"x": 1}, "t": [)"), "translate"},
    };
    for (const Case& c : cases) {
        files.asset("bad.json", c.text);
        SkeletonJson reader(atlas.get());
        EXPECT_EQ(reader.readSkeletonDataFile("bad.json"), nullptr) << c.name;
        EXPECT_NE(reader.getError().find("bad.json"), std::string::npos)
            << c.name << ": " << reader.getError();
        EXPECT_NE(reader.getError().find(c.reason), std::string::npos) << c.name << ": " << reader.getError();
    }
    SkeletonJson reader(atlas.get());
    EXPECT_EQ(reader.readSkeletonDataFile("missing.json"), nullptr);
    EXPECT_NE(reader.getError().find("missing.json"), std::string::npos);
    // The same reader has just failed on a missing file. A later success must also clear the old
    // error, or callers would see a reason for a load that worked.
    EXPECT_TRUE(reader.readSkeletonDataFile("fixture.json"));
    EXPECT_EQ(reader.getError(), "");
}

// A value of the wrong type is treated as if it were left out, not converted: the string "12"
// gives 0 for x and null gives 1 for scaleX. A single odd field therefore does not cost the whole
// skeleton.
TEST_F(SkeletonTest, StrayValuesReadAsDefaults) {
    auto data = read(R"({"bones": [{"name": "root", "x": "12", "scaleX": null, "rotation": true}],
        "slots": [{"name": "s", "bone": "root", "color": "zz", "attachment": 5}],
        "skins": {"default": {"s": {"m": {"type": "mesh", "vertices": [1, 2]}}}},
        "animations": {"a": {"bones": {"root": {"rotate": [{"time": "1", "angle": 9, "curve": [1, 2]}]}}}}})");
    ASSERT_TRUE(data);
    const BoneData* root = data->findBone("root");
    EXPECT_EQ(root->x, 0.f);
    EXPECT_EQ(root->scaleX, 1.f);
    EXPECT_EQ(data->findSlot("s")->color, Color());
    EXPECT_EQ(data->findSlot("s")->attachmentName, "");
    EXPECT_EQ(data->getDefaultSkin()->size(), 0u);  // meshes are not kept
    Skeleton skeleton(*data);
    // The key's time is the string "1", which reads as 0, so the key already applies at time 0.
    // Had it been taken as 1, the bone would still be at its set-up angle.
    data->findAnimation("a")->apply(skeleton, 0.f, false);
    EXPECT_FLOAT_EQ(skeleton.findBone("root")->getRotation(), 9.f);
}

TEST_F(SkeletonTest, DeeplyNestedSectionsAreReadWithoutRunningOutOfStack) {
    // Sections that are not applied still count towards the length; a damaged
    // file may nest them far deeper than any export does.
    const int depth = 200000;
    // At 200000 levels, a walk that called itself for each level would be likely to overflow the
    // stack. The length expected below is the event's 1.5 s, so the time of 2 at the very bottom
    // is not counted.
    std::string nested = std::string(depth, '[') + R"({"time": 2})" + std::string(depth, ']');
    auto data =
        read(R"({"bones": [{"name": "root"}], "animations": {"a": {"events": [{"time": 1.5}], "deep": )" +
             nested + "}}}");
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->findAnimation("a")->getDuration(), 1.5f);
}

// --- tracks on the clock -----------------------------------------------------

TEST_F(SkeletonTest, QueuedAnimationsStartWhenTheirTimeComes) {
    SkeletonAnimation* n = node();
    ASSERT_TRUE(n->setAnimation(1, "wave", false));
    // A delay of 0 means "when the entry before it ends" and is turned into that time at once,
    // here the 1 s of "wave". A positive delay is kept as it is and counts from the start of the
    // entry before.
    TrackEntry* idle = n->addAnimation(1, "idle", false, 0.f);   // at the end of wave, 1.0 s
    TrackEntry* wave = n->addAnimation(1, "wave", false, 0.5f);  // 0.5 s after idle starts
    ASSERT_TRUE(idle && wave);
    EXPECT_FLOAT_EQ(idle->getDelay(), 1.f);
    EXPECT_FLOAT_EQ(wave->getDelay(), 0.5f);
    // Frame counts add up: 59 frames are just short of 1 s and the 60th makes the switch. Another
    // 30 frames are the 0.5 s delay, so the second switch falls on frame 90.
    const std::pair<int, const char*> timeline[] = {{59, "wave"}, {1, "idle"}, {29, "idle"}, {1, "wave"}};
    for (auto [count, expected] : timeline) {
        frames(count);
        EXPECT_EQ(currentName(n, 1), expected) << "frame " << Director::getInstance()->getTotalFrames();
    }
    EXPECT_EQ(n->getCurrent(1), wave);
    EXPECT_NEAR(n->getCurrent(1)->getTrackTime(), 0.f, 1e-5f);  // no time lost over the switches
    // Tracks are independent, so queueing on track 1 leaves track 0 empty.
    EXPECT_EQ(n->getCurrent(0), nullptr);
}

TEST_F(SkeletonTest, AfterALoopingEntryTheQueueWaitsForTheEndOfTheCurrentLoop) {
    SkeletonAnimation* n = node();
    n->setAnimation(0, "wave", true);
    frames(90);  // 1.5 s: in the second loop
    TrackEntry* next = n->addAnimation(0, "idle", true, 0.f);
    // The loop running at 1.5 s ends at 2 s. The delay is measured from the start of the playing
    // entry, so it is 2 and not the 0.5 s still to wait.
    EXPECT_FLOAT_EQ(next->getDelay(), 2.f);
    TrackEntry* after = n->addAnimation(0, "spin", false, 0.f);
    EXPECT_FLOAT_EQ(after->getDelay(), 2.f);  // one loop of a queued looping entry
    // 90 + 29 frames is one short of 2 s, and the next frame switches. "idle" then holds for its
    // own 2 s, another 120 frames.
    frames(29);
    EXPECT_EQ(currentName(n, 0), "wave");
    frames(1);
    EXPECT_EQ(currentName(n, 0), "idle");
    frames(119);
    EXPECT_EQ(currentName(n, 0), "idle");
    frames(1);
    EXPECT_EQ(currentName(n, 0), "spin");
}

TEST_F(SkeletonTest, SettingReplacesWhatPlaysAndDropsTheQueue) {
    SkeletonAnimation* n = node();
    n->setAnimation(1, "idle", false);
    n->addAnimation(1, "spin", false, 0.f);
    frames(10);
    TrackEntry* wave = n->setAnimation(1, "wave", false);
    EXPECT_EQ(n->getCurrent(1), wave);
    EXPECT_EQ(wave->getNext(), nullptr);
    // Over 3 s, long enough for the queued "spin" to have started 2 s into "idle" had it survived.
    // "wave" itself ended after 1 s and is still the current entry.
    frames(200);
    EXPECT_EQ(currentName(n, 1), "wave");
}

TEST_F(SkeletonTest, AnEndedEntryHoldsItsLastPoseAndAClearedTrackKeepsThePose) {
    SkeletonAnimation* n = node();
    n->setAnimation(1, "wave", false);
    frames(30);
    EXPECT_NEAR(n->findBone("root")->getX(), 50.f, 1e-3f);
    Bone* arm = n->findBone("arm");  // 30 up the body from (50, 40), turned 40 of its 80 degrees
    EXPECT_NEAR(arm->getWorldX(), 50.f, 1e-3f);
    EXPECT_NEAR(arm->getWorldY(), 70.f, 1e-3f);
    EXPECT_NEAR(arm->getWorldRotationX(), 130.f, 1e-3f);
    frames(150);
    EXPECT_EQ(currentName(n, 1), "wave");
    EXPECT_TRUE(n->getCurrent(1)->isComplete());
    EXPECT_FLOAT_EQ(n->findBone("root")->getX(), 100.f);
    // Clearing stops the playing but does not touch the bones: the root stays at 100 until the
    // set-up pose is asked for.
    n->clearTrack(1);
    frames(5);
    EXPECT_EQ(n->getCurrent(1), nullptr);
    EXPECT_FLOAT_EQ(n->findBone("root")->getX(), 100.f);
    n->setToSetupPose();
    EXPECT_FLOAT_EQ(n->findBone("root")->getX(), 0.f);
    EXPECT_NEAR(n->findBone("arm")->getWorldY(), 80.f, 1e-4f);  // world follows at once
}

TEST_F(SkeletonTest, ADelayedFirstEntryWaitsAndUnknownNamesAreRefused) {
    SkeletonAnimation* n = node();
    n->addAnimation(2, "wave", false, 0.5f);
    frames(29);
    EXPECT_FLOAT_EQ(n->findBone("root")->getX(), 0.f);
    frames(31);
    // On an empty track the delay counts from the moment of adding. After 60 frames the animation
    // has run for 0.5 s, hence half of the root's 100.
    EXPECT_NEAR(n->findBone("root")->getX(), 50.f, 1e-3f);

    EXPECT_EQ(n->setAnimation(1, "Wave", false), nullptr);
    EXPECT_EQ(n->addAnimation(1, "nothing", false, 0.f), nullptr);
    // A negative track is refused with null, just like an unknown name, and no refusal leaves an
    // entry behind on track 1.
    EXPECT_EQ(n->setAnimation(-1, "wave", false), nullptr);
    EXPECT_EQ(n->getCurrent(1), nullptr);
    EXPECT_EQ(logs.count({"animation not found", "\"Wave\""}), 1);
}

// An idle loop that asks every step for an animation the skeleton lacks.
TEST_F(SkeletonTest, AnUnknownAnimationIsLoggedOncePerSkeletonAndName) {
    SkeletonAnimation* girl = node();
    SkeletonAnimation* other = node();
    for (int step = 0; step < 22; ++step) {
        EXPECT_EQ(girl->addAnimation(0, "Idle", false, 0.f), nullptr);
        EXPECT_EQ(girl->setAnimation(0, "Idle", true), nullptr);
        frames(1);
    }
    girl->setAnimation(0, "Idle_EB", false);
    other->setAnimation(0, "Idle", false);
    EXPECT_EQ(logs.count({"animation not found", "\"Idle\""}), 2) << "once for each skeleton";
    EXPECT_EQ(logs.count({"animation not found", "\"Idle_EB\""}), 1);
    EXPECT_NE(girl->setAnimation(0, "wave", false), nullptr) << "a known name still plays";
}

// The two scales multiply: 2 * 0.5 plays at normal speed, so 15 frames are 0.25 s of the animation
// and a quarter of the root's 100.
TEST_F(SkeletonTest, TimeScalesSpeedUpTheClock) {
    SkeletonAnimation* n = node();
    n->setTimeScale(2.f);
    n->setAnimation(0, "wave", false)->setTimeScale(0.5f);
    frames(15);
    EXPECT_NEAR(n->findBone("root")->getX(), 25.f, 1e-3f);
}

// --- the node ------------------------------------------------------------------

// Reads a bone in its own update, as a picture riding on the bone does.
class BoneReader : public Node {
public:
    // Updates run in the order nodes asked for them, so this must be built after the skeleton node
    // to read the bone in its new place.
    explicit BoneReader(Bone* bone) : bone_(bone) { scheduleUpdate(); }
    void update(float) override { seen = bone_->getWorldX(); }
    // Starts at a value the bone does not take in this animation, so an update that never ran
    // cannot pass for a bone at 0.
    float seen = -1.f;

private:
    // Borrowed from the skeleton node. The reader is a child of that node, so the two stay
    // together.
    Bone* bone_;
};

TEST_F(SkeletonTest, NodeUpdatesBeforeNodesBuiltAfterIt) {
    SkeletonAnimation* n = node();
    n->setAnimation(0, "wave", false);
    auto* reader = new BoneReader(n->findBone("arm"));
    reader->autorelease();
    n->addChild(reader);
    for (int i = 0; i < 20; ++i) {
        frames(1);
        // Compared exactly, because it must be this frame's value: reading one frame late would be
        // off by 100 / 60, about 1.7. The check after the loop makes sure that the bone moved at
        // all.
        ASSERT_EQ(reader->seen, n->findBone("arm")->getWorldX()) << "frame " << i;
    }
    EXPECT_GT(reader->seen, 10.f);
}

TEST_F(SkeletonTest, SlotAlphaIsWritableAndHiddenSlotsLeaveTheBoundingBox) {
    SkeletonAnimation* n = node();
    n->setPosition(200.f, 100.f);
    Slot* torso = n->findSlot("torso");
    ASSERT_TRUE(torso);
    // The colour field and getColor() show the same value, so game code may hide a part by writing
    // the field. With alpha 0 the torso no longer counts in the box.
    torso->color.a = 0.f;
    EXPECT_EQ(n->findSlot("torso")->getColor().a, 0.f);
    Rect box = n->getBoundingBox();  // the hand alone: 10 x 10 around (0, 80)
    EXPECT_NEAR(box.getMinX(), 195.f, 1e-3f);
    EXPECT_NEAR(box.getMaxY(), 185.f, 1e-3f);
    frames(3);
    EXPECT_EQ(torso->color.a, 0.f);  // no animation keys it
    n->findSlot("hand")->setColor(Color(1, 1, 1, 0));
    // With nothing visible the box shrinks to no size at the node's position, and it contains no
    // point, not even its own corner, so a tap cannot hit a fully hidden skeleton.
    box = n->getBoundingBox();
    EXPECT_EQ(box.size, Size::ZERO);
    EXPECT_EQ(box.origin, Vec2(200.f, 100.f));
    EXPECT_FALSE(box.containsPoint(Vec2(200.f, 100.f)));
}

TEST_F(SkeletonTest, BoundingBoxFollowsAnimationScaleAndMirroring) {
    SkeletonAnimation* n = node();
    n->setPosition(200.f, 100.f);
    n->setScale(2.f);
    n->setAnimation(1, "wave", false);
    frames(60);                      // root at (100, -20); the hand has faded out
    Rect box = n->getBoundingBox();  // torso [90, 110] x [30, 70], doubled
    // Scaled first, then moved: 90 * 2 + 200 = 380 for the left edge and 30 * 2 + 100 = 160 for
    // the bottom.
    EXPECT_NEAR(box.getMinX(), 380.f, 1e-2f);
    EXPECT_NEAR(box.getMaxX(), 420.f, 1e-2f);
    EXPECT_NEAR(box.getMinY(), 160.f, 1e-2f);
    EXPECT_NEAR(box.getMaxY(), 240.f, 1e-2f);

    // Mirroring turns 90..110 into -220..-180, so the edges swap places and have to be put back in
    // order: the box is -20..20, still with a positive width.
    n->setScaleX(-2.f);
    box = n->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -20.f, 1e-2f);
    EXPECT_NEAR(box.getMaxX(), 20.f, 1e-2f);
    EXPECT_TRUE(box.containsPoint(Vec2(0.f, 200.f)));

    n->setScale(0.f);
    EXPECT_FALSE(n->getBoundingBox().containsPoint(Vec2(200.f, 100.f)));
}

// Bone positions are in the node's own space and leave out its scale and mirroring. A child placed
// at a bone gets those from its parent node; if the bone had them too, they would be applied
// twice.
TEST_F(SkeletonTest, BonesStayInTheNodeSpaceWhenTheNodeIsScaledAndMirrored) {
    SkeletonAnimation* n = node();
    n->setPosition(300.f, 40.f);
    n->setScale(-0.5f, 2.f);
    frames(1);
    Bone* arm = n->findBone("arm");
    EXPECT_NEAR(arm->getWorldX(), 0.f, 1e-4f);
    EXPECT_NEAR(arm->getWorldY(), 80.f, 1e-4f);
    EXPECT_NEAR(arm->getWorldScaleX(), 1.f, 1e-5f);
    auto* child = Node::create();
    child->setPosition(arm->getWorldX() + 10.f, arm->getWorldY());
    n->addChild(child);
    Vec2 inScene = child->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(inScene.x, 300.f - 5.f, 1e-3f);  // the offset is mirrored with the node
    EXPECT_NEAR(inScene.y, 40.f + 160.f, 1e-3f);
}

TEST_F(SkeletonTest, NodeLeavesDataItDoesNotOwn) {
    auto data = read(skeleton37());
    {
        // Without a second argument the node only borrows the data, which must therefore outlive
        // it.
        auto* n = SkeletonAnimation::createWithData(data.get());
        scene->addChild(n);
        n->setAnimation(0, "wave", true);
        frames(5);
        EXPECT_EQ(n->getSkeletonData(), data.get());
        n->removeFromParent();
        frames(1);  // the node is gone
    }
    // The data is whole: another node can be built from it.
    auto* again = SkeletonAnimation::createWithData(data.get());
    scene->addChild(again);
    EXPECT_NEAR(again->findBone("arm")->getWorldY(), 80.f, 1e-4f);
    EXPECT_FLOAT_EQ(again->findAnimation("idle")->getDuration(), 2.f);

    // With true the node takes the data over and frees it. release() gives up the pointer's own
    // claim, or the data would be deleted twice.
    auto* owner = SkeletonAnimation::createWithData(read(skeleton37()).release(), true);
    scene->addChild(owner);
    owner->removeFromParent();
    frames(1);  // frees its data (a leak checker would see it otherwise)
}

// A failed load still gives a usable node: lookups and play requests return null, the rest do
// nothing, and the box is an empty one at the node's position. Callers can tell the two apart with
// isLoaded(), while the log carries one line naming the file at fault.
TEST_F(SkeletonTest, UnreadableFilesGiveAnEmptyNodeThatNamesTheFile) {
    files.asset("broken.json", "{ not json");
    struct Case {
        const char* json;
        const char* atlas;
        const char* named;
    } cases[] = {
        {"fixture.json", "nothing.atlas", "nothing.atlas"},
        {"nothing.json", "fixture.atlas", "nothing.json"},
        {"broken.json", "fixture.atlas", "broken.json"},
    };
    for (const Case& c : cases) {
        // "nothing" and "fixture" names recur between cases, so the lines of the case before must
        // go or the count of 1 would not hold.
        logs.clear();
        auto* n = SkeletonAnimation::createWithJsonFile(c.json, c.atlas);
        ASSERT_NE(n, nullptr);
        scene->addChild(n);
        n->setPosition(10.f, 20.f);
        EXPECT_FALSE(n->isLoaded());
        EXPECT_EQ(logs.count({"SkeletonAnimation", "cannot read", c.named}), 1) << c.named;
        EXPECT_EQ(n->findBone("Hand"), nullptr);
        EXPECT_EQ(n->findSlot("cap_1"), nullptr);
        EXPECT_EQ(n->setAnimation(1, "Idle", false), nullptr);
        EXPECT_EQ(n->addAnimation(1, "Idle", false, 0.f), nullptr);
        EXPECT_EQ(n->findAnimation("Idle"), nullptr);
        n->setToSetupPose();
        n->clearTracks();
        frames(2);
        EXPECT_EQ(n->getBoundingBox(), Rect(10.f, 20.f, 0.f, 0.f));
    }
    EXPECT_TRUE(node()->isLoaded());
    EXPECT_FALSE(SkeletonAnimation::createWithData(nullptr)->isLoaded());
}

// --- drawing -------------------------------------------------------------------

// PNG bytes of a picture painted pixel by pixel (y from the top), written by
// cairo itself.
std::string pagePng(int w, int h, const std::function<Color4B(int, int)>& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // cairo wants a flush before its pixels are touched directly and mark_dirty after, or it may
    // go on using what it held before.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = paint(x, y);  // opaque or fully clear, so premultiplying changes nothing
            // Rows are reached by the surface's stride, which may be larger than 4 bytes a pixel.
            // A pixel is one 32-bit word in the machine's byte order with alpha in the top byte,
            // so writing whole words is right on any machine.
            reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] =
                (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    cairo_surface_mark_dirty(s);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* out, const unsigned char* d, unsigned int n) {
            // cairo hands the file over in several pieces, so each is appended to the string
            // passed in as the closure.
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(d), n);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

constexpr Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kWhite(255, 255, 255, 255),
    kClear(0, 0, 0, 0);

// Adds painted page pictures to the fixture. The base class writes no pictures, so its tests see
// geometry only, and the pixel tests belong here.
class SkeletonDrawTest : public SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        // The texture cache is shared by the whole process. Emptying it before and after keeps a
        // picture of the same name in one test from being served in another.
        TextureCache::getInstance()->removeAllTextures();
        // "torso" red, "hand" white; "packed" (rotated, at 4, 2) holds a 10 x 6
        // picture turned clockwise whose left half is red and right half green,
        // so its footprint's top rows are red.
        files.asset("fixture.png", pagePng(64, 64, [](int x, int y) {
                        // These rectangles repeat the "xy" and "size" lines of the atlas text, y
                        // from the top; a change to one must be made in the other.
                        if (x < 20 && y < 40) return kRed;
                        if (x >= 20 && x < 30 && y < 10) return kWhite;
                        return kClear;
                    }));
        files.asset("second.png", pagePng(32, 16, [](int x, int y) {
                        // The footprint is 6 wide and 10 high from (4, 2), so x runs 4..9 and y
                        // 2..11. The split at row 7 is the middle of the ten rows, which is the
                        // middle of the picture's width once it is turned back.
                        if (x < 4 || x >= 10 || y < 2 || y >= 12) return kClear;
                        return y < 7 ? kRed : kGreen;
                    }));
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        SkeletonTest::TearDown();
    }
    // The scene on a 100 x 120 blue canvas; (x, y) in canvas points, y up.
    Color4B pixelAt(int x, int y) {
        // Renders the whole scene anew on each call, so a change to a node shows at the next call
        // without running a frame. Row 0 of the image is the top, so y = 0 is read from row 119.
        RefPtr<Image> image = renderSceneToImage(scene, Size(100, 120), Color4F(0, 0, 1, 1));
        return image->getPixel(x, 119 - y);
    }
};

TEST_F(SkeletonDrawTest, DrawsRegionsWithTheNodeAndItsChildren) {
    SkeletonAnimation* n = node();
    ASSERT_TRUE(n->getSkeletonData()->findSlot("torso"));
    n->setPosition(50.f, 0.f);  // torso over [40, 60] x [50, 90], hand [45, 55] x [75, 85]
    EXPECT_EQ(pixelAt(42, 60), kRed);
    EXPECT_EQ(pixelAt(30, 60), Color4B(0, 0, 255, 255));
    // The hand adds half of red (white tinted red at alpha 0.5) to the torso's red.
    EXPECT_EQ(pixelAt(50, 80), kRed);

    files.asset("green.png", pagePng(4, 4, [](int, int) { return kGreen; }));
    Sprite* child = Sprite::create("green.png");
    ASSERT_TRUE(child);
    child->setPosition(0.f, 20.f);
    n->addChild(child);
    EXPECT_EQ(pixelAt(50, 20), kGreen);

    // Halving the height also halves the child's offset from 20 to 10, and leaves the point at y =
    // 70, inside the torso before, over bare background.
    n->setScale(-1.f, 0.5f);  // torso over [40, 60] x [25, 45]; the child at (50, 10)
    EXPECT_EQ(pixelAt(50, 35), kRed);
    EXPECT_EQ(pixelAt(50, 70), Color4B(0, 0, 255, 255));
    EXPECT_EQ(pixelAt(50, 10), kGreen);

    // The node's opacity reaches its slots: at 0 the red torso is gone and the blue shows.
    n->setOpacity(0);
    EXPECT_EQ(pixelAt(50, 35), Color4B(0, 0, 255, 255));
}

TEST_F(SkeletonDrawTest, SlotColourAndBlendModeReachThePicture) {
    SkeletonAnimation* n = node();
    n->setPosition(50.f, 0.f);
    // The torso is hidden because red added to full red would show nothing; over blue the hand's
    // own share can be measured.
    n->findSlot("torso")->color.a = 0.f;
    // Additive: half of red on top of blue.
    Color4B hand = pixelAt(50, 80);
    // Red is 255 at the slot's alpha of about one half, with one step allowed for rounding. Blue
    // stays at 255, where normal blending would have halved it.
    EXPECT_NEAR(hand.r, 128, 1);
    EXPECT_EQ(hand.b, 255);
    // The tint multiplies each channel of the slot's colour. The hand is pure red, so a tint
    // without red leaves nothing to add.
    n->setColor(Color3B(0, 255, 255));  // the node's tint takes the red away
    EXPECT_EQ(pixelAt(50, 80), Color4B(0, 0, 255, 255));
}

TEST_F(SkeletonDrawTest, ARotatedRegionIsDrawnUpright) {
    std::string error;
    // Loaded again from the file because the fixture's own atlas was parsed before the pictures
    // were written.
    auto loaded = Atlas::createFromFile("fixture.atlas", &error);  // with its pictures
    ASSERT_TRUE(loaded) << error;
    ASSERT_TRUE(loaded->findRegion("packed")->page->texture);
    SkeletonJson reader(loaded.get());
    auto data = reader.readSkeletonData(R"({"bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "attachment": "p"}],
        "skins": {"default": {"s": {"p": {"path": "packed", "width": 28, "height": 16}}}}})");
    ASSERT_TRUE(data) << reader.getError();
    auto* n = SkeletonAnimation::createWithData(data.get());
    scene->addChild(n);
    // Twice the 14 x 8 original around (50, 60): the 10 x 6 packed pixels over
    // [38, 58] x [56, 68], red on the left, green on the right.
    n->setPosition(50.f, 60.f);
    // The colours meet at x = 48, so the two samples lie on either side of it. A picture drawn
    // still on its side would have them one above the other, and one turned the wrong way would
    // swap them.
    EXPECT_EQ(pixelAt(42, 62), kRed);
    EXPECT_EQ(pixelAt(54, 62), kGreen);
    EXPECT_EQ(pixelAt(35, 62), Color4B(0, 0, 255, 255));
    // The atlas and the data are locals of this test and end before TearDown runs. The node
    // borrows the data, so it leaves the scene first.
    n->removeFromParent();
}

// --- the game's own skeletons ------------------------------------------------

TEST(SkeletonAssets, TheGamesSkeletonsLoad) {
    const std::string dir = ICETRUCK_ASSET_DIR;
    // The pack may be absent from a checkout, and the test is then skipped, not failed. One atlas
    // stands for the whole pack.
    if (!std::filesystem::exists(dir + "/Main.atlas")) GTEST_SKIP() << "no asset pack in " << dir;
    auto& fu = FileUtils::getInstance();
    // Search paths belong to the shared FileUtils, so the old ones are kept here and put back at
    // the end for the tests that follow.
    auto oldPaths = fu.getSearchPaths();
    fu.setSearchPaths({dir});
    LogCapture logs;
    for (const char* name : {"Ice_cream_Girl", "Boy", "1", "Main", "Girl_Run"}) {
        std::string error;
        auto atlas = Atlas::createFromFile(std::string(name) + ".atlas", &error);
        ASSERT_TRUE(atlas) << error;
        SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonDataFile(std::string(name) + ".json");
        ASSERT_TRUE(data) << reader.getError();
        EXPECT_FALSE(data->getBones().empty()) << name;
        EXPECT_FALSE(data->getAnimations().empty()) << name;
        for (const auto& a : data->getAnimations())
            EXPECT_GT(a->getDuration(), 0.f) << name << " " << a->getName();
        Skeleton skeleton(*data);
        // A width above 0 shows that the set-up pose has at least one visible attachment with a
        // region behind it, not just bones.
        EXPECT_GT(skeleton.getBounds().size.width, 0.f) << name;
        // Warnings about damaged atlas lines quote the atlas name, which this text matches. The
        // log is not cleared between skeletons, so the count covers those already read.
        EXPECT_EQ(logs.count({".atlas\""}), 0) << "the pack's atlases have no damaged lines";
    }
    fu.setSearchPaths(oldPaths);
}

}  // namespace
