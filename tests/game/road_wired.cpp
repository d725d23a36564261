// Most tests build their scene directly instead of booting the game, yet the
// scene's ways out ask the road for the map, the menu or the next phase: the
// road is wired once for the whole run, before any test, as the start-up
// wires it at boot.

#include "start/RoadWiring.h"

namespace {

const bool kRoadWired = (wireRoad(), true);

}  // namespace
