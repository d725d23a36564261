// What a painter outside Painter.cpp draws from.
#pragma once

#include "Canvas.h"
#include "Manifest.h"

namespace assetgen {

// The manifest (for pictures drawn after another entry, such as a thumbnail after its skeleton
// slot), the picture's entry, its canvas and its colour (the family colour varied by the entry's
// variant, or the entry's own colour).
struct Sheet {
    const Manifest& manifest;
    const json& entry;
    Canvas& canvas;
    Colour tint;
};

}  // namespace assetgen
