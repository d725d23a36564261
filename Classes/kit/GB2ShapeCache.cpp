#include "kit/GB2ShapeCache.h"

// Box2D's polygon fills only the vertices in use, and GCC's optimiser then
// warns that copying a shape into the cache copies the unused rest. The copy
// is harmless: Box2D never reads past the vertex count.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <cmath>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

using namespace engine;

namespace gbox2d {

namespace {

// Bounds on what a shape file may say, in Box2D's units (metres, after the
// file's points-per-metre ratio). The game's screen is some 24 x 32 m at 32
// points per metre; Box2D is tuned for objects of 0.1 to 10 m and its
// asserts (centroid, mass, time of impact) fire on lengths near the float
// limit, on NaN areas and on masses that round to nothing.
constexpr float kMaxMetres = 1000.f;
constexpr float kMinDensity = 1e-6f;  // above 0, a density below this makes a mass Box2D cannot invert
constexpr float kMaxDensity = 1e6f;
constexpr float kMaxFactor = 1000.f;  // friction and restitution

bool withinMetres(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxMetres; }

// Why Box2D's polygon `Set` would refuse these vertices (it asserts on a
// degenerate polygon); null when it takes them. `Set` builds the convex
// outline of what it takes, dropping welded duplicates and vertices that make a
// dent or lie on an edge; `outline` gets the number of vertices it keeps.
// Welding and the hull walk follow Box2D's own steps, in the same float
// arithmetic.
const char* polygonProblem(const std::vector<b2Vec2>& points, size_t& outline) {
    outline = 0;
    if (points.size() < 3) return "fewer than 3 vertices";
    if (points.size() > b2_maxPolygonVertices) return "more than 8 vertices";
    for (const auto& p : points)
        if (!withinMetres(p.x) || !withinMetres(p.y)) return "a vertex is not a finite number within 1000 m";

    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    std::vector<b2Vec2> ps;
    for (const auto& v : points)
        if (std::none_of(ps.begin(), ps.end(),
                         [&](const b2Vec2& q) { return b2DistanceSquared(v, q) < weld; }))
            ps.push_back(v);
    const int n = static_cast<int>(ps.size());
    if (n < 3) return "degenerate: fewer than 3 distinct vertices";

    int i0 = 0;
    for (int i = 1; i < n; ++i)
        if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y)) i0 = i;
    std::vector<int> hull;
    for (int ih = i0;;) {
        if (static_cast<int>(hull.size()) == n) return "degenerate: no convex outline";
        hull.push_back(ih);
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            b2Vec2 r = ps[ie] - ps[hull.back()];
            b2Vec2 v = ps[j] - ps[hull.back()];
            float c = b2Cross(r, v);
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) ie = j;
        }
        ih = ie;
        if (ie == i0) break;
    }
    const int m = static_cast<int>(hull.size());
    if (m < 3) return "degenerate: all vertices on one line";

    float area = 0.f;
    const b2Vec2 s = ps[hull[0]];
    for (int i = 0; i < m; ++i) {
        b2Vec2 a = ps[hull[i]] - s;
        b2Vec2 b = ps[hull[(i + 1) % m]] - s;
        if ((ps[hull[(i + 1) % m]] - ps[hull[i]]).LengthSquared() <= b2_epsilon * b2_epsilon)
            return "degenerate: an edge of no length";
        area += 0.5f * b2Cross(a, b);
    }
    // Box2D asserts area > epsilon; the margin keeps rounding on our side.
    if (area <= 2.f * b2_epsilon) return "degenerate: no area";
    outline = static_cast<size_t>(m);
    return nullptr;
}

struct FileReader {
    const std::string& file;
    float ptm;

    // Why the entry's density, friction or restitution cannot go to Box2D;
    // null when they can.
    static const char* settingsProblem(const b2FixtureDef& def) {
        if (!std::isfinite(def.density) || def.density < 0.f || def.density > kMaxDensity ||
            (def.density > 0.f && def.density < kMinDensity))
            return "density is not 0 or a number from 1e-6 to 1e6";
        if (!std::isfinite(def.friction) || def.friction < 0.f || def.friction > kMaxFactor)
            return "friction is not a number from 0 to 1000";
        if (!std::isfinite(def.restitution) || def.restitution < 0.f || def.restitution > kMaxFactor)
            return "restitution is not a number from 0 to 1000";
        return nullptr;
    }

