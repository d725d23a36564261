/*
 * Synthesises a clip as float samples and encodes it to MP3. writeSound() picks a generator by the
 * entry's style and seeds it from the clip's name, so a name keeps its sound from run to run. Most
 * generators mix notes into a silent buffer with addTone(), while rub() shapes noise directly. The
 * buffer's size fixes the clip's length, and encode() clamps the samples and turns them into one
 * MP3 stream.
 */
#include "SoundWriter.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <vector>

#include "Files.h"

namespace assetgen {

namespace {

using Samples = std::vector<float>;

// Notes of a major pentatonic scale from A3 up, so any pick sounds pleasant.
double scaleNote(unsigned index) {
    // Semitone steps within an octave. Index 5 is 440 Hz, and index 7 is one octave plus 4
    // semitones, about 554 Hz.
    static const int steps[] = {0, 2, 4, 7, 9};
    int octave = static_cast<int>(index / 5), step = steps[index % 5];
    return 220.0 * std::pow(2.0, octave + step / 12.0);
}

// Attack and release in seconds; the envelope never exceeds 1.
double envelope(double t, double length, double attack, double release) {
    // The smaller of the two ramps wins. With length 0.25 and release 0.1, time 0.2 gives 0.5. A
    // ramp of zero seconds counts as full volume, which avoids dividing by zero.
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double r = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
    return std::max(0.0, std::min(a, r));
}

// Adds to what is already in the buffer, so tones may overlap, and stops at the buffer's end if
// the tone would run past it.
void addTone(Samples& out, double start, double length, double f0, double f1, double gain,
             const std::vector<double>& harmonics) {
    size_t first = static_cast<size_t>(start * kSampleRate);
    size_t count = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // Glides by equal ratios, as pitch is heard: from 200 to 800 Hz the midpoint is 400. Both
        // frequencies must be positive.
        double f = f0 * std::pow(f1 / f0, t / length);
        // The phase is summed sample by sample because the frequency changes; computing it from t
        // and the current frequency would bend the pitch wrongly.
        phase += 2 * M_PI * f / kSampleRate;
        double v = 0;
        for (size_t h = 0; h < harmonics.size(); ++h) v += harmonics[h] * std::sin(phase * (h + 1));
        out[first + i] += static_cast<float>(gain * envelope(t, length, 0.008, length * 0.4) * v);
    }
}

Samples effect(double length, unsigned seed) {
    Samples s(static_cast<size_t>(length * kSampleRate), 0.f);
    // Starts between 440 and about 1480 Hz. An odd seed rises and an even one falls, so 440 ends
    // at 704 or 308.
    double f = scaleNote(5 + seed % 10);
    addTone(s, 0, length, f, f * (seed % 2 ? 1.6 : 0.7), 0.5, {1.0, 0.3, 0.1});
    return s;
}

// Syllables with a falling and rising pitch line, like a voice saying a sentence.
Samples voice(double length, unsigned seed) {
    Samples s(static_cast<size_t>(length * kSampleRate), 0.f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double t = 0.03;
    while (t < length - 0.08) {
        // The loop leaves more than 0.08 s, so even a shortened syllable keeps over 0.05 s and
        // ends 0.03 s before the clip does. A clip of 0.11 s or less stays silent.
        double syllable = std::min(0.12 + 0.1 * u(rng), length - 0.03 - t);
        double pitch = 180 + 90 * std::sin(t / length * M_PI) + 40 * u(rng);
        addTone(s, t, syllable, pitch, pitch * (0.9 + 0.2 * u(rng)), 0.35, {1.0, 0.6, 0.45, 0.25, 0.15});
        t += syllable + 0.02 + 0.04 * u(rng);
    }
    return s;
}

Samples tune(double length, unsigned seed, double noteLength) {
    Samples s(static_cast<size_t>(length * kSampleRate), 0.f);
    std::mt19937 rng(seed);
    unsigned note = 5 + seed % 5;
    // The tiny allowance keeps rounding in the summed times from dropping a last note that just
    // fits.
    for (double t = 0; t + noteLength <= length + 1e-9; t += noteLength) {
        // Walks at most two scale steps from the last note and stays within 2 to 14. The signed
        // casts let the step go down.
        note = std::clamp<int>(static_cast<int>(note) + static_cast<int>(rng() % 5) - 2, 2, 14);
        addTone(s, t, noteLength, scaleNote(note), scaleNote(note), 0.3, {1.0, 0.4, 0.2});
        // Adds a bass tone an octave down, four notes long but cut to what is left: at 1 s in a
        // 1.5 s clip with 0.25 s notes it lasts 0.5 s.
        if (static_cast<int>(t / noteLength) % 4 == 0)
            addTone(s, t, noteLength * 4 > length - t ? length - t : noteLength * 4, scaleNote(note % 5) / 2,
                    scaleNote(note % 5) / 2, 0.2, {1.0, 0.2});
    }
    return s;
}

// Filtered noise with a slow throb; starts and ends soft so it loops without a click.
Samples rub(double length, unsigned seed) {
    Samples s(static_cast<size_t>(length * kSampleRate), 0.f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        // A simple low-pass: each sample moves 8 percent of the way towards fresh noise, which
        // dulls the hiss. The throb below swings the volume between 0.2 and 1 six times a second.
        low += 0.08f * (u(rng) - low);
        s[i] = static_cast<float>(0.9 * low * (0.6 + 0.4 * std::sin(2 * M_PI * 6 * t)) *
                                  envelope(t, length, 0.02, 0.02));
    }
    return s;
}

std::vector<unsigned char> encode(const Samples& samples) {
    // Clamping first keeps loud mixes from overflowing a short; full scale maps to 30000, so 0.5
    // becomes 15000.
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 30000));
    // The encoder's shared tables are set up on first use; one encoder at a time keeps that safe.
    static std::mutex encoderLock;
    std::lock_guard<std::mutex> lock(encoderLock);
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("the MP3 encoder cannot start");
    lame_set_in_samplerate(gf, kSampleRate);
    lame_set_out_samplerate(gf, kSampleRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    // Variable bit rate: the encoder then leads the stream with its Xing tag, which gives decoders
    // the frame count and the encoder delay, so the clip decodes to its exact length.
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("the MP3 encoder rejects its settings");
    }
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes; the rest leaves
    // room for the flush.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 + 8192);
    int n = lame_encode_buffer(gf, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                               static_cast<int>(mp3.size()));
    int m = n >= 0 ? lame_encode_flush(gf, mp3.data() + n, static_cast<int>(mp3.size()) - n) : -1;
    if (n < 0 || m < 0) {
        lame_close(gf);
        throw std::runtime_error("MP3 encoding failed");
    }
    mp3.resize(static_cast<size_t>(n + m));
    // The finished tag is known only after the flush and must be fetched before lame_close(). It
    // overwrites the placeholder frame at the start of the stream.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= mp3.size()) std::copy(tag, tag + tagSize, mp3.begin());
    lame_close(gf);
    return mp3;
}

}  // namespace

void writeSound(const json& entry, const std::string& outDir) {
    const std::string name = entry.at("name"), style = entry.at("style");
    const double length = entry.at("length").get<double>();
    // The generators divide by the length, so zero has to be refused before they run.
    if (length <= 0) throw std::runtime_error("length must be positive");
    unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(name));
    Samples s;
    if (style == "effect")
        s = effect(length, seed);
    else if (style == "voice")
        s = voice(length, seed);
    else if (style == "music")
        s = tune(length, seed, 0.25);
    else if (style == "jingle")
        s = tune(length, seed, 0.15);
    else if (style == "loop")
        s = rub(length, seed);
    else
        throw std::runtime_error("unknown sound style \"" + style + "\"");
    auto mp3 = encode(s);
    writeFile(outDir + "/" + name, std::string_view(reinterpret_cast<const char*>(mp3.data()), mp3.size()));
}

}  // namespace assetgen
