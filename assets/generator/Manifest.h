// Reading the asset manifest (assets/manifest.json): colours, families and the typed views the
// writers need. The manifest's schema is described in assets/README.md.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace assetgen {

using json = nlohmann::json;

// Straight (not premultiplied) colour, components in 0..1.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
    Colour mixed(const Colour& other, double t) const;
    Colour lighter(double t) const { return mixed({1, 1, 1, a}, t); }
    Colour darker(double t) const { return mixed({0, 0, 0, a}, t); }
    Colour withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// "#rrggbb" or "#rrggbbaa"; throws std::runtime_error on anything else.
Colour parseColour(const std::string& text);

// A lightness variation of a family colour, so that the numbered members of a group
// (items 1..10, frames 1..4) tell apart while keeping their family's hue.
Colour variantColour(const Colour& base, int variant);

struct Manifest {
    json root;
    std::string path;

    static Manifest load(const std::string& path);
    const json& assets() const { return root.at("assets"); }
    Colour familyColour(const std::string& family) const;
    // The colour a picture entry is painted in: its own "colour", or its
    // family's shaded by its "variant".
    Colour entryColour(const json& entry) const;
    // The asset of that name, or nullptr.
    const json* find(const std::string& name) const;
};

// Reads a JSON array of two numbers.
std::array<double, 2> pair(const json& value);

}  // namespace assetgen
