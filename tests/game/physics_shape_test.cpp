/*
 * Tests the path from a shape file to Box2D fixtures. Small builders write plist XML into a
 * sandbox, the loader turns it into outlines held by a shape cache, and bodies are then built from
 * those outlines by name. The cache is a singleton that outlives each test, so outlines and the
 * length ratio carry over from one test to the next, and a name expected to be absent must not
 * have been loaded earlier. Log lines are captured around a load to check what the loader reports
 * about input it skips or refuses.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/scene/Node.h"
#include "kit/GB2ShapeCache.h"
#include "kit/Physics.h"
#include "support/TempDir.h"

using namespace engine;
using gbox2d::GB2ShapeCache;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

// Pieces of a shape file, written out as the XML plist the loader reads.
std::string polygonFixture(const std::vector<std::vector<std::string>>& polygons,
                           const std::string& extra = "", const std::string& friction = "0.5") {
    std::ostringstream out;
    // Apart from the mask, these values all differ from Box2D's defaults (category 1, group 0,
    // friction 0.2, density 0, restitution 0, no sensor), so a setting lost on the way to the
    // fixture shows up in the checks. Restitution is deliberately text where a number is expected.
    out << "<dict><key>fixture_type</key><string>POLYGON</string>"
        << "<key>filter_categoryBits</key><integer>2</integer>"
        << "<key>filter_maskBits</key><integer>65535</integer>"
        << "<key>filter_groupIndex</key><integer>-3</integer>"
        << "<key>friction</key><real>" << friction << "</real><key>density</key><real>2</real>"
        << "<key>restitution</key><string>0.25</string><key>isSensor</key><integer>1</integer>" << extra
        << "<key>polygons</key><array>";
    // Each polygon is an inner array of "{x,y}" strings in points. The entry's settings stand
    // once, outside the list, and have to reach every polygon in it.
    for (const auto& polygon : polygons) {
        out << "<array>";
        for (const auto& vertex : polygon) out << "<string>" << vertex << "</string>";
        out << "</array>";
    }
    out << "</array></dict>";
    return out.str();
}

// A circle entry with its own settings: no sensor, group 0 and the id 9, unlike those of the
// polygon entries, so that settings leaking from one entry to another can be noticed. Radius and
// position are in points.
std::string circleFixture(const std::string& radius, const std::string& position) {
    return "<dict><key>fixture_type</key><string>CIRCLE</string>"
           "<key>filter_categoryBits</key><integer>1</integer><key>filter_maskBits</key><integer>1</integer>"
           "<key>filter_groupIndex</key><integer>0</integer><key>friction</key><real>0</real>"
           "<key>density</key><real>1</real><key>restitution</key><real>0</real>"
           "<key>isSensor</key><integer>0</integer><key>id</key><integer>9</integer>"
           "<key>circle</key><dict><key>radius</key><real>" +
           radius + "</real><key>position</key><string>" + position + "</string></dict></dict>";
}

using Bodies = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Wraps the entries of each named body into a complete plist, in the order given. The metadata
// argument replaces the whole default block, so a caller can change the ratio or format, or leave
// a key out altogether.
std::string shapeFile(const Bodies& bodies, const std::string& metadata =
                                                "<key>format</key><integer>1</integer>"
                                                "<key>ptm_ratio</key><real>32</real>") {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        << "<key>metadata</key><dict>" << metadata << "</dict><key>bodies</key><dict>";
    for (const auto& [name, fixtures] : bodies) {
        out << "<key>" << name << "</key><dict><key>anchorpoint</key><string>{0.5,0.5}</string>"
            << "<key>fixtures</key><array>";
        for (const auto& f : fixtures) out << f;
        out << "</array></dict>";
    }
    out << "</dict></dict></plist>";
    return out.str();
}

// Counter-clockwise corners of a box 64 by 32 points, which is 2 by 1 metres at a ratio of 32.
const std::vector<std::string> kSquare = {"{0,0}", "{64,0}", "{64,32}", "{0,32}"};
const std::vector<std::string> kTriangle = {"{0,0}", "{32,0}", "{0,32}"};

// Looks a body up in the cache and gives null when the name is not loaded. The pointer leads into
// the cache's own map, so fetch it again after each load instead of keeping it.
const gbox2d::BodyDef* outline(const std::string& name) {
    const auto& shapes = GB2ShapeCache::getInstance()->getShapeObjects();
    auto it = shapes.find(name);
    return it == shapes.end() ? nullptr : &it->second;
}

std::vector<b2Fixture*> fixturesOf(b2Body* body) {
    std::vector<b2Fixture*> out;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.insert(out.begin(), f);
    return out;  // Box2D lists the newest first; this is creation order
}

// GoogleTest builds a new fixture object for each test, so the sandbox and the world start empty
// every time, in contrast to the shared cache.
class PhysicsShapeTest : public ::testing::Test {
protected:
    FileSandbox box;
    b2World world{b2Vec2(0, 0)};
};

}  // namespace

TEST_F(PhysicsShapeTest, LengthsAreDividedByTheRatioAndSettingsSharedByAnEntrysPolygons) {
    // One polygon entry with three polygons and one circle entry: each polygon becomes a fixture
    // of its own, so four fixtures are expected from two entries.
    box.asset("shapes.plist",
              shapeFile({{"conv_body",
                          {polygonFixture({kSquare, kTriangle, {"{0,0}", "{16,0}", "{16,16}"}},
                                          "<key>id</key><integer>7</integer>"),
                           circleFixture("16", "{32,64}")}}}));
    LogCapture logs;
    AddGB2ShapeFile("shapes.plist");
    // The message is evaluated only when the check fails, so the first line is read only if there
    // is one.
    EXPECT_TRUE(logs.lines().empty()) << logs.lines()[0];
    EXPECT_EQ(GB2ShapeCache::getInstance()->getPtmRatio(), 32.f);

    const auto* def = outline("conv_body");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->anchorPoint, Vec2(0.5f, 0.5f));
    ASSERT_EQ(def->fixtures.size(), 4u);
    const auto& square = std::get<b2PolygonShape>(def->fixtures[0].shape);
    ASSERT_EQ(square.m_count, 4);
    // Box2D computes the hull itself and may begin at another corner, so the vertex is searched
    // for at every index. (64, 32) over 32 is (2, 1).
    bool found = false;
    for (int i = 0; i < square.m_count; ++i) found |= square.m_vertices[i] == b2Vec2(2, 1);
    EXPECT_TRUE(found) << "{64,32} should be (2, 1) metres";
    const auto& circle = std::get<b2CircleShape>(def->fixtures[3].shape);
    // The radius 16 over 32 is 0.5 m, and the centre (32, 64) becomes (1, 2).
    EXPECT_FLOAT_EQ(circle.m_radius, 0.5f);
    EXPECT_EQ(circle.m_p, b2Vec2(1, 2));

    b2BodyDef bd;
    b2Body* body = world.CreateBody(&bd);
    GB2ShapeCache::getInstance()->addFixturesToBody(body, "conv_body");
    auto fixtures = fixturesOf(body);
    ASSERT_EQ(fixtures.size(), 4u);
    // Square, triangle, triangle, in file order; the circle comes last and is checked on its own
    // after the loop.
    const int vertexCounts[] = {4, 3, 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        b2Fixture* f = fixtures[i];
        ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
        EXPECT_EQ(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, vertexCounts[i]);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.5f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 2.f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.25f);  // a number written as text
        EXPECT_TRUE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().categoryBits, 2);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(f->GetFilterData().groupIndex, -3);
        // The user data holds the entry's id as a plain number and must not be followed as an
        // address.
        EXPECT_EQ(f->GetUserData().pointer, 7u);
    }
    EXPECT_EQ(fixtures[3]->GetType(), b2Shape::e_circle);
    // The polygons' sensor flag and id stay with their entry; the circle keeps the values of its
    // own.
    EXPECT_FALSE(fixtures[3]->IsSensor());
    EXPECT_EQ(fixtures[3]->GetUserData().pointer, 9u);
    EXPECT_EQ(def->fixtures[3].callbackData, 9);
}

TEST_F(PhysicsShapeTest, EntriesWithoutUsableFixturesAndBadPolygonsAreSkippedWithALogLine) {
    // A good triangle placed after the bad entries shows that a skipped entry does not end the
    // loading of the body.
    const std::string ok = polygonFixture({kTriangle});
    box.asset("bad.plist",
              shapeFile({{"odd_type", {"<dict><key>fixture_type</key><string>EDGE</string></dict>"}},
                         {"no_fixtures", {}},
                         {"polys",
                          {polygonFixture({
                               {"{0,0}", "{10,0}", "{20,5}", "{25,15}", "{20,25}", "{10,30}", "{0,30}",
                                "{-5,20}", "{-5,10}"},                              // 9 vertices
                               {"{0,0}", "{32,0}"},                                 // 2 vertices
                               {"{0,0}", "{32,0}", "{64,0}"},                       // collinear
                               {"{0,0}", "{0,0}", "{0,0}"},                         // one point
                               {"{0,0}", "{64,0}", "{32,8}", "{64,64}", "{0,64}"},  // a dent
                               kSquare,
                               {"{0,0}", "{32,0}", "{64,0}", "{64,64}", "{64,64}"},  // on an edge, twice
                           }),
                           "<dict><key>fixture_type</key><string>CIRCLE</string>"
                           "<key>circle</key><dict><key>radius</key><real>0</real></dict></dict>",
                           ok}}}));
    LogCapture logs;
    AddGB2ShapeFile("bad.plist");

    const auto* oddType = outline("odd_type");
    ASSERT_NE(oddType, nullptr);
    // An entry of unknown type leaves a body with an empty outline, whereas a body with no entries
    // at all, checked below, is not stored.
    EXPECT_TRUE(oddType->fixtures.empty());
    EXPECT_EQ(logs.count({"Unknown fixtureType", "odd_type"}), 1);
    EXPECT_EQ(outline("no_fixtures"), nullptr);

    const auto* polys = outline("polys");
    ASSERT_NE(polys, nullptr);
    // The dent and the doubled vertex keep Box2D's convex outline of them, as
    // its `Set` makes it; the square; the last triangle.
    ASSERT_EQ(polys->fixtures.size(), 4u);
    // Polygons 0 to 3 are dropped. In polygon 4 the point (32, 8) lies inside the hull of the
    // other four, leaving 4 corners. The square keeps its 4. Polygon 6 loses (32, 0), which lies
    // on an edge, and its repeated corner, leaving 3. The circle of radius 0 is dropped and the
    // final triangle adds 3.
    const int counts[] = {4, 4, 3, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::get<b2PolygonShape>(polys->fixtures[i].shape).m_count, counts[i]) << i;
    // Nine vertices exceed Box2D's limit of 8 and two enclose no area. The three collinear points
    // have no area either, and the three equal ones merge into one.
    for (const char* line :
         {"polygon 0 skipped (9 vertices)", "polygon 1 skipped (2 vertices)",
          "polygon 2 skipped (3 vertices): degenerate", "polygon 3 skipped (3 vertices)",
          "polygon 4 is not convex (5 vertices); its convex outline of 4",
          "polygon 6 is not convex (5 vertices); its convex outline of 3", "circle skipped"})
        EXPECT_EQ(logs.count({line, "polys", "bad.plist"}), 1) << line;
    EXPECT_EQ(logs.count({"polygon 5"}), 0) << "a convex polygon goes in as it is";
    // The circle entry without filter keys keeps Box2D's defaults, and says so.
    EXPECT_EQ(logs.count({"lacks filter_categoryBits", "polys"}), 1);
}

TEST_F(PhysicsShapeTest, FilesThatCannotBeUsedLoadNothing) {
    const Bodies bodies = {{"file_body", {polygonFixture({kSquare})}}};
    box.asset("empty.plist", "<plist version=\"1.0\"><dict/></plist>");
    box.asset("blank.plist", "");
    box.asset("broken.plist", "<plist version=\"1.0\"><dict><key>metadata</key>");
    box.asset("list.plist", "<plist version=\"1.0\"><array><string>x</string></array></plist>");
    // The body entries in the three ratio files are good, so the ratio alone is what keeps them
    // from loading.
    box.asset("no_ptm.plist", shapeFile(bodies, "<key>format</key><integer>1</integer>"));
    box.asset("zero_ptm.plist", shapeFile(bodies,
                                          "<key>format</key><integer>1</integer>"
                                          "<key>ptm_ratio</key><real>0</real>"));
    box.asset("negative_ptm.plist", shapeFile(bodies,
                                              "<key>ptm_ratio</key><string>-32</string>"
                                              "<key>format</key><integer>1</integer>"));
    struct Case {
        const char* file;
        const char* line;
    };
    // Broken XML and a plist whose root is an array are reported like a file that does not exist,
    // since neither yields a dictionary. An empty dictionary and a zero-length file share the
    // other message.
    const Case cases[] = {{"missing.plist", "Shape-file not found"},
                          {"broken.plist", "Shape-file not found"},
                          {"list.plist", "Shape-file not found"},
                          {"empty.plist", "plist file empty or not existing"},
                          {"blank.plist", "plist file empty or not existing"},
                          {"no_ptm.plist", "ptm_ratio"},
                          {"zero_ptm.plist", "ptm_ratio"},
                          {"negative_ptm.plist", "ptm_ratio"}};
    for (const auto& c : cases) {
        // A new capture for each case keeps the count to the lines of that one load.
        LogCapture logs;
        AddGB2ShapeFile(c.file);
        EXPECT_EQ(logs.count({c.line, c.file}), 1) << c.file;
        // Nothing may be stored before the file is refused, not even outlines that are good in
        // themselves.
        EXPECT_EQ(outline("file_body"), nullptr) << c.file;
    }

    // A format other than 1 is reported, and the file still loads.
    box.asset("format2.plist", shapeFile(bodies,
                                         "<key>format</key><integer>2</integer>"
                                         "<key>ptm_ratio</key><real>16</real>"));
    LogCapture logs;
    AddGB2ShapeFile("format2.plist");
    EXPECT_EQ(logs.count({"Format not supported", "format2.plist"}), 1);
    ASSERT_NE(outline("file_body"), nullptr);
    // The ratio belongs to the cache and follows the latest successful load, here 16.
    EXPECT_EQ(GB2ShapeCache::getInstance()->getPtmRatio(), 16.f);
}

TEST_F(PhysicsShapeTest, TheCarBodyIsADynamicBulletAtThirtyTwoPointsPerMetre) {
    // The file's ratio of 64 scales only the outlines, so the box is 1 by 0.5 m. The body's place
    // still uses 32 points to the metre: 168 / 32 = 5.25 and 60 / 32 = 1.875.
    box.asset("car.plist",
              shapeFile({{"P5_car", {polygonFixture({kSquare, kTriangle})}}},
                        "<key>format</key><integer>1</integer><key>ptm_ratio</key><real>64</real>"));
    AddGB2ShapeFile("car.plist");
    RefPtr<Node> holder(Node::create());
    // A created node is first owned by the autorelease pool. Clearing the pool drops that
    // reference and leaves the holder as the owner, which has to outlast the bodies' use of the
    // raw pointer.
    AutoreleasePool::getInstance().clear();
    Node* node = holder.get();
    b2Body* car = AddBodyUsingShapes(&world, node, "P5_car", 168, 60, true);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetType(), b2_dynamicBody);
    EXPECT_TRUE(car->IsBullet());
    EXPECT_FLOAT_EQ(car->GetPosition().x, 5.25f);
    EXPECT_FLOAT_EQ(car->GetPosition().y, 1.875f);
    EXPECT_EQ(reinterpret_cast<Node*>(car->GetUserData().pointer), node);
    EXPECT_EQ(fixturesOf(car).size(), 2u);
    // Building a body leaves its node where it was; placing the picture is left to the code that
    // steps the world.
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);

    // The last argument picks dynamic or static; the bullet flag is set for both.
    b2Body* road = AddBodyUsingShapes(&world, node, "P5_car", 0, 0, false);
    EXPECT_EQ(road->GetType(), b2_staticBody);
    EXPECT_TRUE(road->IsBullet());
}

TEST_F(PhysicsShapeTest, AnUnknownNameGivesABodyWithoutFixtures) {
    LogCapture logs;
    b2Body* body = AddBodyUsingShapes(&world, nullptr, "never_loaded", 32, 32, true);
    // An unknown name still yields a body, so callers cannot take a non-null result as proof that
    // it can collide.
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_EQ(logs.count({"never_loaded"}), 1);
    // Without a world there is nothing to build in, and the result is null.
    EXPECT_EQ(AddBodyUsingShapes(nullptr, nullptr, "never_loaded", 0, 0, true), nullptr);
}

TEST_F(PhysicsShapeTest, ReloadingReplacesOutlinesAndLeavesBuiltFixturesIntact) {
    // The two versions of the file differ only in the friction of road_1, which tells old fixtures
    // from new ones.
    const auto file = [](const char* friction) {
        return shapeFile(
            {{"road_1", {polygonFixture({kSquare}, "<key>id</key><integer>3</integer>", friction)}},
             {"road_2", {polygonFixture({kTriangle})}}});
    };
    box.asset("MazeNew.plist", file("0.5"));
    AddGB2ShapeFile("MazeNew.plist");
    b2Body* first = AddBodyUsingShapes(&world, nullptr, "road_1", 0, 0, false);
    size_t before = GB2ShapeCache::getInstance()->getShapeObjects().size();

    box.asset("MazeNew.plist", file("0.75"));
    AddGB2ShapeFile("MazeNew.plist");
    // Loading the same file again must replace outlines by name: the number of bodies stays the
    // same, and road_1 keeps 1 fixture instead of gathering one per load.
    AddGB2ShapeFile("MazeNew.plist");
    EXPECT_EQ(GB2ShapeCache::getInstance()->getShapeObjects().size(), before);
    ASSERT_EQ(outline("road_1")->fixtures.size(), 1u);
    b2Body* second = AddBodyUsingShapes(&world, nullptr, "road_1", 0, 0, false);

    // The body built before the reloads still has its own copy and its id.
    EXPECT_EQ(fixturesOf(first)[0]->GetUserData().pointer, 3u);
    EXPECT_FLOAT_EQ(fixturesOf(second)[0]->GetFriction(), 0.75f);
    EXPECT_EQ(fixturesOf(second)[0]->GetUserData().pointer, 3u);
    // Steps the world with bodies from before and after the reloads, which would go wrong if the
    // older fixtures still relied on shapes the cache has replaced.
    world.Step(1.f / 60.f, 8, 3);
}
