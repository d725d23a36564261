// The placeholder asset pack against its manifest and against what the game relies on: picture
// sizes and the few shapes that matter, the translated strings, the skeletons and their atlases,
// the particle and physics-shape plists, the clips, and a maze that can really be driven.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// The build passes both folders in as string macros. Every path into the pack is made as kPack +
// "/" + name, so the folder is expected without a closing slash.
const std::string kPack = ICETRUCK_ASSET_DIR;
const std::string kManifestPath = std::string(ICETRUCK_SOURCE_DIR) + "/assets/manifest.json";

// A file that can't be opened gives an empty string, not an error. The readers built on this turn
// it into their own failure value: a discarded json, a null plist or an empty optional.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last argument turns off nlohmann's exceptions, so missing or malformed text comes back as a
// discarded value. Check is_discarded() before using at(), which throws on such a value.
json readJson(const std::string& path) { return json::parse(readFile(path), nullptr, false); }

// Parsed once, on first use, and kept until the process ends. That is what lets asset() hand out
// pointers into it and tests hold references to parts of it.
const json& manifest() {
    static const json m = readJson(kManifestPath);
    return m;
}

// Returns copies in manifest order, and an empty list for an unknown kind. A loop over an empty
// list checks nothing, which is why the tests count what they looked at.
std::vector<json> assetsOf(const std::string& kind) {
    std::vector<json> out;
    for (const json& a : manifest().at("assets"))
        if (a.at("kind") == kind) out.push_back(a);
    return out;
}

// The pointer leads into the static manifest, so it is not to be freed and stays valid. It is null
// when no entry has the name, and the first entry wins if two share one.
const json* asset(const std::string& name) {
    for (const json& a : manifest().at("assets"))
        if (a.at("name") == name) return &a;
    return nullptr;
}

// The size the manifest states, without opening the picture;
// PicturesAreRgbaPngsOfTheirManifestSize ties the two together. An unknown picture gives {0, 0},
// which callers must not mistake for a very small one.
std::array<double, 2> sizeOf(const std::string& picture) {
    const json* a = asset(picture);
    if (!a) return {0, 0};
    return {a->at("size")[0].get<double>(), a->at("size")[1].get<double>()};
}

// --- PNG ---------------------------------------------------------------------

struct Image {
    int width = 0, height = 0;
    bool rgba = false;
    std::vector<unsigned char> pixels;  // straight RGBA, rows top first
    // There is no bounds check, and pixels is empty when the picture was read without them, so
    // callers keep x and y inside width and height. The cast widens before the multiplication, so
    // the index is not computed in int.
    unsigned alpha(int x, int y) const { return pixels[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// With withPixels false only the header is read, which is enough for size and format and much
// cheaper over hundreds of pictures.
std::optional<Image> readPng(const std::string& path, bool withPixels) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return std::nullopt;
    Image out;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    // Must be read before the format is overwritten below, while it still describes the file. Both
    // flags are needed: an RGB picture without transparency lacks the alpha flag, and a grey one
    // with alpha lacks the colour flag.
    out.rgba = (img.format & PNG_FORMAT_FLAG_ALPHA) && (img.format & PNG_FORMAT_FLAG_COLOR);
    if (!withPixels) {
        // png_image_finish_read releases libpng's state itself, but this path never gets there, so
        // it has to free it by hand.
        png_image_free(&img);
        return out;
    }
    // Asks libpng to convert whatever the file holds to 8-bit RGBA. PNG_IMAGE_SIZE works from this
    // field, so it has to be set before the buffer is sized: 4 bytes a pixel.
    img.format = PNG_FORMAT_RGBA;
    out.pixels.resize(PNG_IMAGE_SIZE(img));
    // The row stride of 0 means tightly packed rows from the top down, the layout alpha() counts
    // on.
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
    return out;
}

// --- plist -------------------------------------------------------------------

struct PlistFree {
    // plist_t is a plain void pointer, hence the unique_ptr<void> below. Freeing the root frees
    // the whole tree, so nodes got from item() must not be used once their Plist is gone.
    void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// Returns a null Plist for a missing, empty or unparsable file. item() accepts null, so a caller
// may look up keys without checking first and simply finds nothing.
Plist readPlist(const std::string& path) {
    std::string bytes = readFile(path);
    plist_t root = nullptr;
    if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return Plist(root);
}

// Gives null for a null node, for a node that isn't a dictionary and for an absent key, so lookups
// can be nested. The result is borrowed from the tree and not freed by the caller.
plist_t item(plist_t dict, const char* key) {
    return dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, key) : nullptr;
}

// Any node that isn't a string reads as an empty text. libplist returns an allocated copy, which
// is moved into a std::string and freed here.
std::string text(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    char* s = nullptr;
    plist_get_string_val(node, &s);
    std::string out = s ? s : "";
    free(s);
    return out;
}

// Numbers may stand as integers, reals or texts, as the shape loader accepts them.
std::optional<double> number(plist_t node) {
    if (!node) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // The value arrives as unsigned 64-bit, so a negative number comes as its two's
            // complement. Going through int64_t restores the sign: 0xFFFFFFFFFFFFFFFF becomes -1,
            // not 1.8e19, which matters for filter_groupIndex.
            return static_cast<double>(static_cast<int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return v;
        }
        case PLIST_STRING: {
            std::string t = text(node);
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            // strtod leaves end at the start when it finds no number. Text after a number is
            // ignored, so "32 pt" would read as 32.
            if (end == t.c_str()) return std::nullopt;
            return v;
        }
        default:
            // Booleans land here too, so a flag stored as true or false counts as absent and takes
            // the default its caller gives to value_or.
            return std::nullopt;
    }
}

// "{x,y}"
std::optional<b2Vec2> point(const std::string& t) {
    float x = 0, y = 0;
    // The blanks in the format match any amount of white space, including none, so "{1,2}" and "{
    // 1 , 2 }" both give (1, 2).
    if (std::sscanf(t.c_str(), " { %f , %f }", &x, &y) != 2) return std::nullopt;
    return b2Vec2(x, y);
}

// --- shapes ------------------------------------------------------------------

struct FixtureData {
    // One fixture entry of the plist. It may hold several polygons that share these settings, and
    // addFixtures turns each polygon into a Box2D fixture of its own.
    double density = 0, friction = 0, restitution = 0;
    bool sensor = false;
    int category = 0, mask = 0, group = 0;
    std::vector<std::vector<b2Vec2>> polygons;  // points, relative to the body picture's centre
};

struct ShapeFile {
    // Points to a metre. It stays 0 when the file gives none, as does format, and the shape test
    // then fails on both.
    double ptm = 0;
    int format = 0;
    std::map<std::string, std::vector<FixtureData>> bodies;
};

// Copies everything out of the plist, so the result outlives the tree, which is freed on return. A
// missing file or section gives a ShapeFile with no bodies rather than an error.
ShapeFile readShapes(const std::string& name) {
    ShapeFile out;
    Plist root = readPlist(kPack + "/" + name);
    plist_t meta = item(root.get(), "metadata");
    out.format = static_cast<int>(number(item(meta, "format")).value_or(0));
    out.ptm = number(item(meta, "ptm_ratio")).value_or(0);
    plist_t bodies = item(root.get(), "bodies");
    if (!bodies) return out;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(bodies, &it);
    for (;;) {
        char* key = nullptr;
        plist_t body = nullptr;
        plist_dict_next_item(bodies, it, &key, &body);
        // libplist signals the end of the dictionary with a null key. Each key it returns is an
        // allocated copy to be freed, while the body node still belongs to the tree.
        if (!key) break;
        // The key is copied into the map here, before it is freed. The reference stays good while
        // the fixtures are filled in, since map entries don't move.
        std::vector<FixtureData>& fixtures = out.bodies[key];
        free(key);
        plist_t list = item(body, "fixtures");
        for (uint32_t i = 0; list && i < plist_array_get_size(list); ++i) {
            plist_t f = plist_array_get_item(list, i);
            FixtureData d;
            d.density = number(item(f, "density")).value_or(-1);
            d.friction = number(item(f, "friction")).value_or(-1);
            d.restitution = number(item(f, "restitution")).value_or(-1);
            // An absent flag counts as a sensor, so a fixture without it fails the shape test's
            // check rather than passing as a solid wall.
            d.sensor = number(item(f, "isSensor")).value_or(1) != 0;
            // Absent bits read as 0. In Box2D a category or mask of 0 collides with nothing unless
            // a group decides, so the car test notices the gap.
            d.category = static_cast<int>(number(item(f, "filter_categoryBits")).value_or(0));
            d.mask = static_cast<int>(number(item(f, "filter_maskBits")).value_or(0));
            d.group = static_cast<int>(number(item(f, "filter_groupIndex")).value_or(0));
            plist_t polys = item(f, "polygons");
            for (uint32_t p = 0; polys && p < plist_array_get_size(polys); ++p) {
                plist_t poly = plist_array_get_item(polys, p);
                std::vector<b2Vec2> vertices;
                // A vertex that isn't a "{x,y}" text is left out. A triangle with one bad vertex
                // therefore arrives with two and fails the test for three to eight.
                for (uint32_t v = 0; v < plist_array_get_size(poly); ++v)
                    if (auto pt = point(text(plist_array_get_item(poly, v)))) vertices.push_back(*pt);
                d.polygons.push_back(vertices);
            }
            fixtures.push_back(d);
        }
    }
    // The iterator is a separate allocation that plist_free on the root doesn't cover.
    free(it);
    return out;
}

// The maze loads both files; a body defined in both comes from the later one.
std::map<std::string, std::vector<FixtureData>> mazeBodies() {
    std::map<std::string, std::vector<FixtureData>> all;
    // The order of the files matters: the assignment replaces a body's whole fixture list and
    // doesn't merge the two. The ShapeFile returned by readShapes lives until its loop ends,
    // because the range binds to a member of it.
    for (const char* file : {"MazeNew.plist", "Untitled1111.plist"})
        for (auto& [name, fixtures] : readShapes(file).bodies) all[name] = fixtures;
    return all;
}

// The z part of (b - a) x (c - b): positive for a left turn at b, negative for a right turn, 0
// when the three are in line. For (0,0), (1,0), (1,1) it is 1·1 - 0·0 = 1.
double cross(b2Vec2 a, b2Vec2 b, b2Vec2 c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

// Walks every three neighbouring vertices, wrapping round at the end, and wants the same turn at
// each. Clockwise and anticlockwise outlines both pass. An empty list passes as well, so the
// number of vertices has to be checked apart from this.
bool isConvex(const std::vector<b2Vec2>& v) {
    int sign = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        double c = cross(v[i], v[(i + 1) % v.size()], v[(i + 2) % v.size()]);
        if (std::fabs(c) < 1e-6) return false;  // repeated or collinear vertices
        int s = c > 0 ? 1 : -1;
        if (sign && s != sign) return false;
        sign = s;
    }
    return true;
}

// The shoelace sum, in square points; the absolute value makes the winding irrelevant. For the
// square (0,0), (2,0), (2,2), (0,2) the terms are 0, 4, 4, 0, so the area is 8 / 2 = 4.
double area(const std::vector<b2Vec2>& v) {
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i)
        a += v[i].x * v[(i + 1) % v.size()].y - v[(i + 1) % v.size()].x * v[i].y;
    return std::fabs(a) / 2;
}

