/*
 * Builds property list trees from manifest entries and writes each as an XML file named by the
 * entry's "name". Every public writer starts a root dictionary, fills it from the JSON through the
 * small helpers, and hands it to save(). A node belongs to its parent once it is set in a
 * dictionary or appended to an array, so only the root sits in a Plist. A missing required key or
 * an unsupported value throws before save(), so no file is written then.
 */
#include "PlistWriter.h"

#include <plist/plist.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "Files.h"
#include "MazeLayout.h"

namespace assetgen {

namespace {

// Deleter for the root of a tree. plist_free() also frees the nodes attached below it, so a node
// that already has a parent must not be put in a Plist too.
struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// The JSON type picks the node: 3 becomes an integer, 3.0 a real and -3 the text "-3".
plist_t number(const json& v) {
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        // Negative integers go in as text, which the readers take as numbers too.
        if (n < 0) return plist_new_string(std::to_string(n).c_str());
        return plist_new_uint(static_cast<uint64_t>(n));
    }
    return plist_new_real(v.get<double>());
}

// Only scalars pass; null, arrays and objects throw with their JSON text in the message.
plist_t value(const json& v) {
    if (v.is_string()) return plist_new_string(v.get<std::string>().c_str());
    if (v.is_boolean()) return plist_new_bool(v.get<bool>());
    if (v.is_number()) return number(v);
    throw std::runtime_error("cannot store " + v.dump() + " in a plist");
}

std::string pointText(double x, double y) {
    std::ostringstream s;
    auto fmt = [&](double v) {
        // Rounds to thousandths, so 12.34567 is written as 12.346. A tiny negative such as -0.0004
        // rounds to -0, which equals 0 and is replaced by a plain 0 to keep the minus sign out of
        // the text.
        double r = std::round(v * 1000) / 1000;
        if (r == 0) r = 0;
        s << r;
    };
    s << "{";
    fmt(x);
    s << ",";
    fmt(y);
    s << "}";
    return s.str();
}

void save(plist_t root, const std::string& path) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (!xml) throw std::runtime_error("cannot serialise " + path);
    // The XML buffer came from libplist, so it is copied and released before writeFile(), which
    // leaves no buffer behind if the write throws.
    std::string text(xml, length);
    plist_to_xml_free(xml);
    writeFile(path, text);
}

// Returns an array without an owner; the caller has to attach it to a tree.
plist_t polygon(const std::vector<std::array<double, 2>>& vertices) {
    plist_t poly = plist_new_array();
    for (const auto& v : vertices)
        plist_array_append_item(poly, plist_new_string(pointText(v[0], v[1]).c_str()));
    return poly;
}

}  // namespace

void writeParticle(const json& entry, const std::string& outDir) {
    Plist root(plist_new_dict());
    for (const auto& [key, v] : entry.at("values").items())
        plist_dict_set_item(root.get(), key.c_str(), value(v));
    save(root.get(), outDir + "/" + entry.at("name").get<std::string>());
}

void writeShapes(const json& entry, const std::string& outDir) {
    Plist root(plist_new_dict());
    plist_t metadata = plist_new_dict();
    plist_dict_set_item(metadata, "format", plist_new_uint(1));
    plist_dict_set_item(metadata, "ptm_ratio", plist_new_real(entry.at("ptm_ratio").get<double>()));
    plist_dict_set_item(root.get(), "metadata", metadata);
    plist_t bodies = plist_new_dict();
    for (const json& b : entry.at("bodies")) {
        plist_t body = plist_new_dict();
        auto anchor = pair(b.at("anchorpoint"));
        plist_dict_set_item(body, "anchorpoint", plist_new_string(pointText(anchor[0], anchor[1]).c_str()));
        plist_t fixtures = plist_new_array();
        for (const json& f : b.at("fixtures")) {
            plist_t fixture = plist_new_dict();
            // These keys are optional and left out when the manifest lacks them. They all go
            // through number(), so isSensor must be given as a number, not as true or false.
            for (const char* key : {"density", "friction", "restitution", "isSensor", "filter_categoryBits",
                                    "filter_maskBits", "filter_groupIndex", "id"})
                if (f.contains(key)) plist_dict_set_item(fixture, key, number(f[key]));
            std::string type = f.at("fixture_type");
            plist_dict_set_item(fixture, "fixture_type", plist_new_string(type.c_str()));
            if (type == "POLYGON") {
                plist_t polygons = plist_new_array();
                if (f.contains("maze")) {
                    MazeSpec maze = MazeSpec::fromJson(f["maze"]);
                    for (const WallRect& r : maze.walls()) {
                        // Shifts the wall so that the maze's centre is the origin: with centreX
                        // 100, a wall from 90 to 130 spans -10 to 30.
                        double x0 = r.x0 - maze.centreX, x1 = r.x1 - maze.centreX;
                        double y0 = r.y0 - maze.centreY, y1 = r.y1 - maze.centreY;
                        plist_array_append_item(polygons, polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}));
                    }
                }
                // Listed polygons follow the maze's walls. A fixture may have both, either or
                // neither, and the last case stores an empty array.
                for (const json& p : f.value("polygons", json::array())) {
                    std::vector<std::array<double, 2>> vertices;
                    for (const json& v : p) vertices.push_back(pair(v));
                    plist_array_append_item(polygons, polygon(vertices));
                }
                plist_dict_set_item(fixture, "polygons", polygons);
            } else if (type == "CIRCLE") {
                plist_t circle = plist_new_dict();
                auto at = pair(f.at("position"));
                plist_dict_set_item(circle, "radius", plist_new_real(f.at("radius").get<double>()));
                plist_dict_set_item(circle, "position", plist_new_string(pointText(at[0], at[1]).c_str()));
                plist_dict_set_item(fixture, "circle", circle);
            } else {
                plist_free(fixture);
                throw std::runtime_error(entry.at("name").get<std::string>() + ": unknown fixture type " +
                                         type);
            }
            plist_array_append_item(fixtures, fixture);
        }
        plist_dict_set_item(body, "fixtures", fixtures);
        plist_dict_set_item(bodies, b.at("name").get<std::string>().c_str(), body);
    }
    plist_dict_set_item(root.get(), "bodies", bodies);
    save(root.get(), outDir + "/" + entry.at("name").get<std::string>());
}

void writeStrings(const json& entry, const std::string& outDir) {
    const auto codes = entry.at("languages").get<std::vector<std::string>>();
    const size_t english = entry.at("english_index").get<size_t>();
    // An index past the table would match no language and leave every text marked, so it is
    // refused up front.
    if (english >= codes.size()) throw std::runtime_error("english_index outside the language table");
    Plist root(plist_new_dict());
    for (const json& s : entry.at("sentences")) {
        const std::string text = s.get<std::string>();
        plist_t translations = plist_new_array();
        for (size_t i = 0; i < codes.size(); ++i) {
            // A text's place in the array is its language's place in the table. With codes en and
            // de and english 0, "Play" gives "Play" and "[de] Play".
            std::string t = i == english ? text : "[" + codes[i] + "] " + text;
            plist_array_append_item(translations, plist_new_string(t.c_str()));
        }
        plist_dict_set_item(root.get(), text.c_str(), translations);
    }
    save(root.get(), outDir + "/" + entry.at("name").get<std::string>());
}

}  // namespace assetgen
