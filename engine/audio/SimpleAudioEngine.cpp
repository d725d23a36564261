/*
 * Turns the game's sound calls into trace events and backend calls. A play request is traced
 * first, then findSound resolves its name, and only a found file reaches the backend, as a full
 * path. The background track's state is kept here and decides whether a pause or resume is passed
 * on; effects are numbered but not tracked. Both volumes are kept here too, so that a newly
 * installed backend can be given them.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/assets/FileUtils.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
std::unique_ptr<SimpleAudioEngine>& slot() {
    static std::unique_ptr<SimpleAudioEngine> instance;
    return instance;
}

// Process-wide, so that ids stay unique across `end()`.
unsigned nextEffectId() {
    static unsigned last = 0;
    // The first id is 1; when the counter wraps to 0 at the top of its range, the second increment
    // moves it on to 1.
    if (++last == 0) ++last;  // 0 means "no effect" to callers
    return last;
}

float clampVolume(float v) { return std::clamp(v, 0.f, 1.f); }
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    auto& instance = slot();
    // The constructor is private, so std::make_unique could not call it.
    if (!instance) instance.reset(new SimpleAudioEngine);
    return instance.get();
}

// Does nothing when there is no instance, rather than creating one to stop it. The stops go
// straight to the backend and leave no trace events.
void SimpleAudioEngine::end() {
    auto& instance = slot();
    if (!instance) return;
    instance->backend_->stopAllEffects();
    instance->backend_->stopMusic();
    instance.reset();
}

SimpleAudioEngine::SimpleAudioEngine() : backend_(std::make_unique<SilentAudioBackend>()) {}

void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // A null argument selects the silent backend, so backend_ is never null and the other methods
    // can call it unchecked.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
    // A track on the former backend is not carried over: until the next play call, pause and
    // resume are traced but go no further.
    music_ = Music::Stopped;
}

std::string SimpleAudioEngine::findSound(const std::string& file, const char* what) const {
    const FileUtils& files = FileUtils::getInstance();
    if (files.lookupGeneration() != foundGeneration_) {
        found_.clear();
        foundGeneration_ = files.lookupGeneration();
    }
    if (auto hit = found_.find(file); hit != found_.end()) {
        // The error_code overload reports failure as false instead of throwing; a clip that has
        // vanished is dropped from the cache and looked up afresh below.
        std::error_code ec;
        if (std::filesystem::is_regular_file(hit->second, ec)) return hit->second;
        found_.erase(hit);
    }
    std::string problem;
    std::string path = files.locate(file, problem);
    // Only successes are cached, so a missing file is searched for again and logged at each call.
    if (problem.empty())
        found_.emplace(file, path);
    else if (problem == FileUtils::kNotFound)
        logWarning("SimpleAudioEngine: %s \"%s\" not found, nothing plays", what, file.c_str());
    else
        logError("SimpleAudioEngine: cannot load %s \"%s\": %s; nothing plays", what, file.c_str(),
                 problem.c_str());
    return path;
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    // The backend streams music from the file when it plays; nothing to load.
    findSound(file, "music");
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    emitEvent("music", {{"file", Value(file)}, {"loop", Value(loop)}});
    std::string path = findSound(file, "music");
    if (path.empty()) {
        // A failed request also ends the track that was playing, so that music_ and the backend
        // agree that nothing plays.
        backend_->stopMusic();
        music_ = Music::Stopped;
        return;
    }
    backend_->playMusic(path, loop);
    music_ = Music::Playing;
}

void SimpleAudioEngine::stopBackgroundMusic(bool) {
    emitEvent("music_stop");
    backend_->stopMusic();
    music_ = Music::Stopped;
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    emitEvent("music_pause");
    if (music_ != Music::Playing) return;
    backend_->pauseMusic();
    music_ = Music::Paused;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    emitEvent("music_resume");
    if (music_ != Music::Paused) return;
    backend_->resumeMusic();
    music_ = Music::Playing;
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    // music_ stays Playing when a track runs out by itself, so the backend has to be asked too.
    return music_ == Music::Playing && !backend_->musicEnded();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped first, so that the stored value, the event and the backend agree: 1.5 becomes 1.0 in
    // all three.
    musicVolume_ = clampVolume(volume);
    emitEvent("volume", {{"channel", Value("music")}, {"value", Value(musicVolume_)}});
    backend_->setMusicVolume(musicVolume_);
}

void SimpleAudioEngine::preloadEffect(const std::string& file) {
    std::string path = findSound(file, "effect");
    if (!path.empty()) backend_->preloadEffect(path);
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (!path.empty()) backend_->unloadEffect(path);
}

unsigned SimpleAudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                       float gain) {
    unsigned id = nextEffectId();
    emitEvent("effect", {{"file", Value(file)}, {"loop", Value(loop)}, {"id", Value(static_cast<int>(id))}});
    std::string path = findSound(file, "effect");
    // The values fill EffectRequest by position and must follow the order of its fields.
    if (!path.empty()) backend_->playEffect({id, path, loop, pitch, pan, gain, effectsVolume_});
    return id;
}

void SimpleAudioEngine::stopEffect(unsigned id) {
    emitEvent("effect_stop", {{"id", Value(static_cast<int>(id))}});
    backend_->stopEffect(id);
}

void SimpleAudioEngine::pauseEffect(unsigned id) {
    emitEvent("effect_pause", {{"id", Value(static_cast<int>(id))}});
    backend_->pauseEffect(id);
}

void SimpleAudioEngine::resumeEffect(unsigned id) {
    emitEvent("effect_resume", {{"id", Value(static_cast<int>(id))}});
    backend_->resumeEffect(id);
}

void SimpleAudioEngine::stopAllEffects() {
    emitEvent("effects_stop_all");
    backend_->stopAllEffects();
}

void SimpleAudioEngine::pauseAllEffects() {
    emitEvent("effects_pause_all");
    backend_->pauseAllEffects();
}

void SimpleAudioEngine::resumeAllEffects() {
    emitEvent("effects_resume_all");
    backend_->resumeAllEffects();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    emitEvent("volume", {{"channel", Value("effects")}, {"value", Value(effectsVolume_)}});
    backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine
