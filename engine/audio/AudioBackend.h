#pragma once

#include <string>

namespace engine {

// One effect to start. `volume` is the effects volume at the time of the
// call; the backend plays at gain x volume and applies later changes of the
// effects volume to it while it plays.
struct EffectRequest {
    unsigned id = 0;
    std::string path;  // absolute path of the sound file
    bool loop = false;
    float pitch = 1.f;
    float pan = 0.f;
    float gain = 1.f;
    float volume = 1.f;
};

// What actually makes sound. The audio player facade validates and traces
// every call; a backend only plays. Volumes are 0..1. Ids the backend does not
// know (an effect that already ended, or whose file was missing) are ignored.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // True once a track that does not loop has played to its end.
    virtual bool musicEnded() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void playEffect(const EffectRequest& request) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

// The headless default: plays nothing. What the game asked for is still seen
// in the facade's trace events.
class SilentAudioBackend final : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool musicEnded() const override { return false; }
    void setMusicVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}
    void playEffect(const EffectRequest&) override {}
    void stopEffect(unsigned) override {}
    void pauseEffect(unsigned) override {}
    void resumeEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
};

}  // namespace engine
