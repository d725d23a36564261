/*
 * Shows a particle burst, with its sound, after a delay. `ResetParticle` stores the request in
 * fields and `ResetTimer` reads them when the delay is over, so a second request made in between
 * overwrites the first one's values.
 */
#include "kit/ParticleSetup.h"

#include <new>

#include "engine/assets/Texture2D.h"  // ParticleSystemQuad.h needs the full type
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/sched/Director.h"
#include "frame/Globals.h"
#include "kit/KitCreate.h"
#include "kit/SceneKit.h"

using namespace engine;

namespace {

void playBurstSound(const char* file) { playEffect(file); }

// The system of `plist`, scaled to the window, or null when the file cannot
// be read (the reason is already in the log).
ParticleSystemQuad* loadBurst(const char* plist) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (!system) return nullptr;
    if (!system->initWithFile(plist)) {
        // Deleted directly, since it has not yet been handed to the autorelease pool.
        delete system;
        logWarning("ParticleSetup: burst \"%s\" skipped", plist);
        return nullptr;
    }
    system->autorelease();
    system->setScaleX(ScreenScaleX());
    system->setScaleY(ScreenScaleY());
    return system;
}

}  // namespace

ParticleSetup* ParticleSetup::create() { return createInitialised<ParticleSetup>(); }

bool ParticleSetup::init() { return Layer::init(); }

void ParticleSetup::ResetParticle(bool phase, Vec2 at, float delay, bool sound) {
    phaseComplete = phase;
    position = at;
    withSound = sound;
    scheduleOnce(&ParticleSetup::ResetTimer, delay);
}

void ParticleSetup::ResetTimer() {
    if (!phaseComplete) {
        // Played before the burst is loaded, so the sound is heard even when the plist cannot be
        // read.
        if (withSound) playBurstSound(kToolCompleteSound);
        if (ParticleSystemQuad* burst = loadBurst(kToolCompletePlist)) {
            burst->setPosition(position);
            addChild(burst, kToolCompleteZ);
        }
        return;
    }
    // The phase burst ignores both `withSound` and `position`: its sound always plays, and a 768 x
    // 1024 window puts it at (384, 1024).
    playBurstSound(kPhaseCompleteSound);
    if (ParticleSystemQuad* burst = loadBurst(kPhaseCompletePlist)) {
        const Size win = Director::getInstance()->getWinSize();
        burst->setPosition(win.width / 2.f, win.height);
        addChild(burst, kPhaseCompleteZ);
    }
}
