#pragma once

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

// The road: which scene follows which. A scene asks the road for the level
// map, the main menu or a house's phase instead of naming the scene it leads
// to, so that the kit and the phases never reach up to the menus or across to
// a phase they would otherwise have to know. The start-up fills the road in
// at boot; until then every builder is empty.

using SceneFactory = engine::Scene* (*)();
using PhaseFactory = SceneFactory;

constexpr int kHouseCount = 7;

// The phase each house of the level map opens, one row per house: the scene
// factory of house `house` (1..7); null for an empty row (the map says so in
// its log and stays) or a number outside 1..7.
PhaseFactory phaseForHouse(int house);

// Puts `factory` in house `house`'s row and returns the row's previous
// factory; a number outside 1..7 changes nothing and returns null.
PhaseFactory registerPhase(int house, PhaseFactory factory);

// The level map, where the menu's Play and every phase's menu button and back
// key lead; null when it could not be built or none is in place.
engine::Scene* buildLevelMap();
// Puts `factory` in the level map's place and returns the one there before;
// a test that swaps it puts the previous one back.
SceneFactory replaceLevelMap(SceneFactory factory);

// The main menu, which the splash hands over to; null as above.
engine::Scene* buildMainMenu();
SceneFactory replaceMainMenu(SceneFactory factory);

// The pictures the main menu shows as it is built, in the language in play,
// as the menu names them: whoever preloads them (the splash) loads what the
// menu will ask for. Empty while no list is in place.
using PictureList = std::vector<std::string> (*)();
std::vector<std::string> mainMenuPictures();
PictureList replaceMainMenuPictures(PictureList list);
