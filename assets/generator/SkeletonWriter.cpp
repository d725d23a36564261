/*
 * Turns one manifest entry into three matching outputs: skeleton JSON, text atlas and page
 * picture. writeSkeleton() first places the bones and keeps their world poses, then uses these to
 * set each slot's pictures upright and to gather the regions to draw. One Timelines object per
 * animation turns a motion from the table into keyframes, skipping bones and slots the skeleton
 * lacks. pack() has to run before the drawing and the atlas text, because both read the positions
 * it stores in the regions. Attachment names tie the JSON to the atlas, so both are filled from
 * the same list of names.
 */
#include "SkeletonWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Canvas.h"
#include "Files.h"

namespace assetgen {

namespace {

using ojson = nlohmann::ordered_json;

// Rounds to thousandths to keep the JSON short: 0.12345 becomes 0.123.
double r3(double v) {
    double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r;  // no "-0"
}

// Rotation is in degrees and already includes the turns of all the bone's ancestors.
struct BonePose {
    double x = 0, y = 0, rotation = 0;  // world, in the set-up pose (no bone is scaled)
};

// One picture on the atlas page, sized in pixels. The place stays 0, 0 until shelve() sets it.
struct Region {
    std::string name;
    int w, h;
    Colour colour;
    std::string shape;
    int x = 0, y = 0;  // place on the page
};

// Places the regions on shelves of the given width, tallest first; returns the height used.
int shelve(std::vector<Region>& regions, int pageW) {
    // Empty pixels around each region. The atlas asks for linear filtering, which would otherwise
    // blend in a neighbour's edge.
    const int pad = 2;
    // Sorting pointers leaves the vector itself in manifest order, while the places are still
    // written into its own regions. The stable sort keeps equal heights in that order, so the
    // layout is repeatable.
    std::vector<Region*> order;
    for (auto& r : regions) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [](const Region* a, const Region* b) { return a->h > b->h; });
    int x = pad, y = pad, shelf = 0;
    for (Region* r : order) {
        // Starts a new shelf when the region and its right gap do not fit: on a 512 page, x 400
        // and width 120 need 522. The y step is the height of the tallest region on the finished
        // shelf plus the gap.
        if (x + r->w + pad > pageW) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        r->x = x;
        r->y = y;
        x += r->w + pad;
        shelf = std::max(shelf, r->h);
    }
    return y + shelf + pad;
}

// The page: a power-of-two width that fits the widest region, the squarer of two tries.
std::array<int, 2> pack(std::vector<Region>& regions) {
    int widest = 0;
    // The 4 is the gap on both sides. With it the widest region still fits on a shelf of its own.
    for (const auto& r : regions) widest = std::max(widest, r.w + 4);
    int narrow = 512;
    while (narrow < widest) narrow *= 2;
    // A page at most twice as tall as wide; the last shelving leaves the regions in place.
    int pageW = shelve(regions, narrow) <= narrow * 2 ? narrow : narrow * 2;
    // Shelves once more for the chosen width, since the try above may have left places meant for
    // the narrow page.
    int pageH = shelve(regions, pageW);
    // Rounds the height up to a multiple of 4: 301 becomes 304, and 300 stays.
    return {pageW, (pageH + 3) / 4 * 4};
}

void drawRegion(const Canvas& page, const Region& r) {
    cairo_t* cr = page.cr();
    double x = r.x, y = r.y, w = r.w, h = r.h;
    // The clip keeps the drawing off neighbouring regions. It can only shrink within one saved
    // state, so the restore at the end is what lets the next region be drawn.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    auto ellipse = [&](double cx, double cy, double rx, double ry) { page.ellipse(cx, cy, rx, ry); };
    if (r.shape == "eyes") {
        ellipse(x + w * 0.25, y + h / 2, w * 0.12, h * 0.4);
        ellipse(x + w * 0.75, y + h / 2, w * 0.12, h * 0.4);
        page.colour(r.colour);
        cairo_fill(cr);
    } else if (r.shape == "mouth") {
        cairo_set_line_width(cr, std::max(2.0, h * 0.2));
        page.colour(r.colour);
        // Cairo's y axis points down, so going from 0.8 pi back to 0.2 pi passes through the
        // bottom of the circle and draws a smile. The centre lies on the region's top edge, and
        // the lowest point is 0.8 of the height below it.
        cairo_arc_negative(cr, x + w / 2, y, h * 0.8, M_PI * 0.8, M_PI * 0.2);
        cairo_stroke(cr);
    } else if (r.shape == "mouth_open") {
        ellipse(x + w / 2, y + h / 2, w * 0.35, h * 0.4);
        page.fillAndEdge(r.colour, 2);
    } else if (r.shape == "circle") {
        ellipse(x + w / 2, y + h / 2, w / 2 - 1, h / 2 - 1);
        page.fillAndEdge(r.colour, 2);
        page.label(r.name, x + w * 0.15, y + h * 0.6, w * 0.7, h * 0.25);
    } else {
        page.roundedRect(x + 1, y + 1, w - 2, h - 2, std::min(w, h) * 0.2);
        page.fillAndEdge(r.colour, 2);
        page.label(r.name, x + w * 0.08, y + h * 0.1, w * 0.84, h * 0.8);
    }
    cairo_restore(cr);
}

// --- animations ------------------------------------------------------------

const ojson kEase = ojson::array({0.25, 0, 0.75, 1});

// Collects the keyframes of one animation. Key times are given as fractions of the length, so one
// motion fits any duration. Bones or slots the skeleton lacks are skipped without an error, which
// lets skeletons with different parts share the motions. A second call for the same bone and kind
// appends to the same list, where its times would run backwards, so a motion should use each pair
// once. The two maps are held by reference and must outlive the object.
class Timelines {
public:
    Timelines(double length, double scale, const std::map<std::string, BonePose>& bones,
              const std::map<std::string, bool>& slots)
        : L(length), s(scale), bones_(bones), slots_(slots) {}

