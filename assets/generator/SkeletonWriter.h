// Writes one skeleton of the manifest: the skeleton JSON (the 3.7 export layout), its text atlas
// and the atlas page picture. Bones and slots come from the manifest; each animation's "motion"
// names one of the movements below, laid out over the animation's length.
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

void writeSkeleton(const Manifest& manifest, const json& entry, const std::string& outDir);

}  // namespace assetgen
