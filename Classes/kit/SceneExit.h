#pragma once

#include <functional>

#include "engine/scene/Scene.h"
#include "road/Road.h"  // where the scenes it leaves for come from

// How a scene leaves for another. The caller builds the next scene first;
// only once it exists does the leaving scene give up what it still has
// pending (its timers, its input timer) and the round fade to it begin. When
// the next scene could not be built nothing is given up, so the scene that
// stays goes on whole: its idle loop, its voice lock's release, its round's
// deadline all come as they would have. The caller then says what failed and
// reopens its input.

// Runs `leaving`, then replaces the running scene with `next` through the
// 1.0 s round fade; false, with nothing run, when `next` is null or its
// fade could not be made.
bool leaveFor(engine::Scene* next, const std::function<void()>& leaving = {});

// The back key with nothing left to close: input shuts and every effect
// stops; the level map is built and, once it exists, every callback `scene`
// has scheduled is cancelled and the fade to the map begins. False when the
// map could not be built: the scene's timers run on.
bool leaveForMapByBackKey(engine::Node* scene);
