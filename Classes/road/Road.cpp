#include "road/Road.h"

#include <array>

#include "phases/choose/Phase1_dressup.h"
#include "phases/choose/Phase6_icecreamView.h"
#include "phases/timed/Phase4_fruitCollect.h"
#include "phases/timed/Phase7_icecreamArrange.h"
#include "phases/timed/phase_joystick.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/Phase3_TruckDecoration.h"

namespace {

// Index 0 is unused so that the index is the house number.
std::array<PhaseFactory, kHouseCount + 1>& table() {
    static std::array<PhaseFactory, kHouseCount + 1> rows = {
        nullptr,
        &Phase1_dressup::createScene,  // 1: Phase1_dressup
        &Phase2_TruckCleaning::createScene,
        &Phase3_TruckDecoration::createScene,  // 3: Phase3_TruckDecoration
        &Phase4_fruitCollect::createScene,     // 4: Phase4_fruitCollect
        &phase_joystick::createScene,          // 5: phase_joystick
        &Phase6_icecreamView::createScene,     // 6: Phase6_icecreamView
        &Phase7_icecreamArrange::createScene,  // 7: Phase7_icecreamArrange
    };
    return rows;
}

bool isHouse(int house) { return house >= 1 && house <= kHouseCount; }

}  // namespace

PhaseFactory phaseForHouse(int house) { return isHouse(house) ? table()[house] : nullptr; }

PhaseFactory registerPhase(int house, PhaseFactory factory) {
    if (!isHouse(house)) return nullptr;
    PhaseFactory previous = table()[house];
    table()[house] = factory;
    return previous;
}
