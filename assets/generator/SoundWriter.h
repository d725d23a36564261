// Writes one clip of the manifest as a real MP3 (mono, 22050 Hz) of a synthetic sound whose length
// is the manifest's: a chirp for effects, a string of sung syllables for voice lines, a little tune
// for music and jingles, a steady rub for looped tool sounds.
#pragma once

#include <string>

#include "Manifest.h"

namespace assetgen {

constexpr int kSampleRate = 22050;

void writeSound(const json& entry, const std::string& outDir);

}  // namespace assetgen