// Here a keeps its sign and is twice the area, so 3a stands for the usual 6A, and for a clockwise
// outline the signs cancel. For the square (0,0), (2,0), (2,2), (0,2), cx sums to 24 and a to 8,
// giving x = 24 / 24 = 1. The polygon must have an area, or this divides by zero.
b2Vec2 centroid(const std::vector<b2Vec2>& v) {
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const b2Vec2 &p = v[i], &q = v[(i + 1) % v.size()];
        double c = p.x * q.y - q.x * p.y;
        a += c;
        cx += (p.x + q.x) * c;
        cy += (p.y + q.y) * c;
    }
    return b2Vec2(static_cast<float>(cx / (3 * a)), static_cast<float>(cy / (3 * a)));
}

// ============================================================================

TEST(AssetPack, EveryManifestFileIsInThePack) {
    // Comes first because at() on a discarded manifest would throw and hide the reason.
    ASSERT_FALSE(manifest().is_discarded()) << kManifestPath;
    std::vector<std::string> missing;
    for (const json& a : manifest().at("assets")) {
        // A skeleton entry stands for three files: the json it is named after, its atlas and the
        // atlas's page picture.
        std::vector<std::string> files{a.at("name").get<std::string>()};
        if (a.at("kind") == "skeleton") {
            files.push_back(a.at("atlas"));
            files.push_back(a.at("page"));
        }
        for (const auto& f : files) {
            // Opened at the end, so tellg gives the size and an empty file counts as missing too.
            std::ifstream in(kPack + "/" + f, std::ios::binary | std::ios::ate);
            if (!in || in.tellg() <= 0) missing.push_back(f);
        }
    }
    // The message, front() included, is evaluated only when the check fails, so front() isn't
    // called on an empty list.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

// Numbered name patterns as the scenes print them (%d after a fixed 0 gives "010" for ten).
TEST(AssetPack, ManifestExpandsEveryNumberedPattern) {
    struct Pattern {
        const char* format;
        // The ranges include both ends. lastB also tells how many numbers the format takes, so a
        // pattern with two numbers needs a lastB above 0.
        int firstA, lastA, firstB, lastB;  // second number range; 0..0 when the pattern has one number
    };
    const Pattern patterns[] = {
        {"LevelHouse%d.png", 1, 7, 0, 0},
        {"Level_Candy%d.png", 1, 7, 0, 0},
        {"Mainscreentitle%d.png", 0, 54, 0, 0},
        {"phase1_mainbutton_%d.png", 1, 5, 0, 0},
        {"phase1_subpanelitem%d_0%d.png", 1, 5, 1, 10},
        {"phase1_subpanelitem%dUsedOject_0%d.png", 1, 5, 1, 10},
        {"mainPanel_%d.png", 1, 3, 0, 0},
        {"phase6_subpanelitem%d_0%d.png", 1, 3, 1, 10},
        {"phase6_applyitem%d_0%d.png", 1, 3, 1, 10},
        {"phase6_bgitem%d.png", 1, 3, 0, 0},
        {"P2_Hint%d.png", 1, 5, 0, 0},
        {"P2_PanelTool%d.png", 1, 5, 0, 0},
        {"P2_PanelToolShadow%d.png", 1, 5, 0, 0},
        {"P2_Usetool%d.png", 1, 5, 0, 0},
        {"P2_FrontTyre%d.png", 1, 4, 0, 0},
        {"P2_BackTyre%d.png", 1, 4, 0, 0},
        {"P2_Dust%d.png", 1, 8, 0, 0},
        {"P2_GlassBroken%d.png", 1, 6, 0, 0},
        {"P2_PanelGlass%d.png", 1, 6, 0, 0},
        {"P2_PanelGlassShadow%d.png", 1, 6, 0, 0},
        {"P2_CheckListTool%d.png", 1, 5, 0, 0},
        {"P3_CheckListTool%d.png", 1, 5, 0, 0},
        {"p2_Mainpanelitem%d.png", 1, 5, 0, 0},
        {"Panel%dTool%d.png", 1, 5, 1, 10},
        {"P3_Panel%dUseTool%d.png", 1, 5, 1, 10},
        {"label%d.png", 0, 3, 0, 0},
        {"phase4_fruit_0%d.png", 1, 11, 0, 0},
        {"phase7_candy%d.png", 1, 4, 0, 0},
        {"phase7_usecandy%d.png", 1, 12, 0, 0},
        {"Sparkle %d.mp3", 1, 4, 0, 0},
    };
    std::vector<std::string> missing;
    char name[128];
    for (const Pattern& p : patterns)
        for (int a = p.firstA; a <= p.lastA; ++a)
            for (int b = p.firstB; b <= p.lastB; ++b) {
                // The number of arguments must match the format. For one-number patterns the inner
                // loop runs once, with b = 0, and b is not printed.
                if (p.lastB)
                    std::snprintf(name, sizeof name, p.format, a, b);
                else
                    std::snprintf(name, sizeof name, p.format, a);
                // Looks in the manifest only; that the named files exist is the matter of
                // EveryManifestFileIsInThePack.
                if (!asset(name)) missing.push_back(name);
            }
    // The back tyres write the tyre number twice.
    for (int k = 1; k <= 10; ++k) {
        // For k = 10 this gives "P3_Panel4UseTool1010.png".
        std::snprintf(name, sizeof name, "P3_Panel4UseTool%d%d.png", k, k);
        if (!asset(name)) missing.push_back(name);
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}

TEST(AssetPack, PicturesAreRgbaPngsOfTheirManifestSize) {
    int checked = 0;
    for (const json& a : assetsOf("picture")) {
        const std::string name = a.at("name");
        auto png = readPng(kPack + "/" + name, false);
        // An assertion rather than an expectation, since the lines after it dereference the
        // result.
        ASSERT_TRUE(png) << name << " is not a readable PNG";
        EXPECT_TRUE(png->rgba) << name;
        EXPECT_EQ(png->width, a.at("size")[0].get<int>()) << name;
        EXPECT_EQ(png->height, a.at("size")[1].get<int>()) << name;
        ++checked;
    }
    // Keeps the test from passing on a manifest whose pictures are gone or filed under another
    // kind.
    EXPECT_GT(checked, 500);
}

// At scale 1 the picture covers the window but for its hole; at scale 17 the hole uncovers it all.
TEST(AssetPack, TransitionPictureIsOpaqueButForAHoleThatUncoversTheWindowAtScale17) {
    auto img = readPng(kPack + "/RoundFade.png", true);
    ASSERT_TRUE(img);
    // The scan further down covers 384 pixels to each side of the centre and 512 above and below
    // it. With a smaller picture it would index outside the pixels.
    ASSERT_GE(img->width, 768);
    ASSERT_GE(img->height, 1024);
    const int cx = img->width / 2, cy = img->height / 2;
    // The hole is measured along the middle row, by walking out from the centre for as long as the
    // next pixel is fully transparent.
    int left = cx, right = cx;
    while (left > 0 && img->alpha(left - 1, cy) == 0) --left;
    while (right + 1 < img->width && img->alpha(right + 1, cy) == 0) ++right;
    const double diameter = right - left + 1;
    // At scale 17 the hole must span the window's diagonal, hypot(768, 1024) = 1280. The diameter
    // therefore has to be at least 1280 / 17 = 75.3, so 76 pixels.
    EXPECT_GE(diameter * 17, std::hypot(768.0, 1024.0));
    // Everything of the window's area outside the hole's rim is opaque.
    int seeThrough = 0;
    // Distances are taken from pixel centres, hence the 0.5. The 2 extra pixels leave room for a
    // soft edge around the hole.
    for (int y = cy - 512; y < cy + 512; ++y)
        for (int x = cx - 384; x < cx + 384; ++x)
            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > diameter / 2 + 2 && img->alpha(x, y) != 255)
                ++seeThrough;
    EXPECT_EQ(seeThrough, 0);
}

// The hint hand is drawn 50 units right of the point it shows: its fingertip is 50 left of its centre.
TEST(AssetPack, HintHandFingertipIsFiftyUnitsLeftOfItsCentre) {
    auto img = readPng(kPack + "/Indication_Hand.png", true);
    ASSERT_TRUE(img);
    const int cy = img->height / 2;
    // The first pixel from the left on the middle row that is at least half opaque. In a picture
    // 200 wide it must lie from 48 to 52. If the row is empty, tip ends at the width and the
    // difference turns negative, which fails.
    int tip = 0;
    while (tip < img->width && img->alpha(tip, cy) < 128) ++tip;
    EXPECT_NEAR(img->width / 2.0 - tip, 50, 2);
    EXPECT_EQ(img->alpha(0, 0), 0u) << "the hand stands on a transparent ground";
}

// The backgrounds hide what lies below them (the z -500 dots, the buttons in the snapshots).
TEST(AssetPack, FullWindowBackgroundsAreOpaque) {
    int checked = 0;
    for (const json& a : assetsOf("picture")) {
        // Most entries are skipped here: a picture without a "shape" key, or with another value,
        // isn't meant to fill the window.
        if (a.value("shape", "") != "screen") continue;
        auto img = readPng(kPack + "/" + a.at("name").get<std::string>(), true);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width, 768);
        EXPECT_EQ(img->height, 1024);
        bool opaque = true;
        // Starts at the first alpha byte and goes four bytes at a time, stopping at the first
        // pixel that isn't fully opaque.
        for (size_t i = 3; i < img->pixels.size() && opaque; i += 4) opaque = img->pixels[i] == 255;
        EXPECT_TRUE(opaque) << a.at("name");
        ++checked;
    }
    EXPECT_GE(checked, 8);
}

