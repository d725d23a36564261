#include "ScenePainters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace assetgen {

namespace {

const Colour kCard{0.97, 0.96, 0.93, 1};
const Colour kInk{0.15, 0.15, 0.2, 1};

double edgeWidth(double w, double h) { return std::max(1.5, std::min(w, h) / 45); }

const json& entryNamed(const Manifest& manifest, const std::string& name, const char* who) {
    const json* found = manifest.find(name);
    if (!found)
        throw std::runtime_error(std::string(who) + " refers to \"" + name +
                                 "\", which is not in the manifest");
    return *found;
}

// Thumbnails: a light card with a rim in the picture's own colour, so dark and light items read.
void card(const Sheet& p, const Colour& rim) {
    double w = p.canvas.width(), h = p.canvas.height();
    p.canvas.roundedRect(2, 2, w - 4, h - 4, std::min(w, h) * 0.16);
    p.canvas.colour(kCard);
    cairo_fill_preserve(p.canvas.cr());
    p.canvas.colour(rim.darker(0.2));
    cairo_set_line_width(p.canvas.cr(), 4);
    cairo_stroke(p.canvas.cr());
}

// Runs `draw` in a box of w x h units scaled to fit, centred, inside the given pixel box.
template <class Draw>
void fitted(const Canvas& c, double bx, double by, double bw, double bh, double w, double h, Draw draw) {
    double s = std::min(bw / w, bh / h);
    cairo_save(c.cr());
    cairo_translate(c.cr(), bx + (bw - w * s) / 2, by + (bh - h * s) / 2);
    cairo_scale(c.cr(), s, s);
    draw();
    cairo_restore(c.cr());
}

// --- sorting -------------------------------------------------------------------------------

// One ice cream of a sorting group in a w x h box at (x, y): a cone under one scoop with
// sprinkles (style 1), two scoops (style 2) or a pointed swirl (style 3), all in the group's
// colour family, so its colour says its stand and its outline says which of the three it is.
void sortIceCream(const Canvas& c, double x, double y, double w, double h, const Colour& tint, int style) {
    cairo_t* cr = c.cr();
    double line = edgeWidth(w, h);
    cairo_move_to(cr, x + 0.2 * w, y + 0.56 * h);
    cairo_line_to(cr, x + 0.8 * w, y + 0.56 * h);
    cairo_line_to(cr, x + 0.5 * w, y + h - 2);
    cairo_close_path(cr);
    c.fillAndEdge(tint.darker(0.38), line);
    auto ball = [&](double cx, double cy, double rx, double ry, const Colour& fill) {
        c.ellipse(x + cx * w, y + cy * h, rx * w, ry * h);
        c.fillAndEdge(fill, line);
    };
    if (style == 2) {
        ball(0.5, 0.47, 0.38, 0.14, tint);
        ball(0.5, 0.25, 0.31, 0.13, tint.lighter(0.25));
    } else if (style == 3) {
        cairo_move_to(cr, x + 0.34 * w, y + 0.3 * h);
        cairo_line_to(cr, x + 0.66 * w, y + 0.3 * h);
        cairo_line_to(cr, x + 0.5 * w, y + 0.08 * h);
        cairo_close_path(cr);
        c.fillAndEdge(tint.lighter(0.15), line);
        ball(0.5, 0.5, 0.44, 0.07, tint.lighter(0.15));
        ball(0.5, 0.41, 0.36, 0.07, tint.lighter(0.15));
        ball(0.5, 0.32, 0.27, 0.06, tint.lighter(0.15));
    } else {
        ball(0.5, 0.38, 0.42, 0.2, tint);
        cairo_set_line_width(cr, std::max(1.5, w * 0.05));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        c.colour({1, 1, 1, 1});
        const double dashes[][2] = {{0.32, 0.3},  {0.55, 0.25}, {0.66, 0.38},
                                    {0.42, 0.42}, {0.3, 0.47},  {0.6, 0.5}};
        for (const auto& d : dashes) {
            cairo_move_to(cr, x + d[0] * w, y + d[1] * h);
            cairo_line_to(cr, x + (d[0] + 0.06) * w, y + (d[1] - 0.02) * h);
        }
        cairo_stroke(cr);
    }
}

// --- ice cream -----------------------------------------------------------------------------
//
// The stand puts the flavour 238 above the cone and the topping 23 above the flavour; the
// final scene's hand 250 above and 0 above (in picture pixels: its offsets over its scale
// 0.2), each part turned 10 degrees about its own centre, which lifts the scoop's bottom
// and the rim's middle apart. The cone's rim runs along the top of its picture, the scoop
// sits at the bottom of a picture that is empty above it (its bottom 158 below the centre),
// and the topping's sauce hangs from the lower half of its picture: so at both sets of
// offsets the scoop dips into the rim and the sauce lies on the scoop's dome.

void cone(const Canvas& c, double w, double h, const Colour& tint) {
    cairo_t* cr = c.cr();
    double rim = 0.1 * h;
    auto body = [&] {
        cairo_move_to(cr, 0.14 * w, rim);
        cairo_line_to(cr, 0.86 * w, rim);
        cairo_line_to(cr, 0.5 * w, h - 2);
        cairo_close_path(cr);
    };
    body();
    c.fillAndEdge(tint, 2);
    cairo_save(cr);
    body();
    cairo_clip(cr);
    c.colour(tint.darker(0.3));
    cairo_set_line_width(cr, 3);
    for (double d = -h; d < w + h; d += 0.16 * w) {
        cairo_move_to(cr, d, rim);
        cairo_line_to(cr, d + h, rim + h);
        cairo_move_to(cr, d, rim);
        cairo_line_to(cr, d - h, rim + h);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    c.roundedRect(0.06 * w, 2, 0.88 * w, rim, rim * 0.4);
    c.fillAndEdge(tint.lighter(0.15), 2);
}

// The scoop: a ball on a ridged skirt, both in the lower half (content from 0.48 h down).
void scoop(const Canvas& c, double w, double h, const Colour& tint) {
    cairo_t* cr = c.cr();
    double skirtTop = h - 2 - 0.1 * h;
    c.ellipse(0.5 * w, skirtTop - 0.15 * h, 0.46 * w, 0.24 * h);
    c.fillAndEdge(tint, 2);
    cairo_move_to(cr, 0.08 * w, skirtTop);
    for (int i = 0; i <= 6; ++i) {
        double x0 = 0.08 * w + i * 0.84 * w / 7, x1 = x0 + 0.84 * w / 7;
        cairo_curve_to(cr, x0, h - 2, x1, h - 2, x1, skirtTop);
        if (i == 6) break;
    }
    cairo_close_path(cr);
    c.fillAndEdge(tint.darker(0.12), 2);
    c.ellipse(0.36 * w, skirtTop - 0.26 * h, 0.09 * w, 0.04 * h);
    c.colour({1, 1, 1, 0.55});
    cairo_fill(cr);
}
constexpr double kScoopContentTop = 0.48;

// The topping: sauce with drips over the lower half, a cherry (odd items) or a star on it.
void topping(const Canvas& c, double w, double h, const Colour& tint, int variant) {
    cairo_t* cr = c.cr();
    c.ellipse(0.5 * w, 0.68 * h, 0.42 * w, 0.2 * h);
    for (double dx : {0.16, 0.32, 0.5, 0.68, 0.84}) c.ellipse(dx * w, 0.86 * h, 0.05 * w, 0.1 * h);
    c.fillAndEdge(tint.darker(0.1), 2);
    if (variant % 2) {
        c.colour(kInk);
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, 0.5 * w, 0.38 * h);
        cairo_curve_to(cr, 0.52 * w, 0.2 * h, 0.58 * w, 0.1 * h, 0.64 * w, 0.06 * h);
        cairo_stroke(cr);
        c.ellipse(0.5 * w, 0.44 * h, 0.12 * w, 0.18 * h);
        c.fillAndEdge(tint.lighter(0.2), 2);
    } else {
        double ro = 0.3 * h, ri = ro * 0.45, cx = 0.5 * w, cy = 0.38 * h;
        for (int i = 0; i < 10; ++i) {
            double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? ri : ro;
            i ? cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a))
              : cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        c.fillAndEdge(tint.lighter(0.3), 2);
    }
}