    // The length stretches key times; the scale applies to translations only, not to angles or
    // scale factors.
    const double L, s;

    // keys: (fraction of the length, angle)
    void rotate(const std::string& bone, std::vector<std::pair<double, double>> keys) {
        // Returning before out_ is indexed matters, because indexing would create an empty entry
        // for the missing bone.
        if (!bones_.count(bone)) return;
        ojson& t = out_["bones"][bone]["rotate"];
        for (size_t i = 0; i < keys.size(); ++i) {
            ojson k = {{"time", r3(keys[i].first * L)}, {"angle", r3(keys[i].second)}};
            // A key's curve shapes the way to the next key, so the last key gets none. In a
            // five-key wave the keys 1 and 3 are eased, which are the returns from each extreme;
            // the other stretches stay linear.
            if (i + 1 < keys.size() && i % 2 == 1) k["curve"] = kEase;
            t.push_back(k);
        }
    }
    // A wave of `cycles` swings to +amp and -amp, starting and ending at rest.
    void wave(const std::string& bone, double amp, int cycles) {
        // Four keys per cycle plus a closing one: amp 30 with 2 cycles gives 0, 30, 0, -30, 0, 30,
        // 0, -30, 0 at steps of an eighth. The cycle count divides the times, so it must be at
        // least 1.
        std::vector<std::pair<double, double>> keys;
        const double pattern[] = {0, 1, 0, -1};
        for (int i = 0; i <= 4 * cycles; ++i) keys.push_back({i / (4.0 * cycles), amp * pattern[i % 4]});
        rotate(bone, keys);
    }
    // The key at index steppedKey holds its value until the next key instead of sliding towards
    // it; the default -1 matches no key. Offsets are relative to the set-up pose, and with a scale
    // of 0.5 an offset of 60 is stored as 30.
    void translate(const std::string& bone, std::vector<std::array<double, 3>> keys, int steppedKey = -1) {
        if (!bones_.count(bone)) return;
        ojson& t = out_["bones"][bone]["translate"];
        for (size_t i = 0; i < keys.size(); ++i) {
            ojson k = {{"time", r3(keys[i][0] * L)}, {"x", r3(keys[i][1] * s)}, {"y", r3(keys[i][2] * s)}};
            if (static_cast<int>(i) == steppedKey) k["curve"] = "stepped";
            t.push_back(k);
        }
    }
    void scale(const std::string& bone, std::vector<std::array<double, 3>> keys) {
        if (!bones_.count(bone)) return;
        ojson& t = out_["bones"][bone]["scale"];
        for (const auto& k : keys) t.push_back({{"time", r3(k[0] * L)}, {"x", r3(k[1])}, {"y", r3(k[2])}});
    }
    void colour(const std::string& slot, std::vector<std::pair<double, std::string>> keys) {
        if (!slots_.count(slot)) return;
        ojson& t = out_["slots"][slot]["color"];
        for (const auto& k : keys) t.push_back({{"time", r3(k.first * L)}, {"color", k.second}});
    }
    // Attachments switch at once, without blending. The names are not checked here, so a slot must
    // offer each one, "mouth_open" for instance through its "extra" list.
    void attachment(const std::string& slot, std::vector<std::pair<double, std::string>> keys) {
        if (!slots_.count(slot)) return;
        ojson& t = out_["slots"][slot]["attachment"];
        for (const auto& k : keys) t.push_back({{"time", r3(k.first * L)}, {"name", k.second}});
    }
    // Moves the collected tree out, so call it once, after the motion has run. If every part was
    // skipped, the result is an empty object.
    ojson take() { return std::move(out_); }

private:
    const std::map<std::string, BonePose>& bones_;
    const std::map<std::string, bool>& slots_;
    ojson out_ = ojson::object();
};

// Only the alpha in the last two digits changes: the eyes fade out and back between 0.4 and 0.6 of
// the length, which is 0.8 s to 1.2 s in a 2 s animation.
void blink(Timelines& t) {
    t.colour("eyes",
             {{0, "ffffffff"}, {0.4, "ffffffff"}, {0.5, "ffffff00"}, {0.6, "ffffffff"}, {1, "ffffffff"}});
}
// The hip peaks at 0.35 and lands at 0.7, so the last 30 percent is rest before a repeat.
void jump(Timelines& t) {
    t.translate("hip", {{{0, 0, 0}}, {{0.35, 0, 60}}, {{0.7, 0, 0}}, {{1, 0, 0}}});
    t.rotate("arm_R", {{0, 0}, {0.35, 120}, {0.7, 0}, {1, 0}});
    t.rotate("arm_L", {{0, 0}, {0.35, -120}, {0.7, 0}, {1, 0}});
}
// The side is 1 or -1 and mirrors the whole move. The pose is held from 0.3 to 0.7, with the hip
// shifting against the sign of the head's turn.
void look(Timelines& t, double side) {
    t.rotate("head", {{0, 0}, {0.3, 12 * side}, {0.7, 12 * side}, {1, 0}});
    t.rotate("torso", {{0, 0}, {0.3, 4 * side}, {0.7, 4 * side}, {1, 0}});
    t.translate("hip", {{{0, 0, 0}}, {{0.3, -10 * side, 0}}, {{0.7, -10 * side, 0}}, {{1, 0, 0}}});
}
// Opposite signs put the legs in counter-swing, and each arm swings against the leg of its own
// side. The bob is raised at the odd eighths, just where the two-cycle waves reach their extremes,
// so the body is highest when the legs are widest apart.
void run(Timelines& t) {
    t.wave("leg_L", 30, 2);
    t.wave("leg_R", -30, 2);
    t.wave("arm_L", -25, 2);
    t.wave("arm_R", 25, 2);
    std::vector<std::array<double, 3>> bob;
    for (int i = 0; i <= 8; ++i) bob.push_back({i / 8.0, 0, i % 2 ? 8.0 : 0.0});
    t.translate("hip", bob);
}
// The mouth stays open for the whole length and closes only on the last key.
void mouthOpen(Timelines& t) { t.attachment("mouth", {{0, "mouth_open"}, {1, "mouth"}}); }

// Every motion starts and ends in the set-up pose and has a key at the full length, so the
// animation lasts exactly as long as the manifest says.
using Motion = std::function<void(Timelines&)>;

// Maps the manifest's "motion" names to their movements. The table is built on the first call and
// shared afterwards, so the returned reference stays valid.
const std::map<std::string, Motion>& motions() {
    static const std::map<std::string, Motion> table = {
        {"sway",
         [](Timelines& t) {
             t.wave("torso", 3, 1);
             t.wave("head", -4, 1);
         }},
        {"blink",
         [](Timelines& t) {
             t.wave("torso", 2, 1);
             blink(t);
         }},
        {"look_left", [](Timelines& t) { look(t, 1); }},
        {"look_right", [](Timelines& t) { look(t, -1); }},
        {"crouch",
         [](Timelines& t) {
             // Key 1 is stepped, so the crouch is held exactly from 0.3 to 0.7 before the rise.
             t.translate("hip", {{{0, 0, 0}}, {{0.3, 0, -30}}, {{0.7, 0, -30}}, {{1, 0, 0}}}, 1);
         }},
        {"speak",
         [](Timelines& t) {
             t.wave("head", 3, 2);
             t.attachment(
                 "mouth",
                 {{0, "mouth_open"}, {0.25, "mouth"}, {0.5, "mouth_open"}, {0.75, "mouth"}, {1, "mouth"}});
         }},
        {"jump", jump},
        {"jump_blink",
         [](Timelines& t) {
             jump(t);
             blink(t);
         }},
        {"laugh",
         [](Timelines& t) {
             t.wave("torso", 5, 4);
             t.rotate("head", {{0, 0}, {0.2, 10}, {0.8, 10}, {1, 0}});
             mouthOpen(t);
         }},
        {"smile",
         [](Timelines& t) {
             t.rotate("head", {{0, 0}, {0.3, 8}, {0.7, 8}, {1, 0}});
             t.attachment("mouth", {{0, "mouth"}, {0.2, "mouth_open"}, {0.8, "mouth"}, {1, "mouth"}});
         }},
        {"cute",
         [](Timelines& t) {
             t.wave("head", 10, 1);
             t.rotate("arm_R", {{0, 0}, {0.5, 40}, {1, 0}});
             t.rotate("arm_L", {{0, 0}, {0.5, -40}, {1, 0}});
         }},
        {"dance",
         [](Timelines& t) {
             std::vector<std::array<double, 3>> sway;
             const double pattern[] = {0, 1, 0, -1};
             // The same rest, plus, rest, minus pattern as wave(), applied to a sideways shift of
             // 30 instead of an angle.
             for (int i = 0; i <= 8; ++i) sway.push_back({i / 8.0, 30 * pattern[i % 4], 0});
             t.translate("hip", sway);
             t.wave("torso", 10, 2);
             t.wave("arm_R", 60, 2);
             t.wave("arm_L", -60, 2);
             t.wave("leg_L", 15, 2);
             t.wave("leg_R", -15, 2);
         }},
        {"eat",
         [](Timelines& t) {
             // The arm stays raised from 0.3 to 0.7, and both openings of the mouth begin within
             // that time.
             t.rotate("arm_R", {{0, 0}, {0.3, 150}, {0.7, 150}, {1, 0}});
             t.wave("head", 4, 2);
             t.attachment("mouth", {{0, "mouth"},
                                    {0.3, "mouth_open"},
                                    {0.45, "mouth"},
                                    {0.6, "mouth_open"},
                                    {0.75, "mouth"},
                                    {1, "mouth"}});
         }},
        {"spin",
         [](Timelines& t) {
             // the torso points up, so its local y is the horizontal: squash it through a mirror turn
             t.scale("torso", {{{0, 1, 1}}, {{0.25, 1, 0.1}}, {{0.5, 1, -1}}, {{0.75, 1, 0.1}}, {{1, 1, 1}}});
             t.translate("hip", {{{0, 0, 0}}, {{0.5, 0, 30}}, {{1, 0, 0}}});
         }},
        {"run", run},
        {"run_blink",
         [](Timelines& t) {
             run(t);
             blink(t);
         }},
        {"run_laugh",
         [](Timelines& t) {
             run(t);
             mouthOpen(t);
             t.rotate("head", {{0, 0}, {0.5, 8}, {1, 0}});
         }},
    };
    return table;
}

}  // namespace

