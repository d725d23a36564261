/*
 * Converts points to metres and hangs cached outlines on box2d bodies. Both functions share one
 * shape cache, so an outline's plist has to be loaded before a body names it.
 */
#include "kit/Physics.h"

#include "engine/base/Log.h"
#include "kit/GB2ShapeCache.h"

using namespace engine;

namespace {
constexpr float kPointsPerMetre = 32.f;
}

void AddGB2ShapeFile(const char* plist) {
    gbox2d::GB2ShapeCache::getInstance()->addShapesWithFile(plist ? plist : "");
}

b2Body* AddBodyUsingShapes(b2World* world, Node* node, const char* shape, float x, float y, bool dynamic) {
    if (!world) {
        logWarning("AddBodyUsingShapes: no world for \"%s\"", shape ? shape : "");
        return nullptr;
    }
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    // Box2d works in metres: x = 320 points becomes 10.
    def.position.Set(x / kPointsPerMetre, y / kPointsPerMetre);
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
    b2Body* body = world->CreateBody(&def);
    body->SetBullet(true);
    gbox2d::GB2ShapeCache::getInstance()->addFixturesToBody(body, shape ? shape : "");
    return body;
}