// Scrolling and sliding backgrounds cover the window at both ends of their motion.
TEST(AssetPack, MovingBackgroundsCoverTheWindowAtBothEnds) {
    // With the layer at 0 the lower edge asks for a height of at least 2020. At -1000 the centre
    // is at y 10, and the upper edge asks for 2 · 1014 = 2028, the stricter of the two.
    auto map = sizeOf("Levelbg.png");  // centred at map y 1010, the map scrolled by y in [-1000, 0]
    for (double layerY : {0.0, -1000.0}) {
        EXPECT_LE(1010 + layerY - map[1] / 2, 0) << layerY;
        EXPECT_GE(1010 + layerY + map[1] / 2, 1024) << layerY;
    }
    // At x 769 the left edge needs half the width to reach 769, so the picture must be at least
    // 1538 wide. The other end, x 6, asks for 1524.
    auto menu = sizeOf("MainScreen_bg.png");  // slides from x 769 to x 6
    for (double x : {769.0, 6.0}) {
        EXPECT_LE(x - menu[0] / 2, 0) << x;
        EXPECT_GE(x + menu[0] / 2, 768) << x;
    }
}

// Buttons that stand side by side get hit boxes that stay apart at their rest scales.
TEST(AssetPack, NeighbouringHitBoxesStayApart) {
    struct Placed {
        const char* picture;
        // x and y are the button's centre in design points, and sx and sy the scale it has at
        // rest. Its hit box is the picture's manifest size times that scale.
        double x, y, sx, sy;
    };
    const double Y = 0.8, X = 1.2;  // the Y-variant (1, 0.8) and X-variant (1.2, 1) scales
    // Positions and scales are written out here and not read from the scenes, so moving a button
    // in a scene means changing it here as well.
    const std::vector<std::pair<const char*, std::vector<Placed>>> groups = {
        {"result popup, won",
         {{"level.png", 249, 412, 1, Y}, {"replay.png", 384, 412, 1, Y}, {"next.png", 519, 412, 1, Y}}},
        {"maze arrows",
         {{"P5_up.png", 639, 196, 1, Y},
          {"P5_down.png", 642, 55, 1, Y},
          {"P5_left.png", 570, 126, 1, Y},
          {"p5_right.png", 712, 126, 1, Y}}},
        {"menu settings column",
         {{"Setting1.png", 50, 966, X, 1},
          {"Setting2.png", 55, 873, X, 1},
          {"Setting3.png", 55, 778, X, 1},
          {"Setting4.png", 55, 683, X, 1}}},
        {"decoration corner",
         {{"CommonIce-Cream-Tag-button.png", 57, 949, 1, 1},
          {"P3_Checklistsmallbutton.png", 69, 900, 1, Y},
          {"menu.png", 190, 950, X, 1}}},
        {"cleaning tools",
         {{"P2_PanelTool1.png", 165, 78, 1, Y},
          {"P2_PanelTool2.png", 312, 71, 1, Y},
          {"P2_PanelTool3.png", 441, 72, 1, Y},
          {"P2_PanelTool4.png", 531, 77, 1, Y},
          {"P2_PanelTool5.png", 615, 80, 1, Y}}},
        {"decoration categories",
         {{"p2_Mainpanelitem1.png", 169, 94, 1, Y},
          {"p2_Mainpanelitem2.png", 287, 83, 1, Y},
          {"p2_Mainpanelitem3.png", 406, 92, 1, Y},
          {"p2_Mainpanelitem4.png", 522, 91, 1, Y},
          {"p2_Mainpanelitem5.png", 609, 88, 1, Y}}},
        {"decoration tops, page 2",
         {{"Panel2Tool6.png", 167, 105, 1, Y},
          {"Panel2Tool7.png", 282, 98, 1, Y},
          {"Panel2Tool8.png", 393, 103, 1, Y},
          {"Panel2Tool9.png", 506, 106, 1, Y},
          {"Panel2Tool10.png", 601, 105, 1, Y}}},
        {"dress-up caps, page 2",
         {{"phase1_subpanelitem4_05.png", 685, 740, 1, Y},
          {"phase1_subpanelitem4_06.png", 684, 625, 1, Y},
          {"phase1_subpanelitem4_07.png", 685, 513, 1, Y},
          {"phase1_subpanelitem4_08.png", 685, 398, 1, Y},
          {"phase1_subpanelitem4_09.png", 684, 275, 1, Y}}},
        {"catch hearts",
         {{"phase4_heart_01.png", 374, 983, 1, Y},
          {"phase4_heart_01.png", 472, 983, 1, Y},
          {"phase4_heart_01.png", 572, 983, 1, Y}}},
        {"level houses",
         {{"LevelHouse1.png", 209, 172, 1, 1},
          {"LevelHouse2.png", 594, 496, 1, 1},
          {"LevelHouse3.png", 190, 769, 1, 1},
          {"LevelHouse4.png", 549, 1044, 1, 1},
          {"LevelHouse5.png", 157, 1294, 1, 1},
          {"LevelHouse6.png", 595, 1427, 1, 1},
          {"LevelHouse7.png", 469, 1764, 1, 1}}},
    };
    for (const auto& [group, placed] : groups)
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j) {
                auto a = sizeOf(placed[i].picture), b = sizeOf(placed[j].picture);
                // An unknown picture has size 0 and would count as apart from nearly everything,
                // so a misspelt name has to stop the test here.
                ASSERT_GT(a[0] * b[0], 0)
                    << placed[i].picture << " or " << placed[j].picture << " not in the manifest";
                // Two boxes are apart when, on at least one axis, their centres are further from
                // each other than half the sum of their sizes. level.png and replay.png share y
                // 412, so only x can part them: their centres are 384 - 249 = 135 apart, and their
                // widths together must stay under 270.
                bool apart =
                    std::fabs(placed[i].x - placed[j].x) > (a[0] * placed[i].sx + b[0] * placed[j].sx) / 2 ||
                    std::fabs(placed[i].y - placed[j].y) > (a[1] * placed[i].sy + b[1] * placed[j].sy) / 2;
                EXPECT_TRUE(apart) << group << ": " << placed[i].picture << " and " << placed[j].picture;
            }
}

