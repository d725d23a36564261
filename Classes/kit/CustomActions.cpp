#include "kit/CustomActions.h"

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/scene/Node.h"
#include "kit/KitCreate.h"
#include "kit/SceneKit.h"

using namespace engine;

namespace {

// Set once the audio player's process-wide instance is gone at exit: a scene
// torn down after it must not reach it from an action's destructor.
bool audioTornDown = false;
struct AudioTeardownWatch {
    // Sets a plain bool, which has no destructor of its own and can still be read later during
    // exit.
    ~AudioTeardownWatch() { audioTornDown = true; }
};

}  // namespace

// --- SoundAction ---------------------------------------------------------------

SoundAction* SoundAction::create(const std::string& file, float duration, int loop) {
    return createInitialised<SoundAction>(file, duration, loop);
}

bool SoundAction::init(const std::string& file, float duration, int loopFlag) {
    // Nothing is stored when the base class refuses the duration.
    if (!initWithDuration(duration)) return false;
    fileName = file;
    loop = loopFlag;
    return true;
}

SoundAction::~SoundAction() {
    if (sounding && loop != 0 && !audioTornDown) SimpleAudioEngine::getInstance()->stopEffect(effectId);
}

void SoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    effectId = playEffect(fileName, loop != 0);
    // Constructed after the audio player's instance, so destroyed before it.
    static AudioTeardownWatch watch;
    sounding = true;
}

void SoundAction::stop() {
    ActionInterval::stop();
    // An action that has not started holds no effect of its own; its `effectId` is still 0.
    if (!sounding) return;
    sounding = false;
    SimpleAudioEngine::getInstance()->stopEffect(effectId);
}

// The copy starts with no effect ID and not sounding, so stopping one action leaves the other's
// clip alone.
SoundAction* SoundAction::clone() { return create(getFileName(), getDuration(), getIDD()); }

// The clip still plays forwards, so a reversed sequence keeps its sound.
SoundAction* SoundAction::reverse() { return create(getFileName(), getDuration(), getIDD()); }

// --- ZorderLocalAction ---------------------------------------------------------

ZorderLocalAction* ZorderLocalAction::create(const unsigned& z) {
    return createInitialised<ZorderLocalAction>(z);
}

bool ZorderLocalAction::init(const unsigned& z) {
    zOrder = z;
    return true;
}

void ZorderLocalAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The cast brings back a negative order passed as unsigned: 4294967294 becomes -2.
    if (target) target->setLocalZOrder(static_cast<int32_t>(zOrder));
}
