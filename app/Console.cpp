/*
 * Filters log lines by level first, then by prefix.
 */
#include "Console.h"

bool consoleShows(const std::string& line, engine::LogLevel level, bool verbose) {
    if (verbose || level != engine::LogLevel::Commentary) return true;
    static constexpr const char* kOwnPrefixes[] = {"icetruck: ", "window: ", "audio: "};
    // Searching from position 0 matches only at the line's start.
    for (const char* prefix : kOwnPrefixes)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}
