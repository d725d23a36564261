// The property lists of the pack: particle systems, physics shapes and the translated strings.
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

// The particle-designer dictionary: JSON integers become plist integers, other numbers reals,
// texts strings.
void writeParticle(const json& entry, const std::string& outDir);
// The physics-shape file: "metadata" (format 1, ptm_ratio) and "bodies"; polygon vertices as "{x,y}"
// texts in the body picture's pixels relative to its centre. A maze fixture is expanded into one
// rectangle polygon per wall.
void writeShapes(const json& entry, const std::string& outDir);
// "MultiLanguage.plist": every sentence maps to one text per language code, English at its index
// and every other language the English text marked with the language's code.
void writeStrings(const json& entry, const std::string& outDir);

}  // namespace assetgen
