#pragma once

#include "engine/platform/Random.h"

// Random durations and factors for idle animations (the menus' pauses,
// pulses and crossings).

// Uniform in [0, 1], from the game's one random source.
inline float randomUnit() { return static_cast<float>(static_cast<double>(arc4random()) / 4294967295.0); }

// A duration between lo and hi seconds: lo + (hi - lo) x a draw in [0, 1].
inline float randomBetween(float lo, float hi) { return lo + (hi - lo) * randomUnit(); }
