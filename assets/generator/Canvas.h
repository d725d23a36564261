// A cairo ARGB surface of one picture with the drawing helpers the painters share.
// Coordinates are pixels with the origin at the top left, as cairo has them.
#pragma once

#include <cairo.h>

#include <string>

#include "Manifest.h"

namespace assetgen {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void colour(const Colour& c) const;
    void roundedRect(double x, double y, double w, double h, double radius) const;
    // Adds an ellipse to the current path.
    void ellipse(double cx, double cy, double rx, double ry) const;
    // Makes a linear gradient from `from` at (x0, y0) to `to` at (x1, y1) the source.
    void gradient(double x0, double y0, const Colour& from, double x1, double y1, const Colour& to) const;
    // Fills the current path with `fill` and strokes it with a darker edge of `line` pixels.
    void fillAndEdge(const Colour& fill, double line) const;
    // Clears a region to full transparency (the current path).
    void clearPath() const;
    // Writes `text` centred in the box, as large as fits (on one or two lines); white with a dark
    // outline so that it reads on any colour. Text that would come out below 6 px is left out.
    void label(const std::string& text, double x, double y, double w, double h) const;
    // Writes the picture as PNG through a temporary file, so a reader never sees half a file.
    void savePng(const std::string& path) const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace assetgen
