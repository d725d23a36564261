/*
 * Wraps one cairo surface and context, on which callers build a path, choose a source and fill or
 * stroke. The path helpers only add to the current path, while `fillAndEdge`, `clearPath` and
 * `label` also draw and use it up. Colour, gradient and path live in the shared context, so each
 * call affects the ones after it. `savePng` finally turns cairo's premultiplied pixels into the
 * straight RGBA that PNG stores.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace assetgen {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::runtime_error("picture size must be positive");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // When the surface fails, cairo still returns a context, one in an error state, so this check
    // covers both. The destructor does not run after a throw here, so both are released by hand.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw std::runtime_error("cannot create a " + std::to_string(width) + "x" + std::to_string(height) +
                                 " surface");
    }
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::colour(const Colour& c) const { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void Canvas::roundedRect(double x, double y, double w, double h, double radius) const {
    // The radius is held between 0 and half the shorter side, so opposite corners cannot overlap:
    // 30 on a 100 x 20 box becomes 10.
    radius = std::max(0.0, std::min(radius, std::min(w, h) / 2));
    // Starts afresh, so cairo draws no line from an earlier point to the first arc. The arcs then
    // run clockwise from the top right, and cairo adds the straight sides between them.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry) const {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // A zero scale would put the context in an error state and stop all later drawing, hence the
    // small minimum.
    cairo_scale(cr_, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its stretched shape after the restore, while a later stroke is drawn unscaled
    // and so has an even width.
    cairo_restore(cr_);
}

void Canvas::gradient(double x0, double y0, const Colour& from, double x1, double y1,
                      const Colour& to) const {
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, from.r, from.g, from.b, from.a);
    cairo_pattern_add_color_stop_rgba(g, 1, to.r, to.g, to.b, to.a);
    cairo_set_source(cr_, g);
    cairo_pattern_destroy(g);  // the context keeps its own reference
}

void Canvas::fillAndEdge(const Colour& fill, double line) const {
    colour(fill);
    // Keeps the path for the stroke below, which then clears it.
    cairo_fill_preserve(cr_);
    // The edge stays visible around a faint fill: alpha 0.3 gets an edge of 0.6, while 0.9 keeps
    // 0.9.
    colour(fill.darker(0.45).withAlpha(std::max(fill.a, 0.6)));
    cairo_set_line_width(cr_, line);
    cairo_stroke(cr_);
}

void Canvas::clearPath() const {
    // The save and restore confine the clearing operator to this fill; the path is not part of the
    // saved state and is used up.
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

namespace {

struct Fit {
    std::vector<std::string> lines;
    double size = 0;
};

// The largest font size at which the lines fit the box.
double fitSize(cairo_t* cr, const std::vector<std::string>& lines, double w, double h) {
    // Text width grows in proportion to font size, so one measurement at 100 is enough. If the
    // widest line measures 400 there, a 200 x 60 box with one line gives min(50, 52.2) = 50. The
    // font size is left at 100, so callers must set their own afterwards.
    cairo_set_font_size(cr, 100);
    // Starting at 1 rather than 0 avoids dividing by zero when the lines have no width.
    double widest = 1, lineHeight = 100 * 1.15;
    for (const auto& l : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, l.c_str(), &e);
        widest = std::max(widest, e.x_advance);
    }
    return std::min(100 * w / widest, 100 * h / (lineHeight * lines.size()));
}

Fit bestFit(cairo_t* cr, const std::string& text, double w, double h) {
    Fit best{{text}, fitSize(cr, {text}, w, h)};
    // Try breaking after a separator, which helps long file names in small pictures.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c != '_' && c != ' ' && c != '-' && c != '.') continue;
        // Each part needs at least a third of the bytes: of 12, a split into 3 and 9 is dropped
        // and one into 4 and 8 is tried.
        if (std::min(i + 1, text.size() - i - 1) * 3 < text.size()) continue;  // keep the lines balanced
        // The separator stays at the end of the first line.
        std::vector<std::string> two{text.substr(0, i + 1), text.substr(i + 1)};
        double s = fitSize(cr, two, w, h);
        // A break must gain more than 15 percent over the best so far, so one line is kept when
        // splitting helps little.
        if (s > best.size * 1.15) best = {two, s};
    }
    return best;
}

}  // namespace

// Expects an empty current path: the letters are added to it, and whatever was there would be
// outlined and filled with them.
void Canvas::label(const std::string& text, double x, double y, double w, double h) const {
    if (text.empty()) return;
    cairo_save(cr_);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    Fit fit = bestFit(cr_, text, w, h);
    double size = std::min(fit.size, 64.0);
    if (size < 6) {
        cairo_restore(cr_);
        return;
    }
    cairo_set_font_size(cr_, size);
    double lineHeight = size * 1.15;
    double top = y + (h - lineHeight * fit.lines.size()) / 2;
    for (size_t i = 0; i < fit.lines.size(); ++i) {
        cairo_text_extents_t e;
        cairo_text_extents(cr_, fit.lines[i].c_str(), &e);
        // Places the baseline within the line's height: at size 20 a line is 23 high and its
        // baseline lies 18.5 below its top.
        double baseline = top + lineHeight * i + (lineHeight + size * 0.7) / 2;
        cairo_move_to(cr_, x + (w - e.x_advance) / 2, baseline);
        cairo_text_path(cr_, fit.lines[i].c_str());
    }
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr_, std::max(1.5, size / 7));
    cairo_set_source_rgba(cr_, 0.1, 0.1, 0.15, 0.9);
    // The outline goes first and the white fill covers its inner half, which keeps the letters
    // from looking thinner.
    cairo_stroke_preserve(cr_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::savePng(const std::string& path) const {
    // Written with libpng rather than cairo, which drops the alpha channel of opaque pictures:
    // every picture of the pack is RGBA.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> rgba(static_cast<size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        // Rows are found by cairo's stride, which may include padding; the output rows are packed
        // tight.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* out = rgba.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];  // premultiplied ARGB in native order
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 0 && a != 255) {
                // Undoes the premultiplication with rounding: red 64 at alpha 128 becomes (16320 +
                // 64) / 128 = 128. Alpha 0 would divide by zero, and alpha 255 needs no change.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out[4 * x] = static_cast<unsigned char>(r);
            out[4 * x + 1] = static_cast<unsigned char>(g);
            out[4 * x + 2] = static_cast<unsigned char>(b);
            out[4 * x + 3] = static_cast<unsigned char>(a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    // The temporary file sits beside the target, so the rename stays within one file system.
    std::string temp = path + ".part";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + why);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename into " + path);
}

}  // namespace assetgen