// --- strings -----------------------------------------------------------------

TEST(AssetPack, MultiLanguageHoldsEverySentenceInFiftyFiveLanguages) {
    // The order is part of the format: a translation is found by its position in the list, and
    // position 13 is "en".
    const char* codes[55] = {"ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de",
                             "el", "em", "en", "eo", "es", "et", "fa", "fi", "fr", "he", "hi",
                             "hr", "hu", "id", "it", "ja", "ka", "kn", "ko", "lt", "lv", "mk",
                             "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru", "sk", "sl",
                             "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};
    // These texts are the keys of the plist, so they must match it letter for letter, spelling and
    // spacing included. Correcting one here alone makes its lookup fail.
    const char* sentences[] = {
        "I want to look good help me for dress up!",
        "The truck Looks So dirty,Let's Clean it!",
        "Use your imagintaion and decorate the ice cream truck!",
        "Let's gather some ingredients for the ice cream, don't take chilies!",
        "Ohh no Zivi has lost her way, help her to reached to the food fest.",
        "Finally we reached to our destination, Let's serve the customers our best ice creams.",
        "Keep the ice creams in their appropriate places!",
        "Congratulations!",
        "Try Again!",
    };
    Plist root = readPlist(kPack + "/MultiLanguage.plist");
    ASSERT_TRUE(root && plist_get_node_type(root.get()) == PLIST_DICT);
    for (const char* s : sentences) {
        plist_t list = item(root.get(), s);
        ASSERT_TRUE(list && plist_get_node_type(list) == PLIST_ARRAY) << s;
        // The size is settled before the loop reads positions 0 to 54.
        ASSERT_EQ(plist_array_get_size(list), 55u) << s;
        EXPECT_EQ(text(plist_array_get_item(list, 13)), s);
        for (uint32_t i = 0; i < 55; ++i) {
            if (i == 13) continue;
            // Placeholder translations are the English sentence behind its language code: position
            // 19 of "Congratulations!" must read "[fr] Congratulations!".
            EXPECT_EQ(text(plist_array_get_item(list, i)), std::string("[") + codes[i] + "] " + s);
        }
    }
}

// --- skeletons ---------------------------------------------------------------

struct AtlasRegion {
    // The defaults are invalid on purpose of the range check: a region without an xy line keeps -1
    // and one without a size keeps 0, and both then fail as lying outside the page.
    int x = -1, y = -1, w = 0, h = 0;
};

struct Atlas {
    std::string page;
    int pageW = 0, pageH = 0;
    std::map<std::string, AtlasRegion> regions;
};

// Reads the text line by line. The first line that isn't empty is the page, an unindented line
// with a colon is a setting of the page, an unindented line without one opens a region, and
// indented lines belong to that region. One page is expected: the name of a second would be taken
// for a region with no position and fail the range check.
Atlas readAtlas(const std::string& path) {
    Atlas atlas;
    std::istringstream in(readFile(path));
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        bool indented = line[0] == ' ';
        if (atlas.page.empty()) {
            atlas.page = line;
        } else if (!indented && line.find(':') != std::string::npos) {
            if (line.rfind("size:", 0) == 0)
                std::sscanf(line.c_str(), "size: %d,%d", &atlas.pageW, &atlas.pageH);
        } else if (!indented) {
            current = line;
            // Creates the entry at once, so a region is known even when none of its fields can be
            // read.
            atlas.regions[current];
        } else if (line.rfind("  xy:", 0) == 0) {
            // Indexing by current relies on a region name having come first. Fields other than xy
            // and size are passed over.
            std::sscanf(line.c_str(), "  xy: %d, %d", &atlas.regions[current].x, &atlas.regions[current].y);
        } else if (line.rfind("  size:", 0) == 0) {
            std::sscanf(line.c_str(), "  size: %d, %d", &atlas.regions[current].w, &atlas.regions[current].h);
        }
    }
    return atlas;
}

// An animation lasts until its last key, over every timeline.
double duration(const json& animation) {
    // Only the "bones" and "slots" groups are read. A key without a time counts as 0, so keys at
    // 0, 0.3 and 0.5 give 0.5, while an animation with no keys, or a null one, gives 0.
    double last = 0;
    for (const char* group : {"bones", "slots"}) {
        if (!animation.contains(group)) continue;
        for (const auto& [owner, timelines] : animation[group].items())
            for (const auto& [type, keys] : timelines.items())
                for (const json& k : keys) last = std::max(last, k.value("time", 0.0));
    }
    return last;
}

TEST(AssetPack, SkeletonsReferOnlyToTheirOwnBonesSlotsAndAtlasRegions) {
    auto skeletons = assetsOf("skeleton");
    ASSERT_EQ(skeletons.size(), 5u);
    for (const json& s : skeletons) {
        const std::string name = s.at("name");
        json doc = readJson(kPack + "/" + name);
        ASSERT_FALSE(doc.is_discarded()) << name;
        // Asks for the form in which skins are an object keyed by name; the lookups of "default"
        // below would not work on a list of skins.
        ASSERT_TRUE(doc["skins"].is_object()) << name << ": skins keyed by skin name";
        Atlas atlas = readAtlas(kPack + "/" + s.at("atlas").get<std::string>());
        EXPECT_EQ(atlas.page, s.at("page")) << name;
        auto page = readPng(kPack + "/" + atlas.page, false);
        // The page has to be readable before its real size can be compared with the one the atlas
        // states.
        ASSERT_TRUE(page) << atlas.page;
        EXPECT_EQ(page->width, atlas.pageW) << atlas.page;
        EXPECT_EQ(page->height, atlas.pageH) << atlas.page;
        for (const auto& [region, r] : atlas.regions) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= atlas.pageW &&
                        r.y + r.h <= atlas.pageH)
                << name << ": region " << region << " outside its page";
        }
        // Filled while the list is walked, so a parent counts only if it stands before its child.
        // The check therefore covers the order of the bones as well as their names.
        std::set<std::string> bones;
        for (const json& b : doc.at("bones")) {
            if (b.contains("parent")) {
                EXPECT_TRUE(bones.count(b["parent"])) << name << ": parent after " << b["name"];
            }
            bones.insert(b.at("name").get<std::string>());
        }
        std::set<std::string> slots;
        for (const json& sl : doc.at("slots")) {
            EXPECT_TRUE(bones.count(sl.at("bone"))) << name << ": slot " << sl["name"];
            slots.insert(sl.at("name").get<std::string>());
            if (sl.contains("attachment")) {
                // The attachment a slot shows in the set-up pose must exist under that same slot
                // in the default skin. A slot the skin lacks is added as null by the lookup,
                // contains nothing and so fails here.
                EXPECT_TRUE(doc["skins"]["default"][sl["name"].get<std::string>()].contains(sl["attachment"]))
                    << name << ": set-up attachment of " << sl["name"];
            }
        }
        for (const auto& [slot, attachments] : doc["skins"]["default"].items()) {
            EXPECT_TRUE(slots.count(slot)) << name << ": skin slot " << slot;
            for (const auto& [aname, a] : attachments.items()) {
                // The region's name is the attachment's path, failing that its name, failing that
                // its key. Key "a" with {"name": "b"} looks for region b, and with a path "c" as
                // well it looks for c.
                std::string region = a.value("path", a.value("name", aname));
                EXPECT_TRUE(atlas.regions.count(region))
                    << name << ": attachment " << aname << " has no region";
                EXPECT_GT(a.value("width", 0.0), 0) << name << ": " << aname;
                EXPECT_GT(a.value("height", 0.0), 0) << name << ": " << aname;
            }
        }
        for (const auto& [aname, anim] : doc.at("animations").items()) {
            // Held in named variables because items() refers to the object it is called on; a
            // temporary from value() could be gone before the loop body runs.
            const json boneTimelines = anim.value("bones", json::object());
            const json slotTimelines = anim.value("slots", json::object());
            for (const auto& [bone, t] : boneTimelines.items())
                EXPECT_TRUE(bones.count(bone)) << name << "/" << aname << ": bone " << bone;
            for (const auto& [slot, t] : slotTimelines.items()) {
                EXPECT_TRUE(slots.count(slot)) << name << "/" << aname << ": slot " << slot;
                for (const json& k : t.value("attachment", json::array()))
                    EXPECT_TRUE(doc["skins"]["default"][slot].contains(k.at("name"))) << name << "/" << aname;
            }
            EXPECT_GT(duration(anim), 0) << name << "/" << aname;
        }
    }
}