    // The fixture settings common to all shapes of one entry. Keys the entry
    // lacks keep Box2D's defaults and are named in one log line.
    b2FixtureDef settings(const ValueMap& f, const std::string& body) const {
        b2FixtureDef def;
        std::string missing;
        auto number = [&](const char* key) -> const Value* {
            auto it = f.find(key);
            if (it != f.end()) return &it->second;
            missing += missing.empty() ? key : std::string(", ") + key;
            return nullptr;
        };
        if (auto* v = number("filter_categoryBits"))
            def.filter.categoryBits = static_cast<uint16>(v->asInt());
        if (auto* v = number("filter_maskBits")) def.filter.maskBits = static_cast<uint16>(v->asInt());
        if (auto* v = number("filter_groupIndex")) def.filter.groupIndex = static_cast<int16>(v->asInt());
        if (auto* v = number("friction")) def.friction = v->asFloat();
        if (auto* v = number("density")) def.density = v->asFloat();
        if (auto* v = number("restitution")) def.restitution = v->asFloat();
        if (auto* v = number("isSensor")) def.isSensor = v->asInt() != 0;
        if (auto it = f.find("id"); it != f.end())
            def.userData.pointer = static_cast<uintptr_t>(static_cast<intptr_t>(it->second.asInt()));
        if (!missing.empty())
            logWarning("GB2ShapeCache: %s: body \"%s\": fixture lacks %s; Box2D defaults used", file.c_str(),
                       body.c_str(), missing.c_str());
        return def;
    }

    b2Vec2 metres(const Value& point) const {
        Vec2 p = PointFromString(point.asString());
        return {p.x / ptm, p.y / ptm};
    }

    void polygons(const ValueMap& f, const b2FixtureDef& def, const std::string& body, BodyDef& out) const {
        auto it = f.find("polygons");
        const ValueVector& list = it == f.end() ? Value::Null.asValueVector() : it->second.asValueVector();
        for (size_t i = 0; i < list.size(); ++i) {
            std::vector<b2Vec2> points;
            for (const auto& vertex : list[i].asValueVector()) points.push_back(metres(vertex));
            size_t outline = 0;
            if (const char* problem = polygonProblem(points, outline)) {
                logWarning("GB2ShapeCache: %s: body \"%s\": polygon %zu skipped (%zu vertices): %s",
                           file.c_str(), body.c_str(), i, points.size(), problem);
                continue;
            }
            if (outline < points.size())
                logWarning(
                    "GB2ShapeCache: %s: body \"%s\": polygon %zu is not convex (%zu vertices); its convex "
                    "outline of %zu is used",
                    file.c_str(), body.c_str(), i, points.size(), outline);
            b2PolygonShape shape;
            shape.Set(points.data(), static_cast<int32>(points.size()));
            out.fixtures.push_back({def, shape, static_cast<int>(def.userData.pointer)});
        }
    }

    void circle(const ValueMap& f, const b2FixtureDef& def, const std::string& body, BodyDef& out) const {
        auto it = f.find("circle");
        const ValueMap& c = it == f.end() ? Value::Null.asValueMap() : it->second.asValueMap();
        auto radius = c.find("radius");
        auto position = c.find("position");
        float r = radius == c.end() ? 0.f : radius->second.asFloat() / ptm;
        if (!(r > 0.f) || !withinMetres(r)) {
            logWarning(
                "GB2ShapeCache: %s: body \"%s\": circle skipped: radius missing, not positive or beyond 1000 "
                "m",
                file.c_str(), body.c_str());
            return;
        }
        b2CircleShape shape;
        shape.m_radius = r;
        if (position != c.end()) shape.m_p = metres(position->second);
        if (!withinMetres(shape.m_p.x) || !withinMetres(shape.m_p.y)) {
            logWarning(
                "GB2ShapeCache: %s: body \"%s\": circle skipped: position is not finite or beyond 1000 m",
                file.c_str(), body.c_str());
            return;
        }
        out.fixtures.push_back({def, shape, static_cast<int>(def.userData.pointer)});
    }
};

}  // namespace

GB2ShapeCache* GB2ShapeCache::getInstance() {
    static GB2ShapeCache instance;
    return &instance;
}

