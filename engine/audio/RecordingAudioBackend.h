#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// A backend that plays nothing and remembers every call it received, in
// order, for tests that check what reaches the sound output.
class RecordingAudioBackend final : public AudioBackend {
public:
    struct Call {
        std::string op;    // the backend method's name, e.g. "playEffect"
        std::string path;  // sound file, where the call has one
        unsigned id = 0;   // effect id, where the call has one
        bool loop = false;
        float value = 0.f;     // the volume: set for the volume calls and playEffect
        EffectRequest effect;  // the whole request for "playEffect"
    };

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Makes the current track count as played to its end.
    void finishMusic() { musicEnded_ = true; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override { record("stopMusic"); }
    void pauseMusic() override { record("pauseMusic"); }
    void resumeMusic() override { record("resumeMusic"); }
    bool musicEnded() const override { return musicEnded_; }
    void setMusicVolume(float volume) override { record("setMusicVolume", "", 0, volume); }

    void preloadEffect(const std::string& path) override { record("preloadEffect", path); }
    void unloadEffect(const std::string& path) override { record("unloadEffect", path); }
    void playEffect(const EffectRequest& request) override;
    void stopEffect(unsigned id) override { record("stopEffect", "", id); }
    void pauseEffect(unsigned id) override { record("pauseEffect", "", id); }
    void resumeEffect(unsigned id) override { record("resumeEffect", "", id); }
    void stopAllEffects() override { record("stopAllEffects"); }
    void pauseAllEffects() override { record("pauseAllEffects"); }
    void resumeAllEffects() override { record("resumeAllEffects"); }
    void setEffectsVolume(float volume) override { record("setEffectsVolume", "", 0, volume); }

private:
    void record(const char* op, const std::string& path = "", unsigned id = 0, float value = 0.f);

    std::vector<Call> calls_;
    bool musicEnded_ = false;
};

}  // namespace engine
