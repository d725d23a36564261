/*
 * Defines the state that scenes share and derives two scale factors from the director's window
 * size. `ResetGlobals` repeats the launch values by hand, so a new global or a changed default has
 * to be entered in both places.
 */
#include "frame/Globals.h"

#include "engine/sched/Director.h"

int LanguageID = 13;
engine::ValueMap* towerPositions = nullptr;
int music = 1;
int effects = 1;
float BTN_ScaleX = 0.f;
float BTN_ScaleY = 0.f;
int WhichLevel = 0;
int SelectedTshirt = 0;
int SelectedPent = 0;
int SelectedAppron = 0;
int SelectedCap = 0;
int SelectedShoe = 0;
int selectedCone = 0;
int selectedCream = 0;
int Selectedcandy = 0;
bool truckDecorate = false;
bool viewreplace = false;

float ScreenScaleX() {
    engine::Size w = engine::Director::getInstance()->getWinSize();
    // A 768 x 1024 window gives 768 / 768 = 1, and a 1024 x 768 one gives 1024 / 1024 = 1.
    return w.width >= w.height ? w.width / 1024.f : w.width / 768.f;
}

float ScreenScaleY() {
    engine::Size w = engine::Director::getInstance()->getWinSize();
    return w.height >= w.width ? w.height / 1024.f : w.height / 768.f;
}

void ResetGlobals() {
    LanguageID = 13;
    delete towerPositions;
    // Cleared because `LoadTranslatedStrings` deletes this pointer again before it loads.
    towerPositions = nullptr;
    music = effects = 1;
    BTN_ScaleX = BTN_ScaleY = 0.f;
    WhichLevel = 0;
    SelectedTshirt = SelectedPent = SelectedAppron = SelectedCap = SelectedShoe = 0;
    selectedCone = selectedCream = Selectedcandy = 0;
    truckDecorate = false;
    viewreplace = false;
}