void iceCreamPart(const Canvas& c, const std::string& part, double w, double h, const Colour& tint,
                  int variant) {
    if (part == "cone")
        cone(c, w, h, tint);
    else if (part == "scoop")
        scoop(c, w, h, tint);
    else if (part == "topping")
        topping(c, w, h, tint, variant);
    else
        throw std::runtime_error("unknown ice-cream part \"" + part + "\"");
}

}  // namespace

void paintSortStand(const Sheet& p) {
    const Canvas& c = p.canvas;
    double w = c.width(), h = c.height();
    cairo_t* cr = c.cr();
    // awning in the group's colour and a light shade of it
    for (int i = 0; i < 5; ++i) {
        double x0 = 4 + i * (w - 8) / 5, x1 = x0 + (w - 8) / 5;
        cairo_rectangle(cr, x0, 4, x1 - x0, 0.16 * h);
        c.colour(i % 2 ? p.tint.lighter(0.45) : p.tint);
        cairo_fill(cr);
        c.ellipse((x0 + x1) / 2, 4 + 0.16 * h, (x1 - x0) / 2, 0.05 * h);
        cairo_fill(cr);
    }
    c.roundedRect(0.06 * w, 0.22 * h, 0.88 * w, 0.76 * h, 0.08 * w);
    c.fillAndEdge(p.tint.darker(0.1), 3);
    c.roundedRect(0.11 * w, 0.28 * h, 0.78 * w, 0.5 * h, 0.06 * w);
    c.fillAndEdge(p.tint.lighter(0.4), 2);
    double iw = 0.24 * w, ih = iw * 180 / 110;
    for (int style = 1; style <= 3; ++style)
        sortIceCream(c, w * (0.25 * style) - iw / 2, 0.3 * h, iw, ih, p.tint, style);
    cairo_rectangle(cr, 0.09 * w, 0.8 * h, 0.82 * w, 0.06 * h);
    c.fillAndEdge(p.tint.darker(0.35), 2);
}

