#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

// The transparent, window-size layer that plays a scene's reward bursts: the
// small tool-complete burst at a point, or the large phase-complete burst at
// the top centre of the window. Each scene makes one (or three) in its init.
class ParticleSetup : public engine::Layer {
public:
    static constexpr const char* kToolCompletePlist = "ToolCompleteParticle.plist";
    static constexpr const char* kPhaseCompletePlist = "PhaseCompleteParticle.plist";
    static constexpr const char* kToolCompleteSound = "particle 1.mp3";
    static constexpr const char* kPhaseCompleteSound = "particle.mp3";
    static constexpr int kToolCompleteZ = 10000;
    static constexpr int kPhaseCompleteZ = 9990;

    static ParticleSetup* create();
    bool init() override;

    // Stores the three values and fires `ResetTimer` once, `delay` seconds
    // later. A request while one is pending only overwrites the values: one
    // burst fires, at the first request's time, with the latest values. The
    // timer is this layer's own, so a scene that cancels its callbacks keeps it.
    void ResetParticle(bool phaseComplete, engine::Vec2 position, float delay, bool withSound);
    // Fires the burst the fields describe. A burst whose plist cannot be read
    // is skipped (its sound still plays); bursts stay as children when done.
    void ResetTimer();

    bool phaseComplete = false;
    engine::Vec2 position;   // of the tool-complete burst, in this layer's space
    bool withSound = false;  // the tool-complete burst's sound; the phase burst always sounds
};
