#pragma once

// Process-wide state shared between scenes. None of it is stored: each value
// starts afresh with the process.

#include "engine/base/Value.h"

// Current language, 0..54 (13 = English); settled at start-up and again by
// every translated-string lookup.
extern int LanguageID;
// The translated sentences, loaded once at start-up and held for the run.
extern engine::ValueMap* towerPositions;

// The main menu's switches: 1 = on.
extern int music;
extern int effects;

// Extra factors of the button rest scales (0 until start-up).
extern float BTN_ScaleX;
extern float BTN_ScaleY;

// The level-map house chosen last (0 before the first choice, then 1..7).
extern int WhichLevel;

// The outfit chosen in the dress-up phase (0 = none yet, then 1..10).
extern int SelectedTshirt;
extern int SelectedPent;
extern int SelectedAppron;
extern int SelectedCap;
extern int SelectedShoe;

// The ice cream built in the ice-cream phase (0 = none, 1..10).
extern int selectedCone;
extern int selectedCream;
extern int Selectedcandy;

// True while "Image_Save_C.png" holds the decorated truck.
extern bool truckDecorate;

// Only the maze scene writes and reads it.
extern bool viewreplace;

// Design-space factors, from the window size the engine reports: the width
// over 1024 when it is at least the height, else over 768 (and the height
// likewise). With the exact-fit design resolution both are 1.
float ScreenScaleX();
float ScreenScaleY();

// Puts every global back to its launch value (tests start a fresh process
// this way).
void ResetGlobals();