void paintSortCone(const Sheet& p) {
    sortIceCream(p.canvas, 0, 0, p.canvas.width(), p.canvas.height(), p.tint, p.entry.value("style", 1));
}

void paintIceCreamPart(const Sheet& p) {
    const Canvas& c = p.canvas;
    if (!p.entry.contains("of")) {
        iceCreamPart(c, p.entry.at("part"), c.width(), c.height(), p.tint, p.entry.value("variant", 0));
        return;
    }
    // A thumbnail: the picture it puts on the stand, drawn on a card.
    const json& item = entryNamed(p.manifest, p.entry["of"], p.entry.at("name").get<std::string>().c_str());
    auto size = pair(item.at("size"));
    Colour tint = p.manifest.entryColour(item);
    std::string part = item.at("part");
    double top = part == "scoop" ? kScoopContentTop * size[1] : 0;
    card(p, tint);
    double m = 0.14 * std::min(c.width(), c.height());
    fitted(c, m, m, c.width() - 2 * m, c.height() - 2 * m, size[0], size[1] - top, [&] {
        cairo_translate(c.cr(), 0, -top);
        iceCreamPart(c, part, size[0], size[1], tint, item.value("variant", 0));
    });
}

void paintOutfit(const Sheet& p) {
    const Canvas& c = p.canvas;
    const std::string who = p.entry.at("name");
    const json& skeleton = entryNamed(p.manifest, p.entry.at("skeleton"), who.c_str());
    const json* slot = nullptr;
    for (const json& s : skeleton.at("slots"))
        if (s.at("name") == p.entry.at("slot")) slot = &s;
    if (!slot) throw std::runtime_error(who + ": no slot \"" + p.entry.at("slot").get<std::string>() + "\"");
    auto size = pair(slot->at("size"));
    Colour colour = parseColour(slot->at("colour").get<std::string>());
    bool onCard = p.entry.value("card", true);
    if (onCard) card(p, colour);
    double m = (onCard ? 0.14 : 0.05) * std::min(c.width(), c.height());
    // The slot's picture as the atlas draws it: a rounded shape of the slot's size and colour.
    fitted(c, m, m, c.width() - 2 * m, c.height() - 2 * m, size[0], size[1], [&] {
        double line = std::max(2.0, std::min(size[0], size[1]) / 25);
        if (slot->value("shape", "rect") == "circle")
            c.ellipse(size[0] / 2, size[1] / 2, size[0] / 2 - 1, size[1] / 2 - 1);
        else
            c.roundedRect(1, 1, size[0] - 2, size[1] - 2, std::min(size[0], size[1]) * 0.2);
        c.fillAndEdge(colour, line);
    });
}

