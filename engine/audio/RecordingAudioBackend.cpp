/*
 * Appends each call to calls_ through record, and the play methods then fill in the extra fields
 * of the entry just added.
 */
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

void RecordingAudioBackend::record(const char* op, const std::string& path, unsigned id, float value) {
    Call c;
    c.op = op;
    c.path = path;
    c.id = id;
    c.value = value;
    calls_.push_back(std::move(c));
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    // A new track clears the ended flag that finishMusic set; stopMusic leaves it alone.
    musicEnded_ = false;
    record("playMusic", path);
    calls_.back().loop = loop;
}

void RecordingAudioBackend::playEffect(const EffectRequest& request) {
    record("playEffect", request.path, request.id, request.volume);
    calls_.back().loop = request.loop;
    calls_.back().effect = request;
}

}  // namespace engine
