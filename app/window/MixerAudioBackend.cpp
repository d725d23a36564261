/*
 * Plays one piece of music and many overlapping effects through SDL_mixer. Loaded effects stay
 * cached by path until unloaded or the backend is destroyed. Each mixer channel has a record of
 * the id and gain last started on it, which later calls by id or volume changes look up. When the
 * device did not open, calls do nothing.
 */
#include "window/MixerAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

using engine::logError;
using engine::logWarning;

namespace {
constexpr int kChannels = 32;

// Clamps first, so 0.5 gives 64 and 1.5 gives 128; a negative value becomes 0 because SDL_mixer
// takes a negative volume as a query.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }
}  // namespace

MixerAudioBackend::MixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("audio: no sound system (%s); playing silently", SDL_GetError());
        return;
    }
    // Asking for no device at all keeps the sound libraries from printing
    // their own complaints; -1 (cannot tell) still tries.
    if (SDL_GetNumAudioDevices(0) == 0) {
        logWarning("audio: no audio device; playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logWarning("audio: no audio device (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    // Sized by the count the mixer really allocated, so channel numbers index this vector
    // directly.
    channels_.resize(static_cast<size_t>(Mix_AllocateChannels(kChannels)));
}

MixerAudioBackend::~MixerAudioBackend() {
    // A failed constructor has already shut down what it started.
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Music and chunks are freed while the mixer is still open, then the libraries close in
    // reverse order of opening.
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    stopMusic();
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        logError("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        return;
    }
    musicLoops_ = loop;
    // A failed start counts as stopped, so musicEnded() does not report it as a finished piece.
    musicStopped_ = Mix_PlayMusic(music_, loop ? -1 : 1) != 0;
}

void MixerAudioBackend::stopMusic() {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicStopped_ = true;
}

void MixerAudioBackend::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void MixerAudioBackend::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

bool MixerAudioBackend::musicEnded() const {
    // True only for a non-looping piece that ran out by itself. Paused music still counts as
    // playing to SDL_mixer, so a pause is not an end.
    return open_ && music_ && !musicLoops_ && !musicStopped_ && !Mix_PlayingMusic();
}

void MixerAudioBackend::setMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(mixVolume(volume));
}

// Loads on first use and returns the cached chunk afterwards. A failed load is not cached, so the
// next request tries the file again. The map keeps ownership.
Mix_Chunk* MixerAudioBackend::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        logError("audio: cannot play \"%s\": %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

void MixerAudioBackend::preloadEffect(const std::string& path) {
    if (open_) chunk(path);
}

void MixerAudioBackend::unloadEffect(const std::string& path) {
    // Needs no open check, since the map stays empty without a device.
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    for (int ch = 0; ch < static_cast<int>(channels_.size()); ++ch)
        if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

void MixerAudioBackend::playEffect(const engine::EffectRequest& r) {
    if (!open_) return;
    Mix_Chunk* c = chunk(r.path);
    if (!c) return;
    // SDL_mixer cannot change pitch; the effect plays at its own.
    const int ch = Mix_PlayChannel(-1, c, r.loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(channels_.size())) return;  // every channel busy
    channels_[static_cast<size_t>(ch)] = {r.id, r.gain};
    // Gain and volume are multiplied before clamping: gain 2 at volume 0.25 gives 64.
    Mix_Volume(ch, mixVolume(r.gain * r.volume));
    const float pan = std::clamp(r.pan, -1.f, 1.f);
    // Left and right levels out of 255: pan -1 gives 255 and 0, pan 0 gives 128 each, pan 0.5
    // gives 64 and 191.
    Mix_SetPanning(ch, static_cast<Uint8>(std::lround(127.5f * (1.f - pan))),
                   static_cast<Uint8>(std::lround(127.5f * (1.f + pan))));
}

int MixerAudioBackend::channelOf(unsigned id) const {
    // Ids stay in the records after an effect ends, hence the Mix_Playing test. It also holds for
    // paused channels, so resumeEffect() can find them.
    for (int ch = 0; ch < static_cast<int>(channels_.size()); ++ch)
        if (channels_[static_cast<size_t>(ch)].id == id && Mix_Playing(ch)) return ch;
    return -1;
}

void MixerAudioBackend::stopEffect(unsigned id) {
    if (int ch = open_ ? channelOf(id) : -1; ch >= 0) Mix_HaltChannel(ch);
}

void MixerAudioBackend::pauseEffect(unsigned id) {
    if (int ch = open_ ? channelOf(id) : -1; ch >= 0) Mix_Pause(ch);
}

void MixerAudioBackend::resumeEffect(unsigned id) {
    if (int ch = open_ ? channelOf(id) : -1; ch >= 0) Mix_Resume(ch);
}

void MixerAudioBackend::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void MixerAudioBackend::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void MixerAudioBackend::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    if (!open_) return;
    // Starts from each stored gain, not the current level, so repeated changes do not compound.
    for (int ch = 0; ch < static_cast<int>(channels_.size()); ++ch)
        Mix_Volume(ch, mixVolume(channels_[static_cast<size_t>(ch)].gain * volume));
}
