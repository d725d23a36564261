/*
 * Drives the audio engine against a recording backend, so no sound has to play. Each test makes
 * requests through the engine singleton, then compares up to three records of them: the calls that
 * reached the backend, the traced events and the log lines. The three differ on purpose, since a
 * request for a missing file is traced and logged but never played. The fixture builds a sandbox
 * with two sound files and a new recorder for each test, and ends the engine afterwards so that
 * volumes and music state don't leak into the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

using namespace engine;
using testsupport::EventCapture;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.asset("Other button.mp3", "mp3");
        box.asset("Main Music.mp3", "mp3");
        auto backend = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, which leaves `backend` empty.
        recorder = backend.get();
        audio().setBackend(std::move(backend));
        // Drops whatever installing the backend recorded, so that ops() and the call indexes start
        // from the test's own first request.
        recorder->clearCalls();
    }
    // A test may already have called end() itself; audio() then made a new engine, and this ends
    // that one.
    void TearDown() override { SimpleAudioEngine::end(); }
    // Looks the instance up on each call, because a reference kept across end() would point to a
    // destroyed engine.
    static SimpleAudioEngine& audio() { return *SimpleAudioEngine::getInstance(); }
    // Reads through `recorder`, so it can be used only while the engine that took the backend is
    // alive.
    std::vector<std::string> ops() const {
        std::vector<std::string> out;
        for (const auto& c : recorder->calls()) out.push_back(c.op);
        return out;
    }

    FileSandbox box;
    // Not owned: the engine got the backend in SetUp, and this pointer is good only until end().
    RecordingAudioBackend* recorder = nullptr;
};
}  // namespace

// Ids have to stay unique beyond the life of one engine. The set should hold 23 of them: the first
// effect, the missing one, one after end() and 20 from the loop. A repeated id would make it
// smaller.
TEST_F(AudioTest, EffectIdsAreNonzeroAndNeverReusedEvenForMissingFiles) {
    EventCapture events;
    LogCapture logs;
    std::set<unsigned> ids;
    unsigned first = audio().playEffect("Other button.mp3");
    ids.insert(first);
    unsigned missing = audio().playEffect("no such voice.mp3", true);
    ids.insert(missing);
    // Only the file that exists reached the output, by its full path.
    ASSERT_EQ(ops(), std::vector<std::string>{"playEffect"});
    EXPECT_EQ(recorder->calls()[0].path, box.assetsPath() + "Other button.mp3");
    EXPECT_EQ(recorder->calls()[0].id, first);
    SimpleAudioEngine::end();
    // The new engine was never given a recorder, so from here on the test looks at ids, events and
    // logs only.
    recorder = nullptr;  // a fresh player in the same process
    ids.insert(audio().playEffect("Other button.mp3"));
    for (int i = 0; i < 20; ++i) ids.insert(audio().playEffect("Other button.mp3"));
    EXPECT_EQ(ids.size(), 23u);
    EXPECT_EQ(ids.count(0u), 0u);
    EXPECT_EQ(logs.count({"no such voice.mp3"}), 1);

    // The trace has every effect as the game asked for it, found or not.
    auto effects = events.of("effect");
    // Asserted before indexing. Entry 1 is the missing file, as it was the second effect asked
    // for.
    ASSERT_EQ(effects.size(), 23u);
    EXPECT_EQ(effects[1].get("file").asString(), "no such voice.mp3");
    EXPECT_TRUE(effects[1].get("loop").asBool());
    EXPECT_EQ(effects[1].get("id").asInt(), static_cast<int>(missing));

    // Stopping an id that played nothing is harmless and still traced.
    audio().stopEffect(missing);
    ASSERT_EQ(events.of("effect_stop").size(), 1u);
    EXPECT_EQ(events.of("effect_stop")[0].get("id").asInt(), static_cast<int>(missing));
}

// What stands under a sound's name is said as it is: a folder or FIFO is not
// "not found", and a file that cannot be opened is not handed to the player.
TEST_F(AudioTest, ASoundThatCannotBePlayedIsNamedForWhatWasFound) {
    LogCapture logs;
    audio().playEffect("none.mp3");
    EXPECT_EQ(logs.count({"effect \"none.mp3\" not found, nothing plays"}), 1);
    // Each pair holds a file name and the reason the log should give for it.
    for (const auto& [name, said] : testsupport::makeNotReadableFiles(box.assetsPath(), ".mp3")) {
        SCOPED_TRACE(name);
        audio().playEffect(name);
        EXPECT_EQ(logs.count({"cannot load effect \"" + name + "\": " + said + "; nothing plays"}), 1)
            << ::testing::PrintToString(logs.lines());
    }
    {
        // Descriptors run out only inside this block, so the checks after it run normally. The
        // music file does exist, which means that only opening it can fail.
        testsupport::NoFreeDescriptors noneLeft;
        audio().playBackgroundMusic("Main Music.mp3");
    }
    EXPECT_EQ(logs.count({"cannot load music \"Main Music.mp3\": cannot be read (Too many open files)"}), 1)
        << ::testing::PrintToString(logs.lines());
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // The failed music request still sends stopMusic, while none of the failed effects leaves a
    // call at all.
    EXPECT_EQ(ops(), std::vector<std::string>{"stopMusic"}) << "nothing reached the player";
    EXPECT_EQ(logs.count({"not found"}), 1) << "only the missing one";
}

// A clip is opened once, to tell that it can be read; played again it is
// only looked up, as the player keeps what it loaded: a process out of
// descriptors still plays it, and a clip gone since is not found.
TEST_F(AudioTest, AClipPlayedAgainIsLookedUpButNotOpenedAgain) {
    LogCapture logs;
    // This first play has to come before the shortage below, as it is the one that opens the file.
    audio().playEffect("Other button.mp3");
    {
        testsupport::NoFreeDescriptors noneLeft;
        audio().playEffect("Other button.mp3");
    }
    EXPECT_EQ(ops(), (std::vector<std::string>{"playEffect", "playEffect"}));
    EXPECT_TRUE(logs.lines().empty()) << ::testing::PrintToString(logs.lines());
    std::filesystem::remove(box.assetsPath() + "Other button.mp3");
    audio().playEffect("Other button.mp3");
    EXPECT_EQ(logs.count({"effect \"Other button.mp3\" not found, nothing plays"}), 1)
        << ::testing::PrintToString(logs.lines());
    // Still two calls: having been loaded earlier doesn't let a deleted clip through.
    EXPECT_EQ(ops().size(), 2u);
}

TEST_F(AudioTest, VolumesStartFullAreClampedTracedAndApplyToNewEffects) {
    EXPECT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio().getEffectsVolume(), 1.0f);
    EventCapture events;
    // Going to the background and back, as the app does.
    audio().pauseAllEffects();
    audio().setEffectsVolume(0.0f);
    audio().setBackgroundMusicVolume(0.0f);
    // The last argument, 0.5, is the effect's own gain, which is separate from the channel volume
    // of 0 set above.
    unsigned id = audio().playEffect("Other button.mp3", false, 1.0f, 0.0f, 0.5f);
    audio().resumeAllEffects();
    audio().setBackgroundMusicVolume(1.0f);
    // Above the range: 3.0 is clamped to 1.0 before it is traced, so the last volume event below
    // says 1.
    audio().setEffectsVolume(3.0f);

    std::vector<std::pair<std::string, float>> volumes;
    for (const auto& e : events.of("volume"))
        volumes.emplace_back(e.get("channel").asString(), e.get("value").asFloat());
    // Both channels share one event list, in call order. Comparing floats exactly works here
    // because 0 and 1 have exact representations.
    EXPECT_EQ(volumes, (std::vector<std::pair<std::string, float>>{
                           {"effects", 0.f}, {"music", 0.f}, {"music", 1.f}, {"effects", 1.f}}));
    EXPECT_EQ(audio().getEffectsVolume(), 1.0f);
    EXPECT_EQ(events.of("effects_pause_all").size(), 1u);
    EXPECT_EQ(events.of("effects_resume_all").size(), 1u);

    EXPECT_EQ(ops(),
              (std::vector<std::string>{"pauseAllEffects", "setEffectsVolume", "setMusicVolume", "playEffect",
                                        "resumeAllEffects", "setMusicVolume", "setEffectsVolume"}));
    // Index 3 is playEffect, after pauseAllEffects and the two volume calls.
    const auto& effect = recorder->calls()[3].effect;
    EXPECT_EQ(effect.id, id);
    // Gain and volume arrive as two values. Had they been multiplied beforehand, 0.5 times 0 would
    // have lost the gain.
    EXPECT_EQ(effect.gain, 0.5f);
    EXPECT_EQ(effect.volume, 0.0f);  // started while the app was in the background
}

TEST_F(AudioTest, BackgroundMusicStates) {
    EventCapture events;
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("Main Music.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // This resume is traced but not passed on, which is why the lists below have two music_resume
    // events but one resumeMusic call.
    audio().resumeBackgroundMusic();  // nothing was paused
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    audio().playBackgroundMusic("Main Music.mp3");
    // Plays the part of the output reporting the end of the track. The engine must notice without
    // a stop request, and no event is traced for it.
    recorder->finishMusic();  // a track without loop plays out
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    LogCapture logs;
    audio().playBackgroundMusic("missing track.mp3", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(logs.count({"missing track.mp3"}), 1);

    std::vector<std::string> kinds;
    for (const auto& e : events.events()) kinds.push_back(e.ev);
    // The last "music" is the missing track: the trace keeps what was asked for, not what played.
    EXPECT_EQ(kinds, (std::vector<std::string>{"music", "music_pause", "music_resume", "music_stop",
                                               "music_resume", "music", "music"}));
    auto music = events.of("music");
    EXPECT_EQ(music[0].get("file").asString(), "Main Music.mp3");
    EXPECT_TRUE(music[0].get("loop").asBool());
    EXPECT_FALSE(music[1].get("loop").asBool());
    // A track that starts sends playMusic alone, and one that can't be found sends stopMusic
    // alone, hence the final entry.
    EXPECT_EQ(ops(), (std::vector<std::string>{"playMusic", "pauseMusic", "resumeMusic", "stopMusic",
                                               "playMusic", "stopMusic"}));
}

TEST_F(AudioTest, EffectControlsReachTheBackendAndTheTrace) {
    unsigned id = audio().playEffect("Other button.mp3", true);
    // Clears the playEffect call, so that indexes 0 to 2 below are the three calls about this id.
    // The event capture starts after the play for the same reason.
    recorder->clearCalls();
    EventCapture events;
    audio().pauseEffect(id);
    audio().resumeEffect(id);
    audio().stopEffect(id);
    audio().stopAllEffects();
    std::vector<std::string> kinds;
    for (const auto& e : events.events()) kinds.push_back(e.ev);
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"effect_pause", "effect_resume", "effect_stop", "effects_stop_all"}));
    EXPECT_EQ(ops(),
              (std::vector<std::string>{"pauseEffect", "resumeEffect", "stopEffect", "stopAllEffects"}));
    // Stops before index 3, stopAllEffects, which concerns no single id.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(recorder->calls()[i].id, id);
}
