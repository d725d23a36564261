#pragma once

#include <box2d/box2d.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/Types.h"

namespace gbox2d {

// One fixture of a named outline: Box2D's fixture settings, the shape they
// apply to (in metres) and the fixture's "id" from the file (0 without one).
struct FixtureDef {
    b2FixtureDef fixture;  // `shape` is set from `shape` below when a body gets it
    std::variant<b2PolygonShape, b2CircleShape> shape;
    int callbackData = 0;
};

// A named outline: its fixtures in file order and its anchor point, in points
// as written in the file.
struct BodyDef {
    engine::Vec2 anchorPoint;
    std::vector<FixtureDef> fixtures;
};

// The process-wide cache of body outlines read from physics-shape plists.
// Loading a file again replaces its outlines by fresh ones. Fixtures made from
// the cache carry the "id" value itself as user data, never a pointer into the
// cache, so a reload leaves nothing dangling.
class GB2ShapeCache {
public:
    static GB2ShapeCache* getInstance();

    // Reads a shape file. Everything Box2D would reject is refused here first,
    // with a log line: a file without a positive "ptm_ratio", polygons of fewer
    // than 3 or more than 8 vertices, and degenerate ones, lengths that are not
    // finite or beyond 1000 m (vertices, circle positions and radii), and
    // fixtures whose density, friction or restitution is out of range. A
    // polygon that is not convex gets Box2D's convex outline of it, with a log
    // line.
    void addShapesWithFile(const std::string& plist);
    // Adds the outline's fixtures to the body; an unknown name adds none and
    // logs a line.
    void addFixturesToBody(b2Body* body, const std::string& shape);

    const std::map<std::string, BodyDef>& getShapeObjects() const { return shapeObjects; }
    // Forgets every outline; bodies already built keep their fixtures.
    void clear() { shapeObjects.clear(); }
    // The points-per-metre ratio of the file loaded last (0 before any).
    float getPtmRatio() const { return ptmRatio; }

private:
    GB2ShapeCache() = default;

    std::map<std::string, BodyDef> shapeObjects;
    float ptmRatio = 0.f;
};

}  // namespace gbox2d
