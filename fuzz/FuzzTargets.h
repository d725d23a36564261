#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each loader of the game behind one entry point that takes any bytes: the
// libFuzzer programs in fuzz/ call them, and the normal test build replays
// the inputs kept in fuzz/regressions/<name>/ through them.
namespace fuzzing {

struct Target {
    const char* name;
    void (*run)(const uint8_t* data, size_t size);
};

const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

// Sets up the engine once for the process: an empty asset folder and a
// writable folder in a fresh temporary folder, the engine's log kept quiet.
// `assetDir`, when not empty, is where the pack is (the skeleton and atlas
// targets read a page picture and an atlas from it).
void setUp(const std::string& assetDir);

}  // namespace fuzzing
