/*
 * Turns one manifest entry into a PNG. paintPicture looks up the entry's shape name in a table of
 * painters, packs the entry, canvas, colours and size into a Picture, runs the painter, writes the
 * name on top unless the shape is exempt, and saves. Painters work in pixels with y down, while
 * offsets and maze walls in the manifest have y up and are converted here. They share one cairo
 * context, so the current path, source colour and line width carry over from call to call, and the
 * order of drawing decides what covers what.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "Canvas.h"
#include "MazeLayout.h"
#include "ScenePainters.h"
#include "WorkshopPainters.h"

namespace assetgen {

namespace {

// Everything a painter needs for one picture. The first three members are references, so a Picture
// must not outlive the paintPicture call that fills it. It is filled by position, so a change in
// the order of the fields has to be repeated there.
struct Picture {
    const Manifest& manifest;
    const json& entry;
    Canvas& canvas;
    Colour base;  // the family colour (or the entry's own colour)
    Colour tint;  // the base varied by the entry's variant number
    int variant;
    // Size in pixels and the centre, half of each side.
    double w, h, cx, cy;

    cairo_t* cr() const { return canvas.cr(); }
    // An offset given in design units from the centre, y up, as a pixel position.
    std::array<double, 2> offset(const char* key) const {
        // In a 200 x 100 picture an offset of [30, 20] becomes pixel (130, 30): 100 + 30 across
        // and 50 - 20 down. A missing key throws.
        auto o = pair(entry.at(key));
        return {cx + o[0], cy - o[1]};
    }
    // The shorter side. Radii and edge widths taken from it stay in proportion in long, thin
    // pictures.
    double m() const { return std::min(w, h); }
};

const Colour kWhite{1, 1, 1, 1};
const Colour kInk{0.15, 0.15, 0.2, 1};

void rect(const Picture& p) {
    p.canvas.roundedRect(1.5, 1.5, p.w - 3, p.h - 3, p.m() * 0.15);
    // The edge grows with the picture but never drops below 1: a shorter side of 120 gives 3, one
    // of 20 gives 1 instead of 0.5.
    p.canvas.fillAndEdge(p.tint.withAlpha(p.entry.value("alpha", 1.0)), std::max(1.0, p.m() / 40));
}

void circle(const Picture& p) {
    p.canvas.ellipse(p.cx, p.cy, p.w / 2 - 1.5, p.h / 2 - 1.5);
    p.canvas.fillAndEdge(p.tint.withAlpha(p.entry.value("alpha", 1.0)), std::max(1.0, p.m() / 30));
}

// Full-window backgrounds: opaque, with a faint 64 px grid so positions can be read off a screenshot.
void screen(const Picture& p) {
    p.canvas.gradient(0, 0, p.tint.lighter(0.55), 0, p.h, p.tint.lighter(0.15));
    cairo_paint(p.cr());
    p.canvas.colour(p.tint.darker(0.3).withAlpha(0.18));
    cairo_set_line_width(p.cr(), 1);
    // Lines start one step in and stop before the far edge, so a width of 256 gets them at 64, 128
    // and 192. The half pixel centres a 1 px line on one pixel column; on a whole coordinate it
    // would blur over two.
    for (double x = 64; x < p.w; x += 64) {
        cairo_move_to(p.cr(), x + 0.5, 0);
        cairo_line_to(p.cr(), x + 0.5, p.h);
    }
    for (double y = 64; y < p.h; y += 64) {
        cairo_move_to(p.cr(), 0, y + 0.5);
        cairo_line_to(p.cr(), p.w, y + 0.5);
    }
    // The whole grid is stroked as one path, so the translucent lines do not get darker where they
    // cross.
    cairo_stroke(p.cr());
    p.canvas.colour(p.tint.darker(0.35));
    cairo_set_line_width(p.cr(), 8);
    // Half of the 8 px line lies on each side of the path, so an inset of 4 puts its outer side
    // exactly on the picture's edge.
    cairo_rectangle(p.cr(), 4, 4, p.w - 8, p.h - 8);
    cairo_stroke(p.cr());
}

// Long backgrounds: the screen look with the name repeated along the long side, so any part
// scrolled into view says what it is and where.
void longScreen(const Picture& p, bool tall) {
    screen(p);
    const std::string name = p.entry.at("name");
    double along = tall ? p.h : p.w;
    // A side of 1024 gets labels at 256 and 768. Tall pictures count from the bottom although
    // pixels run down: with a height of 2048 the label at pixel 256 reads "1792 up".
    for (double at = 256; at < along; at += 512) {
        if (tall)
            p.canvas.label(name + "  " + std::to_string(static_cast<int>(p.h - at)) + " up", p.w * 0.1,
                           at - 40, p.w * 0.8, 80);
        else
            p.canvas.label(name + "  x " + std::to_string(static_cast<int>(at)), at - 200, p.h * 0.45, 400,
                           80);
    }
}

// Black at 55 percent over the whole picture, whatever the entry's colour, so a scene below it
// shows through dimmed.
void backdrop(const Picture& p) {
    cairo_set_source_rgba(p.cr(), 0, 0, 0, 0.55);
    cairo_paint(p.cr());
}

void flash(const Picture& p) {
    cairo_set_source_rgb(p.cr(), 1, 1, 1);
    cairo_paint(p.cr());
}

// The transition picture: opaque but for a round hole in the middle.
void hole(const Picture& p) {
    p.canvas.colour(p.tint.darker(0.55));
    cairo_paint(p.cr());
    // Here "hole" is one number, the diameter; the frame shape reads the same key as a width and
    // height.
    double d = p.entry.at("hole").get<double>();
    p.canvas.ellipse(p.cx, p.cy, d / 2, d / 2);
    p.canvas.clearPath();
    // The name sits just above the hole: with a centre at 384 and a diameter of 200 the box covers
    // 234 to 270 and the hole starts at 284.
    p.canvas.label(p.entry.at("name").get<std::string>(), p.cx - 150, p.cy - d / 2 - 50, 300, 36);
}

// A hand pointing left; the fingertip is exactly at the entry's "tip" offset.
void hand(const Picture& p) {
    auto tip = p.offset("tip");
    cairo_t* cr = p.cr();
    double fingerH = p.h * 0.2;
    Colour skin = parseColour("#F2C9A0");
    // palm and folded fingers
    p.canvas.roundedRect(p.w * 0.45, p.h * 0.2, p.w * 0.5, p.h * 0.65, p.h * 0.18);
    // The palm comes first because the finger has to overlap it; the cuff is drawn last and covers
    // the palm's right end.
    p.canvas.fillAndEdge(skin, 2);
    // index finger, rounded at the tip
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p.w * 0.55, tip[1] - fingerH / 2);
    cairo_line_to(cr, tip[0] + fingerH / 2, tip[1] - fingerH / 2);
    // The arc's centre is one radius right of the tip. Running in the negative direction it goes
    // from the top through the left to the bottom, so its leftmost point is the tip itself. A
    // plain cairo_arc would bulge to the right, into the finger.
    cairo_arc_negative(cr, tip[0] + fingerH / 2, tip[1], fingerH / 2, -M_PI / 2, M_PI / 2);
    cairo_line_to(cr, p.w * 0.55, tip[1] + fingerH / 2);
    cairo_close_path(cr);
    p.canvas.fillAndEdge(skin, 2);
    // cuff in the family colour
    p.canvas.roundedRect(p.w * 0.85, p.h * 0.25, p.w * 0.13, p.h * 0.55, 4);
    p.canvas.fillAndEdge(p.tint, 2);
}

void star(const Picture& p, const Colour& fill) {
    cairo_t* cr = p.cr();
    // A shorter side of 100 gives an outer radius of 49 and an inner one of about 22.
    double ro = p.m() / 2 - 1, ri = ro * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, take the outer and inner radius in turn. Starting at -90
        // degrees puts the first point at the top, since y runs down.
        double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? ri : ro;
        double x = p.cx + r * std::cos(a), y = p.cy + r * std::sin(a);
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    p.canvas.fillAndEdge(fill, std::max(1.0, p.m() / 40));
}

// Plain white right up to the picture's edges, without an outline and without regard to the
// entry's colour.
void dot(const Picture& p) {
    p.canvas.ellipse(p.cx, p.cy, p.w / 2, p.h / 2);
    cairo_set_source_rgb(p.cr(), 1, 1, 1);
    cairo_fill(p.cr());
}

// White with alpha falling from full at the centre to none at the edge: a soft eraser stamp.
void soft(const Picture& p) {
    cairo_pattern_t* g = cairo_pattern_create_radial(p.cx, p.cy, 0, p.cx, p.cy, p.m() / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    // Alpha is still 0.9 at 55 percent of the radius, so the core erases almost evenly and the
    // fade happens in the outer part. Beyond the last stop the pattern stays at alpha 0, which
    // leaves the corners empty.
    cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(p.cr(), g);
    cairo_paint(p.cr());
    // The context holds its own reference to the pattern; this gives up the one from its creation,
    // which would leak otherwise.
    cairo_pattern_destroy(g);
}

// The photo frame: a band around a see-through hole, transparent outside the band.
void frame(const Picture& p) {
    auto holeSize = pair(p.entry.at("hole"));
    double band = p.entry.at("band").get<double>();
    // The band is added on both sides: a hole of 300 x 200 with a band of 40 gives an outer size
    // of 380 x 280.
    double ow = holeSize[0] + 2 * band, oh = holeSize[1] + 2 * band;
    p.canvas.roundedRect(p.cx - ow / 2, p.cy - oh / 2, ow, oh, band);
    p.canvas.fillAndEdge(p.tint, 2);
    // The hole is cut after the whole outer shape has been painted, so it also removes the fill in
    // the middle. The name then goes into the upper band, whose height limits the label.
    cairo_rectangle(p.cr(), p.cx - holeSize[0] / 2, p.cy - holeSize[1] / 2, holeSize[0], holeSize[1]);
    p.canvas.clearPath();
    p.canvas.label(p.entry.at("name").get<std::string>(), p.cx - ow / 4, p.cy - oh / 2 + 2, ow / 2, band - 4);
}

void shadow(const Picture& p) {
    p.canvas.ellipse(p.cx, p.cy, p.w / 2 - 1, p.h / 2 - 1);
    cairo_set_source_rgba(p.cr(), 0, 0, 0, 0.35);
    cairo_fill(p.cr());
}

// Draws a wheel centred on (x, y), for the truck's two wheels and for the tyre that fills a
// picture. The angle turns the spokes, in radians.
void wheel(const Picture& p, double x, double y, double r, double spokeAngle) {
    cairo_t* cr = p.cr();
    p.canvas.ellipse(x, y, r, r);
    p.canvas.fillAndEdge({0.18, 0.18, 0.2, 1}, 2);
    p.canvas.ellipse(x, y, r * 0.55, r * 0.55);
    p.canvas.fillAndEdge(p.tint.lighter(0.3), 2);
    cairo_set_line_width(cr, std::max(2.0, r * 0.08));
    p.canvas.colour(kInk);
    // Four spokes at right angles, from 0.15 to 0.52 of the radius, so they end just inside the
    // hub of 0.55.
    for (int i = 0; i < 4; ++i) {
        double a = spokeAngle + i * M_PI / 2;
        cairo_move_to(cr, x + r * 0.15 * std::cos(a), y + r * 0.15 * std::sin(a));
        cairo_line_to(cr, x + r * 0.52 * std::cos(a), y + r * 0.52 * std::sin(a));
    }
    cairo_stroke(cr);
}

// Side view of a truck facing left; an optional "window" [dx, dy, w, h] is cut out of it, and
// "wheels": false leaves the wheels to pictures of their own.
void truck(const Picture& p) {
    // With the wheel centres at 0.82 of the height this radius brings them down to 0.96, still
    // inside the picture.
    double r = p.h * 0.14;
    p.canvas.roundedRect(p.w * 0.2, p.h * 0.08, p.w * 0.78, p.h * 0.72, p.m() * 0.08);
    p.canvas.fillAndEdge(p.tint, 3);
    p.canvas.roundedRect(p.w * 0.02, p.h * 0.3, p.w * 0.24, p.h * 0.5, p.m() * 0.08);
    p.canvas.fillAndEdge(p.tint.darker(0.15), 3);
    p.canvas.roundedRect(p.w * 0.05, p.h * 0.34, p.w * 0.14, p.h * 0.18, 4);
    p.canvas.fillAndEdge(parseColour("#BDE0FE"), 2);
    if (p.entry.value("wheels", true)) {
        wheel(p, p.w * 0.2, p.h * 0.82, r, 0.3);
        wheel(p, p.w * 0.78, p.h * 0.82, r, 0.3);
    }
    // The check has to come first: the entry is const, and reading a missing key with [] on const
    // json is undefined.
    if (p.entry.contains("window")) {
        const json& win = p.entry["window"];
        double ww = win[2].get<double>(), wh = win[3].get<double>();
        // dx and dy lead from the picture's centre to the window's centre, y up. In an 800 x 400
        // picture [100, 20, 120, 80] puts the top left corner at (440, 140).
        double x = p.cx + win[0].get<double>() - ww / 2, y = p.cy - win[1].get<double>() - wh / 2;
        // A lighter surround, 6 px wider on every side, goes down first; the opening is then cut
        // through both it and the truck's body.
        p.canvas.roundedRect(x - 6, y - 6, ww + 12, wh + 12, 10);
        p.canvas.fillAndEdge(p.tint.lighter(0.5), 3);
        p.canvas.roundedRect(x, y, ww, wh, 8);
        p.canvas.clearPath();
    }
}

// An outline only, transparent inside, so that what lies below shows through.
void outline(const Picture& p) {
    double t = std::max(4.0, p.m() * 0.05);
    // The inset keeps the full line inside the picture: with a shorter side of 200 the line is 10
    // wide, its path runs at 6 and it covers 1 to 11.
    p.canvas.roundedRect(t / 2 + 1, t / 2 + 1, p.w - t - 2, p.h - t - 2, p.m() * 0.12);
    p.canvas.colour(p.tint.darker(0.2));
    cairo_set_line_width(p.cr(), t);
    cairo_stroke(p.cr());
    p.canvas.roundedRect(p.w * 0.08, p.h * 0.12, p.w * 0.22, p.h * 0.28, 8);
    cairo_set_line_width(p.cr(), t * 0.6);
    cairo_stroke(p.cr());
}

void arrow(const Picture& p) {
    // The plain rectangle serves as the button below the arrow.
    rect(p);
    std::string dir = p.entry.at("dir");
    // Positive angles turn clockwise because y runs down, so "up" is a negative quarter turn. Any
    // text other than "up", "down" or "left" points right.
    double angle = dir == "up" ? -M_PI / 2 : dir == "down" ? M_PI / 2 : dir == "left" ? M_PI : 0;
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_translate(cr, p.cx, p.cy);
    cairo_rotate(cr, angle);
    double s = p.m() * 0.32;
    cairo_move_to(cr, s, 0);
    cairo_line_to(cr, -s * 0.7, -s);
    cairo_line_to(cr, -s * 0.7, s);
    cairo_close_path(cr);
    // Points are transformed when they are added and the path is not part of the saved state, so
    // the turned arrow survives the restore and is filled in plain pixel coordinates.
    cairo_restore(cr);
    p.canvas.fillAndEdge(kWhite, 2);
}

void house(const Picture& p) {
    cairo_t* cr = p.cr();
    cairo_move_to(cr, p.w * 0.5, 3);
    cairo_line_to(cr, p.w - 3, p.h * 0.42);
    cairo_line_to(cr, 3, p.h * 0.42);
    cairo_close_path(cr);
    p.canvas.fillAndEdge(p.tint.darker(0.25), 3);
    cairo_rectangle(cr, p.w * 0.1, p.h * 0.42, p.w * 0.8, p.h * 0.56);
    p.canvas.fillAndEdge(p.tint, 3);
    cairo_rectangle(cr, p.w * 0.42, p.h * 0.7, p.w * 0.16, p.h * 0.28);
    p.canvas.fillAndEdge(p.tint.darker(0.5), 2);
}

void candy(const Picture& p) {
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, p.cx - p.w * 0.05, p.h * 0.4, p.w * 0.1, p.h * 0.6 - 1);
    p.canvas.fillAndEdge(kWhite, 2);
    // The ball's size comes from the width alone: at a width of 80 it spans 2 to 78 from the top.
    // The picture must be taller than that for the stick to show below it.
    double r = p.w / 2 - 2;
    p.canvas.ellipse(p.cx, r + 2, r, r);
    p.canvas.fillAndEdge(p.tint, 3);
}

void balloon(const Picture& p) {
    cairo_t* cr = p.cr();
    p.canvas.colour(kInk);
    cairo_set_line_width(cr, 2);
    // The string starts at 0.7 of the height, exactly where the balloon's ellipse ends (0.36 +
    // 0.34).
    cairo_move_to(cr, p.cx, p.h * 0.7);
    cairo_curve_to(cr, p.cx - 10, p.h * 0.8, p.cx + 10, p.h * 0.9, p.cx, p.h - 1);
    cairo_stroke(cr);
    p.canvas.ellipse(p.cx, p.h * 0.36, p.w / 2 - 2, p.h * 0.34);
    p.canvas.fillAndEdge(p.tint, 3);
}

void cloud(const Picture& p) {
    // Each part is centre x, centre y and radius as fractions of the picture; the vertical radius
    // is stretched by 1.4.
    const double parts[][3] = {{0.3, 0.6, 0.25}, {0.5, 0.45, 0.32}, {0.72, 0.6, 0.24}, {0.5, 0.7, 0.22}};
    for (const auto& c : parts) p.canvas.ellipse(p.w * c[0], p.h * c[1], p.w * c[2], p.h * c[2] * 1.4);
    // All parts are filled as one path. Filled one by one, the translucent white would be denser
    // where they overlap.
    p.canvas.fillAndEdge(kWhite.withAlpha(0.92), 2);
}

// Each variant turns the spokes by 22.5 degrees. With four spokes the look repeats after four
// steps, so variant 4 equals variant 0.
void tyre(const Picture& p) { wheel(p, p.cx, p.cy, p.m() / 2 - 2, p.variant * M_PI / 8); }

void ring(const Picture& p) {
    // At a width of 100 the radius is 45 and the 6 px line covers 42 to 48, clear of the edge.
    p.canvas.ellipse(p.cx, p.cy, p.w / 2 - 5, p.h / 2 - 5);
    p.canvas.colour(p.tint);
    cairo_set_line_width(p.cr(), 6);
    cairo_stroke(p.cr());
}

void gauge(const Picture& p) {
    cairo_t* cr = p.cr();
    p.canvas.ellipse(p.cx, p.cy, p.w / 2 - 4, p.h / 2 - 4);
    p.canvas.colour(kWhite);
    cairo_fill_preserve(cr);
    p.canvas.colour(p.tint);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    p.canvas.colour(kInk);
    cairo_set_line_width(cr, 3);
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks run clockwise from 135 to 405 degrees, leaving the gap at the bottom; the
        // middle one, i = 5, is at 270 degrees, straight up.
        double a = M_PI * (0.75 + 1.5 * i / 10);
        double r = p.w / 2 - 12;
        cairo_move_to(cr, p.cx + r * std::cos(a), p.cy + r * std::sin(a));
        cairo_line_to(cr, p.cx + (r - 18) * std::cos(a), p.cy + (r - 18) * std::sin(a));
    }
    cairo_stroke(cr);
}

void needle(const Picture& p) {
    cairo_t* cr = p.cr();
    // The point is at the middle of the left edge and the broad end on the right.
    cairo_move_to(cr, 1, p.cy);
    cairo_line_to(cr, p.w - 1, 1);
    cairo_line_to(cr, p.w - 1, p.h - 1);
    cairo_close_path(cr);
    p.canvas.fillAndEdge(parseColour("#C1121F"), 1);
}

void bar(const Picture& p) {
    // A corner radius of half the height makes both ends round.
    p.canvas.roundedRect(1, 1, p.w - 2, p.h - 2, p.h / 2);
    p.canvas.gradient(0, 0, p.tint.lighter(0.3), p.w, 0, p.tint.darker(0.2));
    cairo_fill(p.cr());
}

void heart(const Picture& p) {
    cairo_t* cr = p.cr();
    double x = p.cx, top = p.h * 0.28;
    cairo_move_to(cr, x, p.h - 3);
    // The two curves mirror each other between the bottom point and the notch. Their control
    // points lie outside the picture, but the curves only bend towards them and stay inside.
    cairo_curve_to(cr, x - p.w * 0.75, p.h * 0.45, x - p.w * 0.35, -p.h * 0.15, x, top);
    cairo_curve_to(cr, x + p.w * 0.35, -p.h * 0.15, x + p.w * 0.75, p.h * 0.45, x, p.h - 3);
    cairo_close_path(cr);
    if (p.entry.value("outline", false)) {
        p.canvas.colour(p.tint.withAlpha(0.25));
        // The path has to survive the faint fill, as the stroke below uses it again.
        cairo_fill_preserve(cr);
        p.canvas.colour(p.tint.darker(0.3));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    } else {
        p.canvas.fillAndEdge(p.tint, 2);
    }
}

void cross(const Picture& p) {
    cairo_t* cr = p.cr();
    p.canvas.ellipse(p.cx, p.cy, p.w / 2 - 2, p.h / 2 - 2);
    p.canvas.fillAndEdge(kWhite.withAlpha(0.85), 2);
    cairo_set_line_width(cr, p.m() * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    p.canvas.colour(parseColour("#D62828"));
    // With the round caps the arms reach about 0.46 of the shorter side from the centre: 46 of the
    // disc's 48 px in a 100 px picture.
    double s = p.m() * 0.28;
    cairo_move_to(cr, p.cx - s, p.cy - s);
    cairo_line_to(cr, p.cx + s, p.cy + s);
    cairo_move_to(cr, p.cx + s, p.cy - s);
    cairo_line_to(cr, p.cx - s, p.cy + s);
    cairo_stroke(cr);
}

void flag(const Picture& p) {
    cairo_t* cr = p.cr();
    cairo_rectangle(cr, p.w * 0.12, 2, p.w * 0.05, p.h - 4);
    p.canvas.fillAndEdge(kInk, 1);
    cairo_move_to(cr, p.w * 0.17, 4);
    cairo_line_to(cr, p.w - 3, p.h * 0.3);
    cairo_line_to(cr, p.w * 0.17, p.h * 0.6);
    cairo_close_path(cr);
    p.canvas.fillAndEdge(p.tint, 2);
}

void tree(const Picture& p) {
    cairo_t* cr = p.cr();
    // The trunk goes first; the crown reaches down to 0.74 of the height and covers its upper end.
    cairo_rectangle(cr, p.cx - p.w * 0.08, p.h * 0.6, p.w * 0.16, p.h * 0.4 - 1);
    p.canvas.fillAndEdge(parseColour("#795548"), 2);
    p.canvas.ellipse(p.cx, p.h * 0.38, p.w / 2 - 2, p.h * 0.36);
    p.canvas.fillAndEdge(p.tint.darker(0.2), 2);
}

// Top view of the car, front up (its heading at rotation 0).
void car(const Picture& p) {
    cairo_t* cr = p.cr();
    // The wheels are drawn before the body, which starts at x = 5 and hides the inner half of each
    // 6 px wheel, leaving 3 px showing.
    for (double y : {p.h * 0.22, p.h * 0.72})
        for (double x : {2.0, p.w - 8.0}) {
            cairo_rectangle(cr, x, y, 6, p.h * 0.16);
            p.canvas.fillAndEdge(kInk, 1);
        }
    p.canvas.roundedRect(5, 2, p.w - 10, p.h - 4, 8);
    p.canvas.fillAndEdge(p.tint, 2);
    p.canvas.roundedRect(9, p.h * 0.14, p.w - 18, p.h * 0.2, 4);
    p.canvas.fillAndEdge(parseColour("#BDE0FE"), 1);
    // A white arrowhead on the roof points to the front.
    cairo_move_to(cr, p.cx, p.h * 0.42);
    cairo_line_to(cr, p.cx + 8, p.h * 0.56);
    cairo_line_to(cr, p.cx - 8, p.h * 0.56);
    cairo_close_path(cr);
    p.canvas.fillAndEdge(kWhite, 1);
}

// Only the lower two thirds are drawn: the front of a counter.
void lower(const Picture& p) {
    p.canvas.roundedRect(1.5, p.h / 3, p.w - 3, p.h * 2 / 3 - 1.5, p.m() * 0.1);
    p.canvas.fillAndEdge(p.tint, 3);
}

// A brush, bristles down; the tip is exactly at the entry's "tip" offset.
void brush(const Picture& p) {
    auto tip = p.offset("tip");
    cairo_t* cr = p.cr();
    // Everything is placed sideways from the tip, so the brush moves with it. The bristles are the
    // widest part, 0.54 of the width, so the tip needs 0.27 of the width on either side. It also
    // has to lie below 0.57 of the height, where the bristles begin.
    double hw = p.w * 0.3;
    cairo_rectangle(cr, tip[0] - hw / 2, 2, hw, p.h * 0.45);
    p.canvas.fillAndEdge(p.tint.darker(0.3), 2);
    cairo_rectangle(cr, tip[0] - hw * 0.8, p.h * 0.45, hw * 1.6, p.h * 0.12);
    p.canvas.fillAndEdge({0.75, 0.75, 0.78, 1}, 2);
    cairo_move_to(cr, tip[0] - hw * 0.9, p.h * 0.57);
    cairo_line_to(cr, tip[0] + hw * 0.9, p.h * 0.57);
    cairo_line_to(cr, tip[0], tip[1]);
    cairo_close_path(cr);
    p.canvas.fillAndEdge(p.tint, 2);
}

// The air pump stands at the bottom right; its hose ends in a nozzle at the "tip" offset.
void pump(const Picture& p) {
    auto tip = p.offset("tip");
    cairo_t* cr = p.cr();
    double bx = p.w * 0.45, by = p.h * 0.55, bw = p.w * 0.5, bh = p.h * 0.43;
    p.canvas.colour(kInk);
    cairo_set_line_width(cr, 8);
    cairo_move_to(cr, bx + bw * 0.3, by);
    // The last control point lies right of and below the tip, so the hose always arrives at the
    // nozzle from the lower right. The pump's body is painted later and covers the hose's start.
    cairo_curve_to(cr, bx, p.h * 0.2, tip[0] + 60, tip[1] + 40, tip[0], tip[1]);
    cairo_stroke(cr);
    p.canvas.ellipse(tip[0], tip[1], 9, 9);
    p.canvas.fillAndEdge(parseColour("#FFD166"), 2);
    p.canvas.roundedRect(bx, by, bw, bh, 14);
    p.canvas.fillAndEdge(p.tint, 3);
    p.canvas.roundedRect(bx + bw * 0.2, by + bh * 0.15, bw * 0.6, bh * 0.3, 8);
    p.canvas.fillAndEdge(kWhite, 2);
}

// Maze pictures, drawn from the same rectangles as the physics outline.
void maze(const Picture& p, bool walls) {
    const json* shapes = nullptr;
    std::string body = p.entry.at("body");
    // Searches the bodies of every "shapes" asset by name. The loops do not stop at a match, so
    // the last body of that name is used.
    for (const json& a : p.manifest.assets())
        if (a.value("kind", "") == "shapes")
            for (const json& b : a.at("bodies"))
                if (b.at("name") == body) shapes = &b;
    if (!shapes) throw std::runtime_error("no shapes body \"" + body + "\" for the maze picture");
    // The walls are read from the body's first fixture, which must hold a "maze".
    MazeSpec spec = MazeSpec::fromJson(shapes->at("fixtures").at(0).at("maze"));
    auto rects = spec.walls();
    // design point to pixel
    auto px = [&](double x) { return x - spec.centreX + p.w / 2; };
    // With a height of 768 and a centre at y = 384, design y 700 becomes pixel 68. As y flips, a
    // wall's top left pixel corner comes from x0 and y1.
    auto py = [&](double y) { return p.h / 2 - (y - spec.centreY); };
    cairo_t* cr = p.cr();
    if (!walls) {
        // The limits start inverted so that the first rectangle replaces them all. The floor is
        // the box around every wall, the extra ones included.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const auto& r : rects) {
            x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1),
            y1 = std::max(y1, r.y1);
        }
        cairo_rectangle(cr, px(x0), py(y1), x1 - x0, y1 - y0);
        p.canvas.colour({0.55, 0.55, 0.58, 1});
        cairo_fill(cr);
        p.canvas.label(p.entry.at("name").get<std::string>(), px(x0) + 20, py(y0) - 60, 120, 30);
        return;
    }
    // All walls are painted dark first and only then all of them again, 2 px smaller on each side,
    // in the lighter colour. Done wall by wall, the dark rim of a later wall would cut across the
    // ones it meets.
    for (const auto& r : rects) cairo_rectangle(cr, px(r.x0), py(r.y1), r.x1 - r.x0, r.y1 - r.y0);
    p.canvas.colour(p.tint.darker(0.35));
    cairo_fill(cr);
    for (const auto& r : rects)
        cairo_rectangle(cr, px(r.x0) + 2, py(r.y1) + 2, r.x1 - r.x0 - 4, r.y1 - r.y0 - 4);
    p.canvas.colour(p.tint.darker(0.05));
    cairo_fill(cr);
    // The name goes on the longest wall.
    auto longest = *std::max_element(rects.begin(), rects.end(), [](const WallRect& a, const WallRect& b) {
        return (a.x1 - a.x0) < (b.x1 - b.x0);
    });
    // The label keeps 40 px free at both ends and is at most 200 wide: a wall of 220 gives 140,
    // one of 300 gives 200.
    p.canvas.label(p.entry.at("name").get<std::string>(), px(longest.x0) + 40, py(longest.y1),
                   std::min(200.0, longest.x1 - longest.x0 - 80), longest.y1 - longest.y0);
}

// A story card: the scene shows around a board in the middle.
void card(const Picture& p) {
    cairo_set_source_rgba(p.cr(), 0, 0, 0, 0.35);
    cairo_paint(p.cr());
    p.canvas.roundedRect(p.w * 0.1, p.h * 0.18, p.w * 0.8, p.h * 0.62, 40);
    p.canvas.fillAndEdge(p.tint.lighter(0.35), 8);
}

using Painter = std::function<void(const Picture&)>;

// The painters of WorkshopPainters.h and ScenePainters.h, which take the picture's parts.
Painter sheet(void (*paint)(const Sheet&)) {
    // Adapts such a painter to the table's type. The function pointer is captured by value, so the
    // result stays valid in the table. The braces fill a Sheet by position, and the tint is the
    // only colour handed on.
    return [paint](const Picture& p) { paint({p.manifest, p.entry, p.canvas, p.tint}); };
}

const std::map<std::string, Painter>& painters() {
    // Maps the entry's "shape" to its painter and is built once, on the first call. A new shape
    // needs a line here, or paintPicture throws; if its middle must stay free it also needs one in
    // labelBox or letteredByShape.
    static const std::map<std::string, Painter> table = {
        {"rect", rect},
        {"circle", circle},
        {"ellipse", circle},
        {"screen", screen},
        {"card", card},
        {"tall", [](const Picture& p) { longScreen(p, true); }},
        {"wide", [](const Picture& p) { longScreen(p, false); }},
        {"backdrop", backdrop},
        {"flash", flash},
        {"hole", hole},
        {"hand", hand},
        {"star",
         [](const Picture& p) { star(p, p.entry.at("name") == "particle_texture.png" ? kWhite : p.tint); }},
        {"dot", dot},
        {"soft", soft},
        {"frame", frame},
        {"shadow", shadow},
        {"truck", truck},
        {"outline", outline},
        {"arrow", arrow},
        {"house", house},
        {"candy", candy},
        {"balloon", balloon},
        {"cloud", cloud},
        {"tyre", tyre},
        {"valve-tyre",
         [](const Picture& p) {
             // The tyre goes first so that the valve is painted on top of it.
             tyre(p);
             sheet(paintValve)(p);
         }},
        {"glass", sheet(paintGlass)},
        {"shard", sheet(paintShard)},
        {"dirt", sheet(paintDirt)},
        {"wax", sheet(paintWax)},
        {"towel", sheet(paintTowel)},
        {"cab-truck", sheet(paintCabTruck)},
        {"body", sheet(paintBody)},
        {"body-trim", sheet(paintBodyTrim)},
        {"ring", ring},
        {"gauge", gauge},
        {"needle", needle},
        {"bar", bar},
        {"heart", heart},
        {"cross", cross},
        {"flag", flag},
        {"tree", tree},
        {"car", car},
        {"lower", lower},
        {"brush", brush},
        {"pump", pump},
        {"maze-walls", [](const Picture& p) { maze(p, true); }},
        {"maze-floor", [](const Picture& p) { maze(p, false); }},
        {"sort-stand", sheet(paintSortStand)},
        {"sort-cone", sheet(paintSortCone)},
        {"icecream-part", sheet(paintIceCreamPart)},
        {"outfit", sheet(paintOutfit)},
        {"none-thumb", sheet(paintNoneThumb)},
        {"countdown", sheet(paintCountdown)},
        {"score-track", sheet(paintScoreTrack)},
        {"board", sheet(paintBoard)},
        {"chili", sheet(paintChili)},
    };
    return table;
}

// Where the name goes, as fractions of the picture, for shapes whose middle is taken.
std::array<double, 4> labelBox(const std::string& shape) {
    // Left, top, width and height. For a gauge of 300 x 300 the box is 60, 186, 180, 60, in the
    // gap below the ticks.
    static const std::map<std::string, std::array<double, 4>> boxes = {
        {"hand", {0.05, 0.0, 0.9, 0.2}},    {"pump", {0.46, 0.74, 0.48, 0.22}},
        {"brush", {0.0, 0.0, 1.0, 0.3}},    {"truck", {0.25, 0.6, 0.7, 0.18}},
        {"car", {0.0, 0.75, 1.0, 0.25}},    {"candy", {0.05, 0.05, 0.9, 0.55}},
        {"balloon", {0.05, 0.1, 0.9, 0.5}}, {"house", {0.12, 0.45, 0.76, 0.24}},
        {"lower", {0.05, 0.4, 0.9, 0.55}},  {"flag", {0.2, 0.62, 0.8, 0.36}},
        {"tree", {0.05, 0.1, 0.9, 0.5}},    {"outline", {0.3, 0.0, 0.4, 0.06}},
        {"gauge", {0.2, 0.62, 0.6, 0.2}},   {"screen", {0.1, 0.4, 0.8, 0.12}},
        {"card", {0.15, 0.3, 0.7, 0.12}},
    };
    auto found = boxes.find(shape);
    // Other shapes get a box over most of the picture.
    return found == boxes.end() ? std::array<double, 4>{0.06, 0.1, 0.88, 0.8} : found->second;
}

// Pictures whose label would cover what the shape is for, or which letter themselves.
bool letteredByShape(const std::string& shape) {
    // The backdrop and the flash stay without any text; the others in this list write the name
    // themselves, where it does no harm.
    return shape == "hole" || shape == "frame" || shape == "tall" || shape == "wide" ||
           shape == "maze-walls" || shape == "maze-floor" || shape == "backdrop" || shape == "flash";
}

}  // namespace

// Paints one entry and writes it under its "name" in outDir. Missing "name" or "size", or an
// unknown shape, ends in an exception before anything is saved.
void paintPicture(const Manifest& manifest, const json& entry, const std::string& outDir) {
    const std::string name = entry.at("name");
    auto size = pair(entry.at("size"));
    const std::string shape = entry.value("shape", "rect");
    auto found = painters().find(shape);
    if (found == painters().end()) throw std::runtime_error("unknown shape \"" + shape + "\"");
    Canvas canvas(static_cast<int>(size[0]), static_cast<int>(size[1]));
    // "family" is required only when the entry has no "colour" of its own.
    Colour base = entry.contains("colour") ? parseColour(entry["colour"].get<std::string>())
                                           : manifest.familyColour(entry.at("family"));
    int variant = entry.value("variant", 0);
    Colour tint = manifest.entryColour(entry);
    Picture p{manifest, entry, canvas, base, tint, variant, size[0], size[1], size[0] / 2, size[1] / 2};
    found->second(p);
    // An entry can switch its label off with "label": false. The label comes after the painter, so
    // the drawing cannot cover it.
    if (entry.value("label", true) && !letteredByShape(shape)) {
        auto box = labelBox(shape);
        // "text" replaces the name on the picture only; the file is still saved under the name.
        canvas.label(entry.value("text", name), p.w * box[0], p.h * box[1], p.w * box[2], p.h * box[3]);
    }
    canvas.savePng(outDir + "/" + name);
}

}  // namespace assetgen
