#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
namespace engine::spine {
class SkeletonAnimation;
}

// Pictures in the design space, tap and pulse feedback, and skeleton nodes.
// Each call reads the window size and the button factors afresh; nothing here
// keeps state. A picture or skeleton that cannot be read gives an empty node
// that draws nothing, with a log line naming the file, so the scene still builds.

// The action tag every pulse carries.
constexpr int kPulseActionTag = 5556;

// A sprite of `file` at `position`, added to `parent`. On a layer it is scaled
// (ScreenScaleX, ScreenScaleY); on any other parent it keeps scale 1.
engine::Sprite* createSprite(engine::Node* parent, std::string file, engine::Vec2 position);
engine::Sprite* createSprite(engine::Node* parent, std::string file, engine::Vec2 position, int z);
engine::Sprite* createSprite(engine::Node* parent, std::string file, float x, float y);

// A skeleton node from the JSON and atlas files (data scale 1, through the
// skeleton-data cache), scaled by `scale` on both axes, placed and added at z.
engine::spine::SkeletonAnimation* createSkeletonAnimation(engine::Node* parent, const char* jsonFile,
                                                          const char* atlasFile, float scale,
                                                          engine::Vec2 position, int z);
// Seconds of the first animation named exactly `name` (case-sensitive); 0 when
// there is none.
float GetAnimationDuration(engine::spine::SkeletonAnimation* skeleton, const char* name);

// "Other button.mp3" once, whatever the sound switch says (the effects volume mutes it).
void TapSound();

// One bump to 1.1 times the rest scale and back, 0.2 s each way, ending at
// the Y-variant rest scale (ScreenScaleX, ScreenScaleY x BTN_ScaleY) whatever
// the node's scale was.
void ScaleInOutEffectOnce(engine::Node* node);
// The same, about the X-variant rest scale (ScreenScaleX x BTN_ScaleX, ScreenScaleY).
void ScaleInOutEffectOnce1(engine::Node* node);
// Endless pulses, 0.5 s each way, about the Y-variant and X-variant rest scales.
void ScaleInOutEffect(engine::Node* node);
void ScaleInOutEffect1(engine::Node* node);
