#pragma once

// Ways to make a file that cannot be read, for tests that run as root, whom
// permission bits do not stop.

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// While it lives, every open of the process fails with "Too many open files":
// its descriptor limit is lowered below the descriptors already open.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const rlimit none{0, saved_.rlim_max};
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

private:
    rlimit saved_{};
};

// A link at `path` that points at itself: looking it up fails with "Too many
// levels of symbolic links".
inline void loopingLink(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::create_symlink(std::filesystem::path(path).filename(), path);
}

// What can stand under a file's name instead of a file that reads, and the
// words a loader's line says of it.
struct NotAReadableFile {
    const char* what;
    void (*make)(const std::string& path);
    const char* said;
};

inline std::vector<NotAReadableFile> notReadableFiles() {
    return {
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path); },
         "is not a regular file (a folder)"},
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); },
         "is not a regular file (a FIFO)"},
        {"a link to itself", loopingLink, "cannot be read (Too many levels of symbolic links)"},
    };
}

// Makes each of them in `folder`, named "<what><extension>"; their names, each
// with what a loader says of it.
inline std::vector<std::pair<std::string, std::string>> makeNotReadableFiles(const std::string& folder,
                                                                             const std::string& extension) {
    std::vector<std::pair<std::string, std::string>> made;
    for (const auto& instead : notReadableFiles()) {
        made.emplace_back(instead.what + extension, instead.said);
        instead.make(folder + made.back().first);
    }
    return made;
}

}  // namespace testsupport
