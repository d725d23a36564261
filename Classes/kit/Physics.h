#pragma once

#include <box2d/box2d.h>

namespace engine {
class Node;
}

// Loads a physics-shape plist into the shape cache.
void AddGB2ShapeFile(const char* plist);

// A bullet body at (x, y) points (32 points to the metre, whatever the shape
// files say) with the fixtures of the named outline and the node as its user
// data. The node is not moved. Null only without a world.
b2Body* AddBodyUsingShapes(b2World* world, engine::Node* node, const char* shape, float x, float y,
                           bool dynamic);
