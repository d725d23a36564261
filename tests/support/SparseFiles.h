#pragma once

// Huge files for the loaders' size bounds, and a way to see that a refused one
// was never read.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

constexpr uintmax_t kGiB = uintmax_t{1} << 30;

// A file of `size` bytes that takes no disk space (a hole, read as zeros).
inline std::string sparseFile(const std::string& path, uintmax_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, size);
    return path;
}

// Bytes of resident memory the process gains at its peak while `run` runs:
// the kernel's high-water mark is reset first, so what ran before does not
// count.
inline long peakMemoryGrowth(const std::function<void()>& run) {
    auto kib = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1L;
    };
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = kib();
    run();
    return (kib() - before) * 1024;
}

}  // namespace testsupport
