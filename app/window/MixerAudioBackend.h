#pragma once

#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

// Sound through SDL2_mixer (which decodes MP3). Where no audio device can be
// opened it says so once in the log and plays nothing.
class MixerAudioBackend final : public engine::AudioBackend {
public:
    MixerAudioBackend();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    bool isOpen() const { return open_; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool musicEnded() const override;
    void setMusicVolume(float volume) override;

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void playEffect(const engine::EffectRequest& request) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    Mix_Chunk* chunk(const std::string& path);
    // The channel playing effect `id`, or -1.
    int channelOf(unsigned id) const;

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    bool musicLoops_ = false;
    bool musicStopped_ = true;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    struct Channel {
        unsigned id = 0;  // the effect last started on it
        float gain = 1.f;
    };
    std::vector<Channel> channels_;
};
