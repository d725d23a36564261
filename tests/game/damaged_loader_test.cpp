// Damaged files that once stopped the game, fed to the game's own loaders:
// the shape cache (then bodies stepped in a world, where Box2D's asserts
// fired) and the translated strings.

#include <gtest/gtest.h>

#include "frame/Globals.h"
#include "frame/Language.h"
#include "kit/GB2ShapeCache.h"
#include "kit/Physics.h"
#include "support/Reproducers.h"
#include "support/SparseFiles.h"
#include "support/TempDir.h"

using namespace engine;
using gbox2d::GB2ShapeCache;
using testsupport::FileSandbox;
using testsupport::LogCapture;
using testsupport::reproducer;

namespace {

std::string circleFile(const std::string& radius, const std::string& position,
                       const std::string& density = "1") {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict><key>format</key>"
           "<integer>1</integer><key>ptm_ratio</key><real>32</real></dict><key>bodies</key><dict><key>c</key>"
           "<dict><key>fixtures</key><array><dict><key>fixture_type</key><string>CIRCLE</string>"
           "<key>density</key><real>" +
           density +
           "</real><key>friction</key><real>0.5</real><key>restitution</key><real>0</real>"
           "<key>circle</key><dict><key>radius</key><real>" +
           radius + "</real><key>position</key><string>" + position +
           "</string></dict></dict></array></dict></dict></dict></plist>";
}

// The outline as a dynamic bullet body falling onto another for a second (the
// time-of-impact solver runs between them); its number of fixtures.
int fixturesAfterAFall(const std::string& outline) {
    b2World world(b2Vec2(0, -10));
    AddBodyUsingShapes(&world, nullptr, outline.c_str(), 384, 100, false);
    b2Body* body = AddBodyUsingShapes(&world, nullptr, outline.c_str(), 384, 512, true);
    for (int i = 0; i < 60; ++i) world.Step(1.f / 60.f, 8, 3);
    int fixtures = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    return fixtures;
}

}  // namespace

