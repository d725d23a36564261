#include "WorkshopPainters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

namespace {

const Colour kInk{0.15, 0.15, 0.2, 1};
const Colour kGlassBlue = parseColour("#A8DADC");
const Colour kDirtBrown = parseColour("#6B4226");
const Colour kMarkYellow = parseColour("#FFD166");

double width(const Sheet& s) { return s.canvas.width(); }
double height(const Sheet& s) { return s.canvas.height(); }

// A design offset from the picture's centre (y up) as a pixel position.
std::array<double, 2> fromCentre(const Sheet& s, const json& offset) {
    auto o = pair(offset);
    return {width(s) / 2 + o[0], height(s) / 2 - o[1]};
}

// The outline piece `variant` is cut to, in a w x h box at (x, y).
void shardPath(cairo_t* cr, double x, double y, double w, double h, int variant) {
    std::mt19937 rng(1000 + variant);
    std::uniform_real_distribution<double> jitter(0.0, 0.18);
    const double corners[][2] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}};
    for (int i = 0; i < 8; ++i) {
        double jx = corners[i][0] < 0.5 ? jitter(rng) : corners[i][0] > 0.5 ? -jitter(rng) : 0;
        double jy = corners[i][1] < 0.5 ? jitter(rng) : corners[i][1] > 0.5 ? -jitter(rng) : 0;
        double px = x + 2 + (w - 4) * (corners[i][0] + jx), py = y + 2 + (h - 4) * (corners[i][1] + jy);
        i ? cairo_line_to(cr, px, py) : cairo_move_to(cr, px, py);
    }
    cairo_close_path(cr);
}

// A small cross in a ring: the point a tool works at.
void workingMark(const Sheet& s, double x, double y, double r) {
    cairo_t* cr = s.canvas.cr();
    s.canvas.ellipse(x, y, r, r);
    s.canvas.colour(kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, x - r * 1.4, y);
    cairo_line_to(cr, x + r * 1.4, y);
    cairo_move_to(cr, x, y - r * 1.4);
    cairo_line_to(cr, x, y + r * 1.4);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The picture's name in a box of its own, for pictures whose middle shows what they are for (their
// entries say "label": false).
void nameLabel(const Sheet& s, double x, double y, double w, double h) {
    s.canvas.label(s.entry.value("text", s.entry.at("name").get<std::string>()), x, y, w, h);
}

// The entry's "outline" (design points) as a closed path in the picture, centred on "at".
void outlinePath(const Sheet& s) {
    auto at = pair(s.entry.at("at"));
    cairo_t* cr = s.canvas.cr();
    bool first = true;
    for (const json& point : s.entry.at("outline")) {
        auto d = pair(point);
        double x = width(s) / 2 + d[0] - at[0], y = height(s) / 2 - (d[1] - at[1]);
        first ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
        first = false;
    }
    if (first)
        throw std::runtime_error("\"outline\" of " + s.entry.at("name").get<std::string>() + " is empty");
    cairo_close_path(cr);
}

}  // namespace

void paintDirt(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    const double w = width(s), h = height(s), corner = std::min(w, h) * 0.04;
    s.canvas.roundedRect(0, 0, w, h, corner);
    s.canvas.colour(kDirtBrown.mixed(s.tint, 0.08));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Lighter and darker smears inside the box: the dirt stays opaque everywhere.
    std::mt19937 rng(77 + s.entry.value("variant", 0));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 14; ++i) {
        s.canvas.ellipse(u(rng) * w, u(rng) * h, w * (0.08 + 0.12 * u(rng)), h * (0.08 + 0.12 * u(rng)));
        s.canvas.colour(i % 2 ? kDirtBrown.darker(0.3) : kDirtBrown.lighter(0.18));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    s.canvas.roundedRect(1, 1, w - 2, h - 2, corner);
    s.canvas.colour(kDirtBrown.darker(0.5));
    cairo_set_line_width(cr, std::max(1.0, std::min(w, h) / 40));
    cairo_stroke(cr);
}

