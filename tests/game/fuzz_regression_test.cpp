// Inputs that once stopped a loader, replayed through every fuzz target in the
// normal and the sanitizer builds: the damaged files of tests/data/damaged/,
// and what the fuzzers found since, in fuzz/regressions/<target>/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FuzzRegressions, EveryKeptInputRunsThroughEveryTarget) {
    fuzzing::setUp(ICETRUCK_ASSET_DIR);
    const fs::path source(ICETRUCK_SOURCE_DIR);
    const std::vector<fs::path> damaged = filesIn(source / "tests/data/damaged");
    ASSERT_GE(damaged.size(), 14u) << "the damaged files are missing";
    for (const auto& target : fuzzing::targets()) {
        std::vector<fs::path> inputs = damaged;
        for (const auto& found : filesIn(source / "fuzz/regressions" / target.name)) inputs.push_back(found);
        for (const auto& input : inputs) {
            SCOPED_TRACE(std::string(target.name) + " " + input.filename().string());
            const std::string bytes = bytesOf(input);
            target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
    }
    engine::setLogToStderr(true);
}