TEST(AssetPack, SkeletonsCarryWhatTheScenesUse) {
    auto numbered = [](const char* format, int n) {
        std::vector<std::string> out;
        char name[64];
        // The comma operator prints into name first and then yields it, and push_back copies it,
        // so one buffer serves every round. numbered("cap_%d", 10) gives cap_1 to cap_10.
        for (int k = 1; k <= n; ++k) out.push_back((std::snprintf(name, sizeof name, format, k), name));
        return out;
    };
    struct Need {
        const char* json;
        const char* atlas;
        std::vector<std::string> animations, slots, bones;
    };
    // Five sets of ten and these two make 52 slots. "03" is a slot of its own beside the plain "1"
    // to "10" that the "%d" format gives.
    std::vector<std::string> mainSlots{"03", "Hand"};
    for (const char* f : {"T_shart_%d", "phase1_subpanelitem2_0%d", "%d", "cap_%d", "shoes_%d"})
        for (auto& s : numbered(f, 10)) mainSlots.push_back(s);
    const std::vector<Need> needs = {
        {"Boy.json",
         "Boy.atlas",
         {"Down", "Idle", "Right", "Idle_EB", "Left", "Speak", "Dance_with_Happy", "Eat_Ice_Cream",
          "Happy_EB", "Happy", "Smile"},
         {},
         {}},
        {"1.json",
         "1.atlas",
         {"Down", "Idle", "Right", "Idle_EB", "Left", "Speak", "Eat_Ice_Cream", "Happy_EB", "Happy", "laugh"},
         numbered("cap_%d", 10),
         {}},
        {"Ice_cream_Girl.json",
         "Ice_cream_Girl.atlas",
         {"Left", "Idle_EB", "Cute", "Idle", "Down", "Smile"},
         {},
         {}},
        {"Main.json",
         "Main.atlas",
         {"Idle", "Left", "Right", "Down", "Idle_EB", "Cloth_Wear", "Happy", "Happy_EB", "laugh"},
         mainSlots,
         {"Hand"}},
        {"Girl_Run.json",
         "Girl_Run.atlas",
         {"Idle", "Idle_EB", "Laugh", "Run", "Run_EB", "Run_Laugh"},
         {},
         {}},
    };
    for (const Need& n : needs) {
        // Finding the entry first also lets the test compare which atlas the manifest pairs with
        // the skeleton.
        const json* entry = asset(n.json);
        ASSERT_TRUE(entry) << n.json;
        EXPECT_EQ(entry->at("atlas"), n.atlas);
        json doc = readJson(kPack + "/" + n.json);
        ASSERT_FALSE(doc.is_discarded()) << n.json;
        for (const auto& a : n.animations) EXPECT_TRUE(doc["animations"].contains(a)) << n.json << ": " << a;
        // Slots and bones are lists of objects, so their names are gathered for lookup; animations
        // are keyed by name and can be asked directly.
        std::set<std::string> slots, bones;
        for (const json& s : doc["slots"]) slots.insert(s["name"].get<std::string>());
        for (const json& b : doc["bones"]) bones.insert(b["name"].get<std::string>());
        for (const auto& s : n.slots) EXPECT_TRUE(slots.count(s)) << n.json << ": slot " << s;
        for (const auto& b : n.bones) EXPECT_TRUE(bones.count(b)) << n.json << ": bone " << b;
    }
}

// The scenes queue a pair of animations at every pick; a pair that outlasts the pick interval
// would make the queue grow for as long as the scene runs.
TEST(AssetPack, QueuedIdlePairsEndWithinTheirPickInterval) {
    struct Picks {
        const char* json;
        // Seconds between two picks. A pair may use up all of it but no more: pairs lasting 1.1 s,
        // picked every 1.0 s, would leave the queue 0.1 s longer after each pick.
        double interval;
        std::vector<std::pair<const char*, const char*>> pairs;
    };
    const std::vector<Picks> picks = {
        {"Boy.json", 1.0, {{"Down", "Idle"}, {"Right", "Idle_EB"}, {"Left", "Idle"}, {"Speak", "Idle_EB"}}},
        {"1.json", 1.0, {{"Down", "Idle"}, {"Right", "Idle_EB"}, {"Left", "Idle"}, {"Speak", "Idle_EB"}}},
        {"Ice_cream_Girl.json", 1.0, {{"Left", "Idle_EB"}, {"Cute", "Idle"}, {"Down", "Idle"}}},
        {"Main.json",
         1.0,
         {{"Left", "Idle"},
          {"Idle", "Idle_EB"},
          {"Right", "Idle"},
          {"Down", "Idle_EB"},
          {"Idle", "Idle"},
          {"Idle_EB", "Idle"}}},
        {"Girl_Run.json", 1.6666, {{"Idle_EB", "Idle"}, {"Idle", "Idle"}, {"Laugh", "Idle"}}},
    };
    for (const Picks& p : picks) {
        json doc = readJson(kPack + "/" + p.json);
        ASSERT_FALSE(doc.is_discarded()) << p.json;
        for (const auto& [first, second] : p.pairs) {
            // An animation the file lacks would count as 0 here. That these names exist is checked
            // by SkeletonsCarryWhatTheScenesUse, so a name added to the pairs belongs in its list
            // too.
            double d = duration(doc["animations"][first]) + duration(doc["animations"][second]);
            EXPECT_GT(d, 0) << p.json;
            EXPECT_LE(d, p.interval) << p.json << ": " << first << " + " << second;
        }
    }
}

// --- particles ---------------------------------------------------------------

TEST(AssetPack, ParticlePlistsCarryTheDesignerKeysWithTheirTypes) {
    // The node's type is checked as well as its presence: a key in the second list written as an
    // integer fails, even though number() would read it.
    const char* integers[] = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"};
    const char* reals[] = {"duration",
                           "particleLifespan",
                           "particleLifespanVariance",
                           "speed",
                           "speedVariance",
                           "angle",
                           "angleVariance",
                           "gravityx",
                           "gravityy",
                           "radialAcceleration",
                           "tangentialAcceleration",
                           "startParticleSize",
                           "finishParticleSize",
                           "startColorRed",
                           "startColorGreen",
                           "startColorBlue",
                           "startColorAlpha",
                           "startColorVarianceRed",
                           "finishColorRed",
                           "finishColorGreen",
                           "finishColorBlue",
                           "finishColorAlpha",
                           "sourcePositionVariancex",
                           "sourcePositionVariancey",
                           "rotationStart"};
    for (const char* file : {"ToolCompleteParticle.plist", "PhaseCompleteParticle.plist"}) {
        Plist root = readPlist(kPack + "/" + file);
        ASSERT_TRUE(root && plist_get_node_type(root.get()) == PLIST_DICT) << file;
        for (const char* k : integers) {
            plist_t v = item(root.get(), k);
            EXPECT_TRUE(v && plist_get_node_type(v) == PLIST_UINT) << file << ": " << k;
        }
        for (const char* k : reals) {
            plist_t v = item(root.get(), k);
            EXPECT_TRUE(v && plist_get_node_type(v) == PLIST_REAL) << file << ": " << k;
        }
        // A missing key gives -1, which is neither of the two emitter types accepted here.
        double type = number(item(root.get(), "emitterType")).value_or(-1);
        EXPECT_TRUE(type == 0 || type == 1) << file;
        EXPECT_GT(number(item(root.get(), "duration")).value_or(0), 0) << file << ": a burst ends by itself";
        EXPECT_GT(number(item(root.get(), "maxParticles")).value_or(0), 0) << file;
        std::string texture = text(item(root.get(), "textureFileName"));
        // The texture is looked for as a picture file in the pack, beside the plist that names it.
        EXPECT_TRUE(readPng(kPack + "/" + texture, false)) << file << ": texture \"" << texture << "\"";
    }
}

// --- sounds ------------------------------------------------------------------

// An MPEG-2 layer III stream at 22050 Hz (576 samples a frame) led by the encoder's Xing tag, which
// gives decoders the frame count and the encoder's delay and padding: the clip's exact length.
struct Mp3 {
    // Counted by walking the stream, so it can be set against the count the tag claims.
    size_t frames = 0;     // frames in the stream, the tag frame included
    size_t tagFrames = 0;  // the count the tag records
    long samples = 0;      // what a decoder plays
};

