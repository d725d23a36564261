// monkey EVENTS SEED: writes a monkey replay script (random player actions,
// the same for the same seed) to standard output, for icetruck --replay.
#include <cstdio>
#include <string>

#include "engine/testing/Replay.h"
#include "engine/testing/ReplayMonkey.h"

int main(int argc, char** argv) {
    unsigned long long events = 0, seed = 0;
    if (argc != 3 || !engine::testing::parseSeed(argv[1], events) || events < 1 || events > 10000000 ||
        !engine::testing::parseSeed(argv[2], seed)) {
        std::fprintf(stderr, "usage: monkey EVENTS SEED  (EVENTS from 1 to 10000000, SEED a whole number)\n");
        return 2;
    }
    const std::string script = engine::testing::monkeyReplay(static_cast<int>(events), seed);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}