void GB2ShapeCache::addShapesWithFile(const std::string& plist) {
    auto& files = FileUtils::getInstance();
    // Missing, malformed, or a list rather than a dictionary: no shape file to
    // read. A file of no bytes, or a dictionary of no entries, is an empty one.
    Value root;
    const bool exists = files.isFileExist(plist);
    const bool read = exists && files.loadPlist(plist, root);
    // A bound of no bytes tells an empty file without reading a large one.
    std::vector<unsigned char> none;
    const bool blank = exists && !read && files.readFile(plist, none, 0).empty();
    if (!blank && (!read || root.getType() != Value::Type::MAP)) {
        logError("Shape-file not found: %s", plist.c_str());
        return;
    }
    ValueMap& dict = root.asValueMap();
    if (dict.empty()) {
        logError("plist file empty or not existing: %s", plist.c_str());
        return;
    }
    const ValueMap& metadata = dict["metadata"].asValueMap();
    auto format = metadata.find("format");
    if (format == metadata.end() || format->second.asInt() != 1)
        logError("Format not supported: %s", plist.c_str());
    auto ptm = metadata.find("ptm_ratio");
    float ratio = ptm == metadata.end() ? 0.f : ptm->second.asFloat();
    if (!(ratio > 0.f) || !std::isfinite(ratio)) {
        // Every length is divided by the ratio: without one the file means nothing.
        logError("GB2ShapeCache: %s rejected: \"ptm_ratio\" missing or not positive", plist.c_str());
        return;
    }
    ptmRatio = ratio;
    FileReader reader{plist, ratio};

    // Bodies in name order, so that the log reads the same on every run.
    const ValueMap& bodies = dict["bodies"].asValueMap();
    std::vector<const std::string*> names;
    for (const auto& [name, body] : bodies) names.push_back(&name);
    std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return *a < *b; });

    for (const std::string* name : names) {
        const ValueMap& body = bodies.at(*name).asValueMap();
        auto fixtures = body.find("fixtures");
        if (fixtures == body.end() || fixtures->second.asValueVector().empty()) continue;  // not entered
        BodyDef def;
        if (auto anchor = body.find("anchorpoint"); anchor != body.end())
            def.anchorPoint = PointFromString(anchor->second.asString());
        for (const auto& entry : fixtures->second.asValueVector()) {
            const ValueMap& f = entry.asValueMap();
            auto typeIt = f.find("fixture_type");
            std::string type = typeIt == f.end() ? "" : typeIt->second.asString();
            if (type != "POLYGON" && type != "CIRCLE") {
                logWarning("Unknown fixtureType \"%s\" in body \"%s\" of %s", type.c_str(), name->c_str(),
                           plist.c_str());
                continue;
            }
            const b2FixtureDef settings = reader.settings(f, *name);
            if (const char* problem = FileReader::settingsProblem(settings)) {
                logWarning("GB2ShapeCache: %s: body \"%s\": fixture skipped: %s", plist.c_str(),
                           name->c_str(), problem);
                continue;
            }
            if (type == "POLYGON")
                reader.polygons(f, settings, *name, def);
            else
                reader.circle(f, settings, *name, def);
        }
        shapeObjects[*name] = std::move(def);
    }
}

void GB2ShapeCache::addFixturesToBody(b2Body* body, const std::string& shape) {
    auto it = shapeObjects.find(shape);
    if (!body || it == shapeObjects.end()) {
        logWarning("GB2ShapeCache: no outline named \"%s\" has been loaded; the body gets no fixtures",
                   shape.c_str());
        return;
    }
    // Box2D works out a moving body's mass again after each fixture and
    // asserts that its turning inertia about the centre stays positive. That
    // inertia is the one about the body's origin less mass x distance²: for a
    // shape far from the origin for its size, float rounding eats all of it.
    // Such a fixture is left out while the body still moves; one whose
    // inertia keeps a safe share of what it was is kept.
    const bool moving = body->GetType() == b2_dynamicBody && !body->IsFixedRotation();
    b2MassData start;
    body->GetMassData(&start);
    double mass = start.mass, cx = start.mass * start.center.x, cy = start.mass * start.center.y,
           inertia = start.I;
    for (const auto& fd : it->second.fixtures) {
        b2FixtureDef def = fd.fixture;
        def.shape = std::visit([](const auto& s) -> const b2Shape* { return &s; }, fd.shape);
        if (moving && def.density > 0.f) {
            b2MassData md;
            def.shape->ComputeMass(&md, def.density);
            const double m = mass + md.mass, x = cx + md.mass * md.center.x, y = cy + md.mass * md.center.y;
            const double aboutOrigin = inertia + md.I;
            const double aboutCentre = m > 0 ? aboutOrigin - (x * x + y * y) / m : aboutOrigin;
            if (!(aboutCentre > 1e-4 * aboutOrigin)) {
                logWarning(
                    "GB2ShapeCache: outline \"%s\": a fixture is left out: it lies too far from the body's "
                    "origin for its size to give the body a usable mass",
                    shape.c_str());
                continue;
            }
            mass = m, cx = x, cy = y, inertia = aboutOrigin;
        }
        body->CreateFixture(&def);
    }
}

}  // namespace gbox2d