// Gives nothing as soon as one thing is off, and an empty file also ends there, for want of a tag.
// The walk goes from header to header, so other data before, between or after the frames makes the
// stream invalid.
std::optional<Mp3> readMp3(const std::string& bytes) {
    // Bit rates in kbit/s, looked up by the top four bits of a frame's third byte. The two entries
    // of 0 give no usable frame length, and such frames are refused below.
    static const int kbps[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto word = [&](size_t i) {
        return static_cast<size_t>(byte(i)) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3);
    };
    Mp3 mp3;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        if (byte(at) != 0xFF || (byte(at + 1) & 0xF6) != 0xF2)
            return std::nullopt;  // sync, MPEG-2, layer III
        int rate = kbps[byte(at + 2) >> 4];
        if (!rate || ((byte(at + 2) >> 2) & 3) != 0) return std::nullopt;  // 22050 Hz
        // The length of the frame in bytes, rounded down, plus one if its padding bit is set. At
        // 64 kbit/s that is 72000 · 64 / 22050 = 208.
        at += 72000 * rate / 22050 + ((byte(at + 2) >> 1) & 1);
        ++mp3.frames;
    }
    size_t xing = bytes.find("Xing"), lame = bytes.find("LAME");
    // The last frame must end exactly at the end of the file; a cut-off one carries at past it.
    // Comparing xing with 64 also covers a missing tag, since npos is larger than any position.
    // The 24 bytes after "LAME" must exist because the delay and padding are read from there.
    if (at != bytes.size() || xing > 64 || lame == std::string::npos || lame + 24 > bytes.size())
        return std::nullopt;
    // The word after "Xing" holds flags, and its lowest bit says that a frame count follows.
    if (!(word(xing + 4) & 1)) return std::nullopt;  // no frame count
    mp3.tagFrames = word(xing + 8);
    // Delay and padding are 12 bits each, packed into three bytes. Bytes 24 05 28 in hex give a
    // delay of 0x240 = 576 and a padding of 0x528 = 1320.
    long delay = byte(lame + 21) << 4 | byte(lame + 22) >> 4;
    long padding = (byte(lame + 22) & 0xF) << 8 | byte(lame + 23);
    // What the encoder added at both ends is taken off. With 41 frames, a delay of 576 and a
    // padding of 1320, that leaves 41 · 576 - 1896 = 21720 samples.
    mp3.samples = static_cast<long>(mp3.tagFrames) * 576 - delay - padding;
    return mp3;
}

