/*
 * Holds the scene factories in function-local statics, each behind an accessor returning a
 * reference, so lookups and replacements share one slot. A slot starts null, and its lookup then
 * answers null or an empty list. A replacement hands back the old value, so a caller can restore
 * it.
 */
#include "road/Road.h"

#include <array>
#include <utility>

namespace {

// Index 0 is unused so that the index is the house number.
std::array<PhaseFactory, kHouseCount + 1>& table() {
    // Built on the first call, so it is ready even for a registration made during static
    // initialisation.
    static std::array<PhaseFactory, kHouseCount + 1> rows = {};
    return rows;
}

bool isHouse(int house) { return house >= 1 && house <= kHouseCount; }

SceneFactory& levelMapFactory() {
    static SceneFactory factory = nullptr;
    return factory;
}

SceneFactory& mainMenuFactory() {
    static SceneFactory factory = nullptr;
    return factory;
}

PictureList& menuPictures() {
    static PictureList list = nullptr;
    return list;
}

engine::Scene* build(SceneFactory factory) { return factory ? factory() : nullptr; }

}  // namespace

// The check guards an unchecked index: house 8 would read past the last row, 7.
PhaseFactory phaseForHouse(int house) { return isHouse(house) ? table()[house] : nullptr; }

PhaseFactory registerPhase(int house, PhaseFactory factory) {
    if (!isHouse(house)) return nullptr;
    return std::exchange(table()[house], factory);
}

engine::Scene* buildLevelMap() { return build(levelMapFactory()); }
SceneFactory replaceLevelMap(SceneFactory factory) { return std::exchange(levelMapFactory(), factory); }

engine::Scene* buildMainMenu() { return build(mainMenuFactory()); }
SceneFactory replaceMainMenu(SceneFactory factory) { return std::exchange(mainMenuFactory(), factory); }

std::vector<std::string> mainMenuPictures() {
    PictureList list = menuPictures();
    return list ? list() : std::vector<std::string>{};
}
PictureList replaceMainMenuPictures(PictureList list) { return std::exchange(menuPictures(), list); }
