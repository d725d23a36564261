#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

// The one random source of the game and the engine. The game calls it as the
// free function it knows from the system; this definition replaces the C
// library's at link time, so that tests and replays can make every draw
// reproducible. It defaults to the system's randomness.
extern "C" uint32_t arc4random(void) noexcept;

namespace engine {

using ::arc4random;

// Every draw from now on cycles through `values`; an empty list draws 0.
void setRandomSequence(std::vector<uint32_t> values);
// A deterministic generator: the same seed gives the same draws on every
// machine.
void setRandomSeed(uint64_t seed);
// Back to the system's randomness.
void useSystemRandom();

}  // namespace engine
