/*
 * Hands the menus' and phases' static functions to the road by address, so that scenes can lead to
 * one another without including each other's headers.
 */
#include "start/RoadWiring.h"

#include "menus/Levelscreen.h"
#include "menus/Mainscreen.h"
#include "phases/choose/Phase1_dressup.h"
#include "phases/choose/Phase6_icecreamView.h"
#include "phases/timed/Phase4_fruitCollect.h"
#include "phases/timed/Phase7_icecreamArrange.h"
#include "phases/timed/phase_joystick.h"
#include "phases/workshop/Phase2_TruckCleaning.h"
#include "phases/workshop/Phase3_TruckDecoration.h"
#include "road/Road.h"

void wireRoad() {
    // Only pointers are stored and no scene is built yet; a second call stores the same ones
    // again, undoing any replacement made since.
    replaceLevelMap(&Levelscreen::createScene);
    replaceMainMenu(&Mainscreen::createScene);
    replaceMainMenuPictures(&Mainscreen::pictures);
    registerPhase(1, &Phase1_dressup::createScene);
    registerPhase(2, &Phase2_TruckCleaning::createScene);
    registerPhase(3, &Phase3_TruckDecoration::createScene);
    registerPhase(4, &Phase4_fruitCollect::createScene);
    registerPhase(5, &phase_joystick::createScene);
    registerPhase(6, &Phase6_icecreamView::createScene);
    registerPhase(7, &Phase7_icecreamArrange::createScene);
}
