#pragma once

#include <cstdint>
#include <string>

namespace engine::testing {

// A monkey: a replay script of `events` random player actions, the same for
// the same seed. Taps, drags and stray moves (a move with no finger down) land
// anywhere on the design area and a little beyond it, now and then with a
// second finger; the back key, going to the background and coming back are
// mixed in, and every few hundred events a shot ("monkey_N") is taken. The
// script starts with a seed line (the game's random source follows the
// monkey's seed) and ends with an end line; times advance by 0.02 to 1.5 s.
std::string monkeyReplay(int events, uint64_t seed);

}  // namespace engine::testing