void paintNoneThumb(const Sheet& p) {
    const Canvas& c = p.canvas;
    double w = c.width(), h = c.height();
    card(p, {0.5, 0.5, 0.5, 1});
    double r = 0.3 * w, cx = w / 2, cy = 0.4 * h;
    cairo_t* cr = c.cr();
    c.ellipse(cx, cy, r, r);
    c.colour({0.75, 0.1, 0.12, 1});
    cairo_set_line_width(cr, 0.08 * w);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - r * 0.7, cy + r * 0.7);
    cairo_line_to(cr, cx + r * 0.7, cy - r * 0.7);
    cairo_stroke(cr);
    c.label("none", 0.08 * w, 0.7 * h, 0.84 * w, 0.24 * h);
}

void paintCountdown(const Sheet& p) {
    const Canvas& c = p.canvas;
    double w = c.width(), h = c.height();
    cairo_t* cr = c.cr();
    c.ellipse(w / 2, h / 2, w / 2 - 4, h / 2 - 4);
    c.fillAndEdge(p.tint, 8);
    const std::string text = p.entry.at("text");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The glyphs' ink as large as the disc holds: 60 % of its height, 80 % of its width.
    double size = 100 * std::min(0.6 * h / e.height, 0.8 * w / e.width);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, (h - e.height) / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, size / 9);
    c.colour(kInk);
    cairo_stroke_preserve(cr);
    c.colour({1, 1, 1, 1});
    cairo_fill(cr);
}

void paintScoreTrack(const Sheet& p) {
    const Canvas& c = p.canvas;
    double w = c.width(), h = c.height();
    double plate = p.entry.value("plate", 0.0);
    if (plate > 0) {
        c.roundedRect(1.5, 1.5, plate - 3, h - 3, h * 0.3);
        c.colour(kCard);
        cairo_fill_preserve(c.cr());
        c.colour(p.tint.darker(0.3));
        cairo_set_line_width(c.cr(), 3);
        cairo_stroke(c.cr());
    }
    c.roundedRect(plate + 1.5, 1.5, w - plate - 3, h - 3, (h - 3) / 2);
    c.fillAndEdge(p.tint.darker(0.55), 3);
}

void paintBoard(const Sheet& p) {
    const Canvas& c = p.canvas;
    double w = c.width(), h = c.height();
    c.roundedRect(2.5, 2.5, w - 5, h - 5, std::min(w, h) * 0.25);
    c.colour(kCard);
    cairo_fill_preserve(c.cr());
    c.colour(p.tint.darker(0.3));
    cairo_set_line_width(c.cr(), 5);
    cairo_stroke(c.cr());
}

void paintChili(const Sheet& p) {
    const Canvas& c = p.canvas;
    double w = c.width(), h = c.height();
    cairo_t* cr = c.cr();
    // a curved pod from the stem at the top left to the point at the bottom right
    cairo_move_to(cr, 0.22 * w, 0.22 * h);
    cairo_curve_to(cr, 0.55 * w, 0.1 * h, 0.95 * w, 0.45 * h, 0.9 * w, 0.96 * h);
    cairo_curve_to(cr, 0.7 * w, 0.7 * h, 0.3 * w, 0.6 * h, 0.14 * w, 0.38 * h);
    cairo_close_path(cr);
    c.fillAndEdge(p.tint, 2);
    c.ellipse(0.42 * w, 0.28 * h, 0.12 * w, 0.04 * h);
    c.colour({1, 1, 1, 0.5});
    cairo_fill(cr);
    c.colour(parseColour("#2D6A4F"));
    cairo_set_line_width(cr, 0.09 * w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0.2 * w, 0.3 * h);
    cairo_curve_to(cr, 0.12 * w, 0.15 * h, 0.2 * w, 0.06 * h, 0.3 * w, 0.04 * h);
    cairo_stroke(cr);
}

}  // namespace assetgen
