#pragma once

// While one lives, the level map cannot be built: the menu's Play and every
// phase's way back to it fail as an out-of-memory build would, and the scene
// has to stay.

#include "road/Road.h"

class NoLevelMap {
public:
    NoLevelMap() : previous_(replaceLevelMap([]() -> engine::Scene* { return nullptr; })) {}
    ~NoLevelMap() { replaceLevelMap(previous_); }
    NoLevelMap(const NoLevelMap&) = delete;
    NoLevelMap& operator=(const NoLevelMap&) = delete;

private:
    SceneFactory previous_;
};