void paintGlass(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    const double w = width(s), h = height(s);
    s.canvas.roundedRect(2, 2, w - 4, h - 4, std::min(w, h) * 0.1);
    s.canvas.fillAndEdge(kGlassBlue.mixed(s.tint, 0.2).withAlpha(s.entry.value("alpha", 0.7)), 3);
    if (s.entry.value("broken", false)) {
        s.canvas.colour(kInk.withAlpha(0.8));
        cairo_set_line_width(cr, 2);
        const double rays[][2] = {{0.05, 0.1}, {0.95, 0.3}, {0.8, 0.95}, {0.1, 0.8}, {0.5, 0.02}};
        for (const auto& r : rays) {
            cairo_move_to(cr, w * 0.45, h * 0.5);
            cairo_line_to(cr, w * r[0], h * r[1]);
        }
        cairo_stroke(cr);
    }
    // Each piece's place: a dark hole of the piece's own outline, edged and numbered as the piece.
    int number = 0;
    for (const json& target : s.entry.value("targets", json::array())) {
        ++number;
        const std::string picture = target.at("picture");
        const json* piece = s.manifest.find(picture);
        if (!piece) throw std::runtime_error("no picture \"" + picture + "\" for a glass target");
        auto size = pair(piece->at("size"));
        auto centre = fromCentre(s, target.at("at"));
        shardPath(cr, centre[0] - size[0] / 2, centre[1] - size[1] / 2, size[0], size[1],
                  piece->value("variant", 0));
        s.canvas.colour(kInk.withAlpha(0.45));
        cairo_fill_preserve(cr);
        s.canvas.colour({1, 1, 1, 0.9});
        const double dash[] = {8, 5};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        s.canvas.label(piece->value("text", std::to_string(number)), centre[0] - 20, centre[1] - 20, 40, 40);
    }
    if (number) nameLabel(s, w * 0.1, h * 0.92, w * 0.8, h * 0.07);
}

void paintShard(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    shardPath(cr, 0, 0, width(s), height(s), s.entry.value("variant", 0));
    if (s.entry.value("shadow", false)) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
    } else {
        s.canvas.fillAndEdge(kGlassBlue.mixed(s.tint, 0.3).withAlpha(0.8), 2);
    }
}

void paintWax(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    const double w = width(s), h = height(s);
    s.canvas.ellipse(w * 0.6, h / 2, w * 0.38, h * 0.42);
    s.canvas.fillAndEdge(s.tint, 2);
    auto tip = fromCentre(s, s.entry.at("tip"));
    auto pad = pair(s.entry.at("pad"));
    cairo_rectangle(cr, tip[0] - pad[0] / 2, tip[1] - pad[1] / 2, pad[0], pad[1]);
    s.canvas.fillAndEdge(kMarkYellow, 2);
    workingMark(s, tip[0], tip[1], std::min(pad[0], pad[1]) * 0.25);
    nameLabel(s, w * 0.45, h * 0.3, w * 0.5, h * 0.4);
}

void paintTowel(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    const double w = width(s), h = height(s);
    auto tip = fromCentre(s, s.entry.at("tip"));
    // The cloth below the band, folded over at the bottom.
    const double bandBottom = h * 0.45;
    s.canvas.roundedRect(2, bandBottom, w - 4, h - bandBottom - 2, 8);
    s.canvas.fillAndEdge(s.tint, 2);
    s.canvas.colour(s.tint.lighter(0.35));
    cairo_set_line_width(cr, 4);
    for (double y = bandBottom + 12; y < h - 8; y += 12) {
        cairo_move_to(cr, 8, y);
        cairo_line_to(cr, w - 8, y);
    }
    cairo_stroke(cr);
    // The wiping band: a see-through frame over the cloth's working edge.
    s.canvas.roundedRect(3, 3, w - 6, bandBottom - 3, 6);
    s.canvas.colour(s.tint.withAlpha(0.18));
    cairo_fill_preserve(cr);
    s.canvas.colour(s.tint.darker(0.3));
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The blade along the top edge: the stamps land about there, a little further out towards the
    // windshield's edges.
    cairo_move_to(cr, 4, 3);
    cairo_line_to(cr, w - 4, 3);
    s.canvas.colour(kInk);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    workingMark(s, tip[0], tip[1], 5);
    nameLabel(s, 6, bandBottom + 6, w - 12, h - bandBottom - 12);
}

