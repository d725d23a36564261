// Draws one picture of the manifest: a clear shape in its family's colour with its name on it, or,
// for the pictures whose shape the game relies on (the transition's hole, the hint hand's fingertip,
// dirt, brushes, dots, the maze), a drawing made to fit that use.
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

void paintPicture(const Manifest& manifest, const json& entry, const std::string& outDir);

}  // namespace assetgen
