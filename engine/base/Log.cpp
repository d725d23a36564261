/*
 * Formats log lines and hands each to stderr, unless that is switched off, and to the installed
 * sinks. log, logWarning and logError build the text with formatLine and pass it to logText, which
 * delivers it under one lock. Stderr gets the text with control bytes escaped by printable; sinks
 * get it unchanged.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
    // The host may call back on its own thread (the share callback logs).
    std::recursive_mutex mutex;
    // Keyed by ascending id, so sinks run in the order they were added.
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Commentary:
            return "commentary";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "commentary";
}

void logText(const std::string& line, LogLevel level) {
    auto& s = state();
    // Held while the sinks run: a sink may log or change the sinks on this thread, while other
    // threads wait.
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.toStderr) std::fprintf(stderr, "%s\n", printable(line).c_str());
    // A sink may remove itself while it runs: iterate over a copy.
    std::vector<LogSink> sinks;
    sinks.reserve(s.sinks.size());
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    // A sink removed by an earlier one still receives this line from the copy.
    for (auto& sink : sinks) sink(line, level);
}

namespace {
std::string formatLine(const char* format, va_list args) {
    char stackBuf[1024];
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    std::string line;
    if (n < 0) {
        // A negative count means an encoding error; the raw format is logged instead of losing the
        // line.
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuf) {
        line.assign(stackBuf, static_cast<size_t>(n));
    } else {
        // For n = 1500 the string grows to 1501 so that the terminator fits, then is cut back to
        // 1500.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return line;
}
}  // namespace

// A macro because va_start must run in the variadic function itself; it relies on the parameter
// being called format.
#define ENGINE_LOG_AT(level)                         \
    do {                                             \
        va_list args;                                \
        va_start(args, format);                      \
        std::string line = formatLine(format, args); \
        va_end(args);                                \
        logText(line, level);                        \
    } while (0)

void log(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Commentary); }
void logWarning(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Warning); }
void logError(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Error); }

#undef ENGINE_LOG_AT

int addLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().sinks.erase(id);
}

void setLogToStderr(bool on) { state().toStderr = on; }

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char byte) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // U+0080..U+009F in UTF-8: a UTF-8 terminal acts on these C1
        // controls (U+009B opens an escape sequence as ESC [ does).
        const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (c1) {
            escape(byte);
            // Both bytes are consumed here: c2 9b is written as two escapes, while c2 a9 fails the
            // test and is kept.
            escape(static_cast<unsigned char>(text[++i]));
        } else if (byte < 0x20 || byte == 0x7f) {
            escape(byte);
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace engine