TEST(AssetPack, ClipsAreMp3StreamsOfTheirManifestLength) {
    int checked = 0;
    for (const json& s : assetsOf("sound")) {
        const std::string name = s.at("name");
        auto mp3 = readMp3(readFile(kPack + "/" + name));
        ASSERT_TRUE(mp3) << name << " is not an MP3 stream with its length tag";
        // The tag's count leaves out the frame that carries the tag itself, hence the one more.
        EXPECT_EQ(mp3->frames, mp3->tagFrames + 1) << name;
        // The manifest gives seconds: a length of 0.5 asks for 11025 samples, give or take one for
        // rounding.
        EXPECT_NEAR(mp3->samples, std::lround(s.at("length").get<double>() * 22050), 1) << name;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(AssetPack, FontsAreTrueTypeFiles) {
    for (const char* font : {"cars.ttf", "Big_Bottom_Typeface_Normal.ttf"}) {
        std::string bytes = readFile(kPack + "/" + font);
        ASSERT_GE(bytes.size(), 1024u) << font;
        // The length of 4 is needed because the signature begins with a zero byte; without it the
        // string would end before its first character.
        EXPECT_TRUE(bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || bytes.compare(0, 4, "true") == 0)
            << font;
    }
}

// --- physics shapes ----------------------------------------------------------

TEST(AssetPack, ShapePlistsHoldConvexPolygonsOfThreeToEightVertices) {
    // Names from both files together, since the two bodies the maze needs may stand in either.
    std::set<std::string> bodies;
    for (const char* file : {"MazeNew.plist", "Untitled1111.plist"}) {
        ShapeFile shapes = readShapes(file);
        EXPECT_EQ(shapes.format, 1) << file;
        // The maze places every body picture at 32 points a metre; another ratio would scale the
        // walls against the drawn maze.
        EXPECT_EQ(shapes.ptm, 32) << file;
        for (const auto& [name, fixtures] : shapes.bodies) {
            bodies.insert(name);
            // Without this and the check for polygons below, a body with nothing in it would pass,
            // as the inner loops would never run.
            EXPECT_FALSE(fixtures.empty()) << file << ": " << name;
            for (const FixtureData& f : fixtures) {
                EXPECT_FALSE(f.sensor) << name;
                EXPECT_FALSE(f.polygons.empty()) << name;
                for (const auto& poly : f.polygons) {
                    EXPECT_GE(poly.size(), 3u) << name;
                    // Box2D's own limit for b2PolygonShape::Set, which MazeWorld calls with these
                    // same points.
                    EXPECT_LE(poly.size(), static_cast<size_t>(b2_maxPolygonVertices)) << name;
                    EXPECT_TRUE(isConvex(poly))
                        << file << ": " << name << " has a polygon that is not convex";
                }
            }
        }
    }
    EXPECT_TRUE(bodies.count("road_1"));
    EXPECT_TRUE(bodies.count("P5_car"));
}

// The joint's force is 1000 x mass x offset² of the centre of mass: only a centred car leaves it inert.
// The drive is 50 N with no speed limit, so the mass sets how lively the car is.
TEST(AssetPack, CarBodyIsCentredOfSensibleMassAndCollidesWithWallsAndEdges) {
    auto bodies = mazeBodies();
    ASSERT_TRUE(bodies.count("P5_car") && bodies.count("road_1"));
    double mass = 0, mx = 0, my = 0;
    for (const FixtureData& f : bodies["P5_car"]) {
        for (const auto& poly : f.polygons) {
            // Areas are in square points, and 32 · 32 = 1024 of them make a square metre. A square
            // of 64 by 64 points at density 1 is 4 m² and weighs 4 kg.
            double m = f.density * area(poly) / (32 * 32);
            b2Vec2 c = centroid(poly);
            mass += m;
            // Sums centroids weighted by mass; dividing by the whole mass later gives the centre
            // of mass, in points from the picture's centre.
            mx += m * c.x;
            my += m * c.y;
        }
        EXPECT_LE(f.friction, 0.2);
        EXPECT_EQ(f.restitution, 0);
        // Fixtures that share a negative group never collide in Box2D, whatever their masks say,
        // so a car in group -1 would drive through the edges.
        EXPECT_NE(f.group, -1) << "the edges are group -1";
        EXPECT_TRUE(f.mask & 1) << "the edges are category 1";
        for (const FixtureData& wall : bodies["road_1"]) {
            // Box2D wants both directions: each side's category must be in the other side's mask.
            // The line after it rules out a shared negative group, which would override the masks.
            EXPECT_TRUE((f.category & wall.mask) && (wall.category & f.mask));
            EXPECT_FALSE(f.group < 0 && f.group == wall.group);
        }
    }
    ASSERT_GT(mass, 0);
    EXPECT_NEAR(mx / mass, 0, 0.5);
    EXPECT_NEAR(my / mass, 0, 0.5);
    // Under 50 N a car of 4 kg speeds up by 12.5 m/s² and one of 10 kg by 5 m/s², or 400 and 160
    // points/s².
    EXPECT_GE(mass, 4);
    EXPECT_LE(mass, 10);
}

// --- the maze drive ----------------------------------------------------------

// A world built as the maze scene builds it, driven as its arrows drive it.
class MazeWorld {
public:
    static constexpr float kPtm = 32;

    // Needs the manifest entry of MazeNew.plist and both bodies; the entry is used without a
    // check. There is no gravity, as the maze is seen from above. The order of the steps below
    // matters, because the joint's values depend on the car's finished mass.
    MazeWorld() : world_(b2Vec2(0, 0)) {
        const json& maze = asset("MazeNew.plist")->at("bodies")[0]["fixtures"][0]["maze"];
        destination_ = {maze["destination"][0].get<double>(), maze["destination"][1].get<double>()};
        auto bodies = mazeBodies();
        world_.SetContinuousPhysics(true);
        world_.SetAllowSleeping(false);
        b2BodyDef plain;
        b2Body* ground = world_.CreateBody(&plain);
        b2Body* edges = world_.CreateBody(&plain);
        // The two screen edges, twice scaled as the scene makes them: in points.
        edge(edges, {2.25f, 5.3333f}, {174.75f, 2.6667f});
        // Both edges start at the same corner and close off the lower left, one along the bottom
        // and one up the side. DrivableRegionIsClosedAndLeadsToTheDestination repeats the four
        // points and must be kept the same.
        edge(edges, {2.25f, 5.3333f}, {1.5f, 101.3333f});
        b2BodyDef mazeDef;
        // The walls are placed by the centre of their picture, (322, 386) in points. Two of the
        // tests below use the same pair to shift the outlines, so it has to change in all these
        // places together.
        mazeDef.position.Set(322 / kPtm, 386 / kPtm);
        mazeDef.bullet = true;
        maze_ = world_.CreateBody(&mazeDef);
        addFixtures(maze_, bodies["road_1"]);
        b2BodyDef carDef;
        carDef.type = b2_dynamicBody;
        carDef.position.Set(168 / kPtm, 60 / kPtm);
        carDef.bullet = true;
        car_ = world_.CreateBody(&carDef);
        addFixtures(car_, bodies["P5_car"]);
        // Done once the fixtures are on, as it works out the mass data again. With rotation fixed
        // the body's own inertia drops to 0.
        car_->SetFixedRotation(true);
        // The car is out of the simulation until press() is given a direction, so steps without an
        // arrow leave it where it is.
        car_->SetEnabled(false);
        b2MouseJointDef joint;
        joint.bodyA = ground;
        joint.bodyB = car_;
        joint.target.Set(0, 0);
        // With fixed rotation GetInertia is just mass times the squared offset of the centre of
        // mass, so a centred car gives a force of 0. A car of 4 kg off by half a point, 0.0156 m,
        // gives 1000 · 4 · 0.000244, about 1 N against the drive's 50.
        joint.maxForce = 1000 * car_->GetInertia();
        b2LinearStiffness(joint.stiffness, joint.damping, 5.0f, 1.0f, ground, car_);
        world_.CreateJoint(&joint);
        carPicture_ = sizeOf("P5_car.png");
        destinationPicture_ = sizeOf("Phase5_destination.png");
    }

    b2Body* car() const { return car_; }
    b2Body* maze() const { return maze_; }
    b2Vec2 carPoint() const { return kPtm * car_->GetPosition(); }

    // 1 up, 2 down, 3 left, 4 right, 0 released.
    void press(int direction) {
        direction_ = direction;
        // Degrees clockwise from up: up 0, right 90, down 180, left 270. Releasing keeps the last
        // angle, so the car doesn't swing back.
        if (direction) angle_ = direction == 1 ? 0 : direction == 2 ? 180 : direction == 3 ? 270 : 90;
        car_->SetEnabled(direction != 0);
    }

    // One frame of the scene's update; true once the car's picture meets the destination's.
    bool frame() {
        // The step comes first, so the force and velocity set below take effect in the next frame.
        // After a turn the car thus moves for one more step with its old sideways speed.
        world_.Step(1.0f / 60, 10, 10);
        if (!direction_) return false;
        b2Vec2 force(0, 0), v = car_->GetLinearVelocity();
        switch (direction_) {
            case 1:
                // Clearing the speed across the drive keeps the car on one axis; without it, it
                // would drift on in the old direction after a turn.
                force.Set(0, 50), v.x = 0;
                break;
            case 2:
                force.Set(0, -50), v.x = 0;
                break;
            case 3:
                force.Set(-50, 0), v.y = 0;
                break;
            default:
                force.Set(50, 0), v.y = 0;
                break;
        }
        car_->ApplyForceToCenter(force, true);
        car_->SetLinearVelocity(v);
        // Box2D counts angles anticlockwise and in radians, hence the minus sign and the factor pi
        // / 180. The position is passed back unchanged, so this only turns the car.
        car_->SetTransform(car_->GetPosition(), -angle_ * 0.017453292f);
        return arrived();
    }

    bool arrived() const {
        bool turned = angle_ == 90 || angle_ == 270;
        // A car driving sideways lies on its side, so its picture's width and height change
        // places.
        double cw = turned ? carPicture_[1] : carPicture_[0], ch = turned ? carPicture_[0] : carPicture_[1];
        b2Vec2 c = carPoint();
        // Compares the pictures' boxes, not the physics shapes, and boxes that just touch count as
        // met.
        return std::fabs(c.x - destination_[0]) <= (cw + destinationPicture_[0]) / 2 &&
               std::fabs(c.y - destination_[1]) <= (ch + destinationPicture_[1]) / 2;
    }

private:
    void edge(b2Body* body, b2Vec2 a, b2Vec2 b) {
        b2EdgeShape shape;
        // Takes points and stores metres. The shape may be a local variable because CreateFixture
        // clones it.
        shape.SetTwoSided((1 / kPtm) * a, (1 / kPtm) * b);
        b2FixtureDef def;
        def.shape = &shape;
        // Category and mask keep Box2D's defaults, category 1 and a full mask, which the car test
        // relies on when it asks for bit 1 in the car's mask.
        def.filter.groupIndex = -1;
        body->CreateFixture(&def);
    }

    static void addFixtures(b2Body* body, const std::vector<FixtureData>& fixtures) {
        for (const FixtureData& f : fixtures)
            for (const auto& poly : f.polygons) {
                std::vector<b2Vec2> m;
                for (const b2Vec2& p : poly) m.push_back((1 / kPtm) * p);
                b2PolygonShape shape;
                // Set asserts on fewer than 3 or more than 8 points, so the shape test's limits
                // are a precondition here.
                shape.Set(m.data(), static_cast<int32>(m.size()));
                b2FixtureDef def;
                def.shape = &shape;
                def.density = static_cast<float>(f.density);
                def.friction = static_cast<float>(f.friction);
                def.restitution = static_cast<float>(f.restitution);
                def.isSensor = f.sensor;
                def.filter.categoryBits = static_cast<uint16>(f.category);
                def.filter.maskBits = static_cast<uint16>(f.mask);
                def.filter.groupIndex = static_cast<int16>(f.group);
                body->CreateFixture(&def);
            }
    }

    // Owns the bodies and the joint, so the pointers below are valid for as long as this object
    // lives and are not deleted.
    b2World world_;
    b2Body* maze_ = nullptr;
    b2Body* car_ = nullptr;
    int direction_ = 0, angle_ = 0;
    std::array<double, 2> destination_{}, carPicture_{}, destinationPicture_{};
};

bool onScreen(b2Vec2 p) { return p.x >= 0 && p.x <= 768 && p.y >= 0 && p.y <= 1024; }

TEST(MazeDrive, CarStartsClearOfEveryWall) {
    MazeWorld w;
    // Tests the shapes directly at their starting places, without a step. That is needed because
    // the car is still disabled and would take part in no contacts.
    b2Transform carAt = w.car()->GetTransform(), mazeAt = w.maze()->GetTransform();
    for (b2Fixture* c = w.car()->GetFixtureList(); c; c = c->GetNext())
        for (b2Fixture* m = w.maze()->GetFixtureList(); m; m = m->GetNext())
            EXPECT_FALSE(b2TestOverlap(c->GetShape(), 0, m->GetShape(), 0, carAt, mazeAt));
}

// Holding the arrows along the manifest's route, turning at each of its corners, reaches the
// destination within the 40 s of a round.
TEST(MazeDrive, RouteFromTheStartReachesTheDestination) {
    const json& route = asset("MazeNew.plist")->at("bodies")[0]["fixtures"][0]["maze"]["route"];
    // Three points make two legs, the least that holds a corner.
    ASSERT_GE(route.size(), 3u);
    MazeWorld w;
    int frames = 0, turns = 0;
    bool arrived = false;
    for (size_t i = 0; i + 1 < route.size() && !arrived; ++i) {
        double fx = route[i][0], fy = route[i][1], tx = route[i + 1][0], ty = route[i + 1][1];
        ASSERT_TRUE(fx == tx || fy == ty) << "route legs run along one axis";
        // Picks the arrow from the sign of the leg's one changing coordinate: from (168, 60) to
        // (168, 200) only y grows, so it is 1, up.
        int dir = tx > fx ? 4 : tx < fx ? 3 : ty > fy ? 1 : 2;
        w.press(dir);
        ++turns;
        auto passed = [&] {
            b2Vec2 c = w.carPoint();
            // The corner counts as passed once the car is level with it or beyond, along the
            // driven axis alone. An exact match would fail, as a frame may carry the car over the
            // point.
            return dir == 4 ? c.x >= tx : dir == 3 ? c.x <= tx : dir == 1 ? c.y >= ty : c.y <= ty;
        };
        // The last leg ends when the pictures meet, which may happen before the car's centre gets
        // to the route's end.
        bool last = i + 2 == route.size();
        int legFrames = 0;
        while (!(last ? arrived : passed())) {
            // The call stands first so that a frame is run even after arrival; the other way round
            // the car would stop moving and a leg could stay unfinished.
            arrived = w.frame() || arrived;
            ASSERT_TRUE(onScreen(w.carPoint()));
            // Allows 8 s a leg, so a car held by a wall fails with its place instead of looping
            // for ever.
            ASSERT_LT(++legFrames, 60 * 8)
                << "stuck on leg " << i << " at " << w.carPoint().x << "," << w.carPoint().y;
            ++frames;
        }
    }
    EXPECT_TRUE(arrived);
    EXPECT_LT(frames, 60 * 40);
    // Counts presses, the first one included, so at least four legs are asked for.
    EXPECT_GE(turns, 4);
}

// The shortest way needs turns: holding one arrow from the start never arrives (a replay allows
// some driving during the countdown, and a held arrow may drive for seconds before the round).
TEST(MazeDrive, NoStraightDriveFromTheStartArrives) {
    for (int dir = 1; dir <= 4; ++dir) {
        // A fresh world for each direction, so that every drive begins at rest at the start.
        MazeWorld w;
        w.press(dir);
        bool arrived = false;
        // Runs 12 s, 720 frames, whatever happens, so an arrival late in the drive would also be
        // caught.
        for (int f = 0; f < 60 * 12; ++f) {
            arrived = w.frame() || arrived;
            ASSERT_TRUE(onScreen(w.carPoint())) << "direction " << dir;
        }
        EXPECT_FALSE(arrived) << "direction " << dir;
    }
}

// Separating axes between an axis-aligned box and a convex polygon (or a segment).
bool boxMeets(double cx, double cy, double hx, double hy, const std::vector<b2Vec2>& poly) {
    // Projects the polygon on the axis (nx, ny), measured from the box's centre, and compares it
    // with the box's reach r. For a box with half width 10 and the axis (1, 0), a polygon from 12
    // to 30 is apart, since 12 > 10. The axis needn't have length 1, as both sides scale alike.
    auto apart = [&](double nx, double ny) {
        double lo = 1e18, hi = -1e18;
        for (const b2Vec2& p : poly) {
            double d = nx * (p.x - cx) + ny * (p.y - cy);
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        double r = std::fabs(nx) * hx + std::fabs(ny) * hy;
        return lo > r || hi < -r;
    };
    // The box's own two axes come first, then the normal of each polygon edge. One axis that
    // separates the two is enough. If none does, a convex polygon meets the box, and mere touching
    // counts as meeting.
    if (apart(1, 0) || apart(0, 1)) return false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const b2Vec2 &a = poly[i], &b = poly[(i + 1) % poly.size()];
        if (apart(-(b.y - a.y), b.x - a.x)) return false;
    }
    return true;
}

// Every place the car can reach from the start, on a 2 pt grid, by sliding its body without
// touching a wall or an edge: the region is closed (no way off the screen or round the maze) and
// it takes the car to the destination.
TEST(MazeDrive, DrivableRegionIsClosedAndLeadsToTheDestination) {
    auto bodies = mazeBodies();
    std::vector<std::vector<b2Vec2>> obstacles;
    for (const FixtureData& f : bodies["road_1"])
        for (auto poly : f.polygons) {
            // Works on a copy of the polygon and moves it from the picture's centre to its place
            // on the screen. All of this search is done in points, not metres.
            for (b2Vec2& p : poly) p += b2Vec2(322, 386);
            obstacles.push_back(poly);
        }
    obstacles.push_back({{2.25f, 5.3333f}, {174.75f, 2.6667f}});
    obstacles.push_back({{2.25f, 5.3333f}, {1.5f, 101.3333f}});
    // Half the width and height of the smallest upright box about the car's centre that holds all
    // its polygons. The search moves this box, not the exact shape.
    double hx = 0, hy = 0;
    for (const FixtureData& f : bodies["P5_car"])
        for (const auto& poly : f.polygons)
            for (const b2Vec2& p : poly) {
                hx = std::max(hx, static_cast<double>(std::fabs(p.x)));
                hy = std::max(hy, static_cast<double>(std::fabs(p.y)));
            }
    // With no car body the box would be a single point that slips through narrow gaps and proves
    // nothing.
    ASSERT_GT(hx * hy, 0);

    // The grid reaches 200 points beyond the screen on every side, 584 by 712 places, so that a
    // way out can be followed and seen. The step of 2 can't jump a wall as long as the box is at
    // least 2 points wide and high, because the boxes at neighbouring places then overlap or
    // touch.
    const double step = 2, x0 = -200, y0 = -200;
    const int nx = static_cast<int>((768 + 400) / step), ny = static_cast<int>((1024 + 400) / step);
    auto free = [&](int i, int j) {
        double cx = x0 + i * step, cy = y0 + j * step;
        for (const auto& o : obstacles)
            if (boxMeets(cx, cy, hx, hy, o)) return false;
        return true;
    };
    std::vector<char> seen(static_cast<size_t>(nx) * ny, 0);
    std::deque<std::pair<int, int>> queue;
    // Turns the car's starting point (168, 60) into grid numbers: (168 + 200) / 2 = 184 and (60 +
    // 200) / 2 = 130.
    int si = static_cast<int>((168 - x0) / step), sj = static_cast<int>((60 - y0) / step);
    ASSERT_TRUE(free(si, sj)) << "the car's start touches a wall";
    queue.push_back({si, sj});
    // Places are marked when they are queued, not when they are taken out, so none is queued
    // twice.
    seen[static_cast<size_t>(sj) * nx + si] = 1;
    auto car = sizeOf("P5_car.png"), goal = sizeOf("Phase5_destination.png");
    bool reachesGoal = false, leaves = false;
    while (!queue.empty()) {
        auto [i, j] = queue.front();
        queue.pop_front();
        double cx = x0 + i * step, cy = y0 + j * step;
        if (!onScreen(b2Vec2(static_cast<float>(cx), static_cast<float>(cy)))) leaves = true;
        // The destination's centre is written out here, while MazeWorld takes it from the
        // manifest, so moving it means changing both. The car's picture is taken upright.
        if (std::fabs(cx - 533) <= (car[0] + goal[0]) / 2 && std::fabs(cy - 924) <= (car[1] + goal[1]) / 2)
            reachesGoal = true;
        // Moves along the axes only, as the arrows do, so the search can't cut between two walls
        // diagonally.
        const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            int a = i + di[k], b = j + dj[k];
            // The range checks must come before the lookup in seen, which has no place for numbers
            // outside the grid.
            if (a < 0 || b < 0 || a >= nx || b >= ny || seen[static_cast<size_t>(b) * nx + a]) continue;
            // Blocked places are marked too, so each is tested against the obstacles at most once.
            seen[static_cast<size_t>(b) * nx + a] = 1;
            if (free(a, b)) queue.push_back({a, b});
        }
    }
    EXPECT_FALSE(leaves) << "the car can leave the screen or go round the maze";
    EXPECT_TRUE(reachesGoal);
}

// What the player sees is what collides: the walls picture is solid at every wall and clear on the
// route.
TEST(MazeDrive, WallsPictureMatchesTheWallOutlines) {
    auto img = readPng(kPack + "/road_1.png", true);
    ASSERT_TRUE(img);
    auto pixel = [&](double x, double y) {  // design point on the picture centred at (322, 386)
        int px = static_cast<int>(std::floor(x - 322 + img->width / 2.0));
        // The picture's rows run downwards while design y runs upwards, so y is subtracted: a
        // point 10 above y 386 lies 10 rows above the middle.
        int py = static_cast<int>(std::floor(img->height / 2.0 - (y - 386)));
        // A point beyond the picture reads the nearest border pixel instead of memory outside the
        // buffer.
        return img->alpha(std::clamp(px, 0, img->width - 1), std::clamp(py, 0, img->height - 1));
    };
    auto bodies = mazeBodies();
    int walls = 0;
    for (const FixtureData& f : bodies["road_1"])
        for (const auto& poly : f.polygons) {
            // The centroid of a convex polygon lies inside it, so it is a good place to look for
            // paint.
            b2Vec2 c = centroid(poly);
            EXPECT_GT(pixel(c.x + 322, c.y + 386), 200u) << "wall at " << c.x + 322 << "," << c.y + 386;
            ++walls;
        }
    // Makes sure there were walls to look at, since the loop above passes when road_1 is missing
    // or empty.
    EXPECT_GT(walls, 10);
    // Route points are the corners the car's centre is steered to; the picture must be fully
    // transparent there, without even a faint edge.
    for (const json& p : asset("MazeNew.plist")->at("bodies")[0]["fixtures"][0]["maze"]["route"])
        EXPECT_EQ(pixel(p[0], p[1]), 0u) << "route point " << p;
}

}  // namespace