TEST(DamagedShapeFiles, NumbersBox2DCannotTakeAreSkippedWithALogLine) {
    const struct {
        const char* reproducer;
        const char* outline;
        const char* why;
    } cases[] = {
        {"d2-shape-polygon-nan-area.plist", "b", "not a finite number within 1000 m"},
        {"d2-fuzzer-crash-7d2a04d9.plist", "P5_car", "not a finite number within 1000 m"},
        {"d3-shape-huge-vertex-toi.plist", "", "not a finite number within 1000 m"},
        {"d4-shape-denormal-density.plist", "b", "density is not 0 or a number from 1e-6 to 1e6"},
        {"d4-fuzzer-crash-38df5446.bplist", "Q8_car", "density is not 0 or a number from 1e-6 to 1e6"},
        {"d4-shape-circle-huge-radius.plist", "c", "radius missing, not positive or beyond 1000 m"},
        {"d4-shape-circle-inf-position.plist", "c", "position is not finite or beyond 1000 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reproducer);
        FileSandbox box;
        LogCapture logs;
        box.asset(c.reproducer, reproducer(c.reproducer));
        GB2ShapeCache::getInstance()->addShapesWithFile(c.reproducer);
        EXPECT_EQ(logs.count({c.reproducer, c.why}), 1);
        EXPECT_EQ(fixturesAfterAFall(c.outline), 0);
    }
}

TEST(DamagedShapeFiles, LengthsAndDensitiesAtTheBoundsAreKept) {
    const struct {
        std::string radius, position, density;
        bool kept;
    } cases[] = {
        {"32000", "{0,0}", "1", true},        // a radius of 1000 m
        {"32001", "{0,0}", "1", false},       // just beyond
        {"10", "{-32000,32000}", "1", true},  // a position 1000 m out
        {"10", "{-32064,0}", "1", false},     // 1002 m out
        {"10", "{0,0}", "0", true},           // no density: Box2D gives the body a mass of 1
        {"10", "{0,0}", "0.000001", true},    // the lightest density taken
        {"10", "{0,0}", "0.0000009", false},  // below it
        {"10", "{0,0}", "1000000", true},    {"10", "{0,0}", "-1", false}, {"10", "{0,0}", "nan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius + " " + c.position + " " + c.density);
        FileSandbox box;
        LogCapture logs;
        box.asset("c.plist", circleFile(c.radius, c.position, c.density));
        GB2ShapeCache::getInstance()->addShapesWithFile("c.plist");
        EXPECT_EQ(GB2ShapeCache::getInstance()->getShapeObjects().at("c").fixtures.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(logs.count({"c.plist", "skipped"}), c.kept ? 0 : 1);
    }
}

// Box2D asserts when a moving body's inertia about its centre rounds to
// nothing: a small circle far from the body's origin.
TEST(DamagedShapeFiles, AFixtureTooFarOutForItsSizeIsLeftOutOfAMovingBodyOnly) {
    FileSandbox box;
    LogCapture logs;
    box.asset("far.plist", circleFile("10", "{-32000,32000}"));
    box.asset("near.plist", circleFile("320", "{3200,0}"));  // 10 m across, 100 m out
    GB2ShapeCache::getInstance()->addShapesWithFile("far.plist");
    EXPECT_EQ(fixturesAfterAFall("c"), 0);
    EXPECT_EQ(logs.count({"outline \"c\"", "too far from the body's origin"}), 1);
    b2World world(b2Vec2(0, -10));
    b2Body* wall = AddBodyUsingShapes(&world, nullptr, "c", 0, 0, false);
    EXPECT_NE(wall->GetFixtureList(), nullptr) << "a body that never moves has no mass to work out";
    GB2ShapeCache::getInstance()->addShapesWithFile("near.plist");
    EXPECT_EQ(fixturesAfterAFall("c"), 1);
}

// Telling an empty shape file from a damaged one must not read a huge one
// whole after the property-list loader has refused it by its size.
TEST(DamagedShapeFiles, AHugeShapeFileIsRefusedUnread) {
    FileSandbox box;
    LogCapture logs;
    testsupport::sparseFile(box.assetsPath() + "huge.plist", testsupport::kGiB);
    const long grown =
        testsupport::peakMemoryGrowth([] { GB2ShapeCache::getInstance()->addShapesWithFile("huge.plist"); });
    EXPECT_LT(grown, 64L << 20);
    EXPECT_EQ(logs.count({"huge.plist", "too large"}), 1);
    EXPECT_EQ(logs.count({"Shape-file not found: huge.plist"}), 1);
}

TEST(DamagedStringFiles, ATranslationFileTheLibraryWouldAbortOnGivesTheEnglishKeys) {
    FileSandbox box;
    LogCapture logs;
    box.asset("MultiLanguage.plist", reproducer("d1-plist-utf16-nul-key.bplist"));
    LoadTranslatedStrings();
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_TRUE(towerPositions->empty());
    EXPECT_EQ(logs.count({"MultiLanguage.plist", "NUL character in a key"}), 1);
    EXPECT_STREQ(VeskMultiLanguageString("Play"), "Play");
}

// A gigabyte of translations in a copy of the pack was read whole (and ran
// out of memory under a modest limit) before its size was found too large.
TEST(DamagedStringFiles, AHugeTranslationFileIsRefusedUnreadAndTheEnglishKeysShow) {
    FileSandbox box;
    LogCapture logs;
    testsupport::sparseFile(box.assetsPath() + "MultiLanguage.plist", testsupport::kGiB);
    const long grown = testsupport::peakMemoryGrowth(LoadTranslatedStrings);
    EXPECT_LT(grown, 64L << 20);
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_TRUE(towerPositions->empty());
    EXPECT_EQ(logs.count({"MultiLanguage.plist", "too large"}), 1);
    EXPECT_STREQ(VeskMultiLanguageString("Play"), "Play");
}
