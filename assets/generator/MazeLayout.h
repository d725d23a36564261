// The maze of the drive phase as wall rectangles. One description in the manifest (a character grid
// of cells and walls plus a few extra rectangles) feeds both the physics outline in the shape plist
// and the picture of the walls, so what the player sees is what the car collides with.
#pragma once

#include <vector>

#include "Manifest.h"

namespace assetgen {

// An axis-aligned wall in design units (origin bottom left, y up).
struct WallRect {
    double x0, y0, x1, y1;
};

struct MazeSpec {
    double centreX = 0, centreY = 0;  // design point the body and its pictures are centred on
    double originX = 0, originY = 0;  // centre line of the bottom-left wall crossing
    double pitch = 0;                 // distance between wall centre lines
    double wall = 0;                  // wall thickness
    // Rows from top to bottom. Even rows and columns are wall lines, odd ones corridors:
    // '#' wall, 'X' blocked cell (filled), anything else open.
    std::vector<std::string> rows;
    std::vector<WallRect> extra;

    static MazeSpec fromJson(const json& maze);
    // Every wall as a rectangle; adjacent grid walls are merged into runs.
    std::vector<WallRect> walls() const;
};

}  // namespace assetgen
