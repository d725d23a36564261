/*
 * Serves arc4random from one shared state in one of three modes: kernel randomness, a repeating
 * list or a seeded generator. The setters switch the mode, and the next draw follows it.
 */
#include "engine/platform/Random.h"

#include <sys/random.h>

#include <array>
#include <random>

namespace {

enum class Mode { System, Sequence, Seeded };

struct RandomState {
    Mode mode = Mode::System;
    std::vector<uint32_t> sequence;
    size_t next = 0;
    std::mt19937_64 generator;  // fully specified by the standard: same draws everywhere
    // System draws are fetched from the kernel in batches.
    std::array<uint32_t, 64> batch{};
    size_t batchLeft = 0;
};

RandomState& state() {
    static RandomState s;
    return s;
}

uint32_t systemDraw(RandomState& s) {
    if (s.batchLeft == 0) {
        auto* p = reinterpret_cast<char*>(s.batch.data());
        size_t want = sizeof s.batch, got = 0;
        // getrandom may deliver fewer bytes than asked, so it is called until the 256 bytes are
        // full or it fails.
        while (got < want) {
            ssize_t n = ::getrandom(p + got, want - got, 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < want) {
            static std::random_device device;
            // Overwrites the whole batch, including any part the kernel had filled.
            for (auto& v : s.batch) v = device();
        }
        s.batchLeft = s.batch.size();
    }
    // Values are taken from the end: index 63 first, 0 last.
    return s.batch[--s.batchLeft];
}

}  // namespace

extern "C" uint32_t arc4random(void) noexcept {
    auto& s = state();
    switch (s.mode) {
        case Mode::Sequence:
            if (s.sequence.empty()) return 0;
            // Wraps around: the list {5, 9} gives 5, 9, 5.
            if (s.next >= s.sequence.size()) s.next = 0;
            return s.sequence[s.next++];
        case Mode::Seeded:
            // Each draw uses up one 64-bit output and keeps its upper half.
            return static_cast<uint32_t>(s.generator() >> 32);
        case Mode::System:
            break;
    }
    return systemDraw(s);
}

namespace engine {

void setRandomSequence(std::vector<uint32_t> values) {
    auto& s = state();
    s.mode = Mode::Sequence;
    s.sequence = std::move(values);
    s.next = 0;
}

void setRandomSeed(uint64_t seed) {
    auto& s = state();
    s.mode = Mode::Seeded;
    s.generator.seed(seed);
}

void useSystemRandom() { state().mode = Mode::System; }

}  // namespace engine