// Bones, slots and motions are all checked before the first file is written, so an entry with an
// unknown name throws without leaving partial output.
void writeSkeleton(const Manifest& manifest, const json& entry, const std::string& outDir) {
    const std::string jsonName = entry.at("name"), atlasName = entry.at("atlas"), pageName = entry.at("page");
    const double scale = entry.value("scale", 1.0);
    (void)manifest;

    // Bones, parents first; world poses for placing attachments upright.
    ojson bones = ojson::array();
    std::map<std::string, BonePose> pose;
    for (const json& b : entry.at("bones")) {
        std::string name = b.at("name");
        ojson out = {{"name", name}};
        BonePose p;
        double x = b.value("x", 0.0), y = b.value("y", 0.0), rot = b.value("rotation", 0.0);
        if (b.contains("parent")) {
            std::string parent = b["parent"];
            // Looking up a missing parent with pose[parent] would quietly create one at the
            // origin, so the order is checked first.
            if (!pose.count(parent))
                throw std::runtime_error(jsonName + ": bone " + name + " before its parent");
            const BonePose& pp = pose[parent];
            double a = pp.rotation * M_PI / 180;
            // Turns the local offset by the parent's rotation and adds the parent's place. With a
            // parent at (100, 50) turned 90 degrees, an offset of (20, 0) lands at (100, 70).
            p = {pp.x + x * std::cos(a) - y * std::sin(a), pp.y + x * std::sin(a) + y * std::cos(a),
                 pp.rotation + rot};
            out["parent"] = parent;
        }
        if (b.contains("length")) out["length"] = r3(b["length"].get<double>());
        // Zero offsets and rotations are left out, as zero is the format's default.
        if (x != 0) out["x"] = r3(x);
        if (y != 0) out["y"] = r3(y);
        if (rot != 0) out["rotation"] = r3(rot);
        pose[name] = p;
        bones.push_back(out);
    }

    // Slots, their attachments and the atlas regions behind them.
    ojson slots = ojson::array(), skin = ojson::object();
    std::vector<Region> regions;
    std::map<std::string, bool> slotNames;
    // The bounds start inside out, so the first slot replaces all four.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const json& sl : entry.at("slots")) {
        std::string name = sl.at("name"), bone = sl.at("bone");
        if (!pose.count(bone))
            throw std::runtime_error(jsonName + ": slot " + name + " on unknown bone " + bone);
        std::string attachment = sl.value("attachment", name);
        slots.push_back({{"name", name}, {"bone", bone}, {"attachment", attachment}, {"color", "ffffffff"}});
        slotNames[name] = true;
        auto size = pair(sl.at("size"));
        auto at = pair(sl.at("at"));
        // A size that rounds to 0 is raised to 1, so each region has at least one pixel to draw.
        int w = std::max(1, static_cast<int>(std::lround(size[0]))),
            h = std::max(1, static_cast<int>(std::lround(size[1])));
        const BonePose& bp = pose[bone];
        // "at" is given along the world axes, so it is turned back by the bone's rotation: on a
        // bone at 90 degrees, (10, 0) becomes (0, -10). The negative rotation below likewise
        // cancels the bone's turn, and fmod brings a value like -450 to -90.
        double a = -bp.rotation * M_PI / 180;  // upright offset into the bone's frame
        double lx = at[0] * std::cos(a) - at[1] * std::sin(a), ly = at[0] * std::sin(a) + at[1] * std::cos(a);
        double rotation = std::fmod(-bp.rotation, 360.0);
        ojson geometry = {
            {"x", r3(lx)}, {"y", r3(ly)}, {"rotation", r3(rotation)}, {"width", w}, {"height", h}};
        std::vector<std::string> names{attachment};
        for (const json& extra : sl.value("extra", json::array())) names.push_back(extra.get<std::string>());
        Colour colour = parseColour(sl.at("colour").get<std::string>());
        // Extras share the slot's size, place and colour, so swapping them during an animation
        // does not shift the picture. Each gets its own region.
        for (const auto& n : names) {
            skin[name][n] = geometry;
            std::string shape = n == "mouth_open" ? "mouth_open" : sl.value("shape", "rect");
            regions.push_back({n, w, h, colour, shape});
        }
        // The pictures stand upright in the set-up pose, so the box around the centre needs no
        // rotation.
        double cx = bp.x + at[0], cy = bp.y + at[1];
        minX = std::min(minX, cx - w / 2.0), maxX = std::max(maxX, cx + w / 2.0);
        minY = std::min(minY, cy - h / 2.0), maxY = std::max(maxY, cy + h / 2.0);
    }

    ojson animations = ojson::object();
    for (const json& an : entry.at("animations")) {
        Timelines t(an.at("length").get<double>(), scale, pose, slotNames);
        auto m = motions().find(an.at("motion").get<std::string>());
        if (m == motions().end())
            throw std::runtime_error("unknown motion \"" + an.at("motion").get<std::string>() + "\"");
        m->second(t);
        animations[an.at("name").get<std::string>()] = t.take();
    }

    std::ostringstream hash;
    // Derived from the entry's text, so it changes with the entry. std::hash may give other values
    // with another standard library.
    hash << std::hex << std::hash<std::string>{}(entry.dump());
    ojson doc = ojson::object();
    doc["skeleton"] = {{"hash", hash.str()},   {"spine", "3.7.94"},        {"x", r3(minX)},
                       {"y", r3(minY)},        {"width", r3(maxX - minX)}, {"height", r3(maxY - minY)},
                       {"images", "./images/"}};
    doc["bones"] = bones;
    doc["slots"] = slots;
    doc["skins"] = {{"default", skin}};
    doc["animations"] = animations;
    writeFile(outDir + "/" + jsonName, doc.dump(1) + "\n");

    auto page = pack(regions);
    Canvas canvas(page[0], page[1]);
    std::ostringstream atlas;
    atlas << "\n"
          << pageName << "\nsize: " << page[0] << "," << page[1]
          << "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // Regions are listed in manifest order, not shelf order. They are stored unrotated and
    // untrimmed, so "orig" repeats the size and the offset is zero.
    for (const Region& r : regions) {
        drawRegion(canvas, r);
        atlas << r.name << "\n  rotate: false\n  xy: " << r.x << ", " << r.y << "\n  size: " << r.w << ", "
              << r.h << "\n  orig: " << r.w << ", " << r.h << "\n  offset: 0, 0\n  index: -1\n";
    }
    canvas.savePng(outDir + "/" + pageName);
    writeFile(outDir + "/" + atlasName, atlas.str());
}

}  // namespace assetgen
