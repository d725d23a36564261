/*
 * Reads the JSON manifest and answers questions about its entries, chiefly which colour each one
 * gets. An entry's colour is either written out or derived from its family's base colour and a
 * variant number. Malformed input is reported by exceptions.
 */
#include "Manifest.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

// Linear in all four channels, alpha included: 0.2 towards 1.0 at t 0.25 gives 0.4. t is not
// clamped.
Colour Colour::mixed(const Colour& other, double t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
}

Colour parseColour(const std::string& text) {
    auto hex = [&](size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0; };
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        throw std::runtime_error("bad colour \"" + text + "\" (expected #rrggbb or #rrggbbaa)");
    // Each pair of hex digits becomes 0 to 1, so "#ff8000" gives 1, about 0.502 and 0, with alpha
    // 1.
    Colour c{hex(1), hex(3), hex(5), 1.0};
    if (text.size() == 9) c.a = hex(7);
    return c;
}

Colour variantColour(const Colour& base, int variant) {
    if (variant <= 0) return base;
    // Steps through lighter and darker shades in an order that keeps neighbours apart.
    static const double steps[] = {0.0, 0.35, -0.25, 0.55, -0.4, 0.2, -0.12, 0.45, -0.32, 0.1, -0.5};
    // Variant 2 picks -0.25 and darkens by 0.25; variant 13 wraps round to the same shade.
    double t = steps[variant % 11];
    return t >= 0 ? base.lighter(t) : base.darker(-t);
}

Manifest Manifest::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open manifest " + path);
    std::stringstream text;
    text << in.rdbuf();
    Manifest m;
    m.path = path;
    // With exceptions turned off, bad JSON comes back as a discarded value, and the error below
    // can name the file.
    m.root = json::parse(text.str(), nullptr, false);
    if (m.root.is_discarded()) throw std::runtime_error("manifest " + path + " is not valid JSON");
    if (!m.root.contains("assets") || !m.root["assets"].is_array())
        throw std::runtime_error("manifest " + path + " has no \"assets\" array");
    return m;
}

Colour Manifest::familyColour(const std::string& family) const {
    const json& families = root.at("families");
    if (!families.contains(family)) throw std::runtime_error("unknown family \"" + family + "\"");
    return parseColour(families[family].get<std::string>());
}

Colour Manifest::entryColour(const json& entry) const {
    // An explicit colour wins, and family and variant are then not read.
    if (entry.contains("colour")) return parseColour(entry["colour"].get<std::string>());
    return variantColour(familyColour(entry.at("family")), entry.value("variant", 0));
}

// The first entry with the name wins; null when there is none.
const json* Manifest::find(const std::string& name) const {
    for (const json& a : assets())
        if (a.value("name", "") == name) return &a;
    return nullptr;
}

std::array<double, 2> pair(const json& value) {
    if (!value.is_array() || value.size() != 2)
        throw std::runtime_error("expected a pair, got " + value.dump());
    return {value[0].get<double>(), value[1].get<double>()};
}

}  // namespace assetgen
