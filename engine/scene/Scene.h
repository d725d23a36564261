#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of a screen: window-size, at the origin.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A window-size node placed by its bottom-left corner (its position ignores
// its anchor) and scaled and rotated about its anchor point, the centre
// unless set otherwise.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace engine
