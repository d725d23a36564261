#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The audio player the game calls: one background track and any number of
// sound effects, each with its own id. Every call is traced on the event bus
// ("music", "effect", "volume", ...) whatever the backend does with it. File
// names are looked up in the asset folders; a missing file is logged and plays
// nothing, but an effect still gets its id so that the caller can stop it.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Stops everything and drops the instance; the next getInstance starts
    // with the silent backend and both volumes at 1.0. Effect ids stay unique
    // for the whole process.
    static void end();

    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& getBackend() { return *backend_; }

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Playing from a play call until it is stopped, paused, or (not looping)
    // played to its end.
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicVolume() const { return musicVolume_; }
    // Clamped to 0..1.
    void setBackgroundMusicVolume(float volume);

    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // Returns an id that is never 0 and never handed out twice in a process.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    float getEffectsVolume() const { return effectsVolume_; }
    // Clamped to 0..1; applies to the effects playing now and to new ones.
    void setEffectsVolume(float volume);

private:
    SimpleAudioEngine();
    // The full path of the sound `file`, or "" with a log line saying why
    // nothing plays.
    std::string findSound(const std::string& file, const char* what) const;

    enum class Music { Stopped, Playing, Paused };

    std::unique_ptr<AudioBackend> backend_;
    Music music_ = Music::Stopped;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    // Sounds found and opened once, by name: played again, a clip's file is
    // looked at, not opened (the player keeps what it loaded). Forgotten
    // when the asset folders change (FileUtils::lookupGeneration).
    mutable std::unordered_map<std::string, std::string> found_;
    mutable uint64_t foundGeneration_ = 0;
};

}  // namespace engine
