#pragma once

#include "engine/scene/Scene.h"

// The phase each house of the level map opens. One row per house; a phase's
// row is filled in when that phase is built, and a house whose row is empty
// opens nothing (the map says so in its log and stays).

using PhaseFactory = engine::Scene* (*)();

constexpr int kHouseCount = 7;

// The scene factory of house `house` (1..7); null for an empty row or a
// number outside 1..7.
PhaseFactory phaseForHouse(int house);

// Puts `factory` in house `house`'s row and returns the row's previous
// factory; a number outside 1..7 changes nothing and returns null.
PhaseFactory registerPhase(int house, PhaseFactory factory);
