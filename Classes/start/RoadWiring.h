#pragma once

// Fills the road in with the game's scenes: the level map, the main menu and
// its pictures, and the phase each house opens. The start-up does it at boot;
// a program that builds scenes without booting the game does it first.
void wireRoad();