void paintCabTruck(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    const double w = width(s), h = height(s);
    const json& pane = s.entry.at("windshield");
    const double pw = pane[2].get<double>(), ph = pane[3].get<double>();
    auto c = fromCentre(s, json::array({pane[0], pane[1]}));
    const double px = c[0] - pw / 2, py = c[1] - ph / 2;
    // The box behind, then the cab round the windshield.
    // Both end above the front valve, so the tyre under them shows it.
    const double bottom = h * s.entry.value("bottom", 0.86);
    s.canvas.roundedRect(w * 0.3, h * 0.06, w * 0.68, bottom - h * 0.06, std::min(w, h) * 0.08);
    s.canvas.fillAndEdge(s.tint, 3);
    s.canvas.roundedRect(std::max(2.0, px - 14), std::max(2.0, py - 24), pw + 28, bottom - (py - 24), 24);
    s.canvas.fillAndEdge(s.tint.darker(0.15), 3);
    s.canvas.roundedRect(px, py, pw, ph, std::min(pw, ph) * 0.12);
    s.canvas.fillAndEdge(parseColour("#DFF3FF"), 3);
    s.canvas.colour({1, 1, 1, 0.8});
    cairo_set_line_width(cr, 6);
    for (double f : {0.25, 0.45}) {
        cairo_move_to(cr, px + pw * f, py + ph * 0.85);
        cairo_line_to(cr, px + pw * (f + 0.18), py + ph * 0.15);
    }
    cairo_stroke(cr);
    nameLabel(s, w * 0.45, h * 0.45, w * 0.5, h * 0.25);
}

void paintValve(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    auto at = fromCentre(s, s.entry.at("valve"));
    auto box = pair(s.entry.at("valve_box"));
    cairo_rectangle(cr, at[0] - box[0] / 2, at[1] - box[1] / 2, box[0], box[1]);
    s.canvas.colour(kMarkYellow.withAlpha(0.35));
    cairo_fill_preserve(cr);
    s.canvas.colour(kMarkYellow);
    const double dash[] = {5, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_rectangle(cr, at[0] - 4, at[1] - 9, 8, 18);
    s.canvas.fillAndEdge(kMarkYellow, 2);
}

void paintBody(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    outlinePath(s);
    s.canvas.fillAndEdge(s.tint, 3);
    // Wheel arches [x, y, r] in design points: the body drawn over the tyres is see-through there,
    // so the tyres show and the coverage dots over them still lie under the body colour.
    auto at = pair(s.entry.at("at"));
    for (const json& arch : s.entry.value("arches", json::array())) {
        const double x = width(s) / 2 + arch[0].get<double>() - at[0];
        const double y = height(s) / 2 - (arch[1].get<double>() - at[1]);
        const double r = arch[2].get<double>();
        cairo_save(cr);
        outlinePath(s);
        cairo_clip(cr);
        s.canvas.ellipse(x, y, r, r);
        s.canvas.clearPath();
        s.canvas.ellipse(x, y, r, r);
        s.canvas.colour(s.tint.withAlpha(0.5));
        cairo_fill_preserve(cr);
        s.canvas.colour(s.tint.darker(0.45));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void paintBodyTrim(const Sheet& s) {
    cairo_t* cr = s.canvas.cr();
    outlinePath(s);
    s.canvas.colour(s.tint.darker(0.35));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // The roof rail [x0, y0, x1, y1] in design points, above the body's top edge.
    auto at = pair(s.entry.at("at"));
    const json& rail = s.entry.at("rail");
    const double x0 = width(s) / 2 + rail[0].get<double>() - at[0];
    const double top = height(s) / 2 - (rail[3].get<double>() - at[1]);
    const double rw = rail[2].get<double>() - rail[0].get<double>();
    const double rh = rail[3].get<double>() - rail[1].get<double>();
    s.canvas.roundedRect(x0, top, rw, rh, rh / 3);
    s.canvas.fillAndEdge(s.tint, 2);
    nameLabel(s, x0 + rw * 0.2, top + 2, rw * 0.6, rh - 4);
}

}  // namespace assetgen
