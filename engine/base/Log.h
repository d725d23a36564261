#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How much a log line matters to someone watching the console. The trace
// keeps every line whatever its level; a console shows warnings and errors
// and leaves the running commentary to the trace.
enum class LogLevel {
    Commentary,  // what the game is doing: a scene built, a sound played
    Warning,     // something was skipped or fell back, and the game goes on
    Error,       // a file could not be read or written, a scene not built
};

const char* logLevelName(LogLevel level);

// printf-style log lines, one function a level. Every line goes to each
// installed sink; the stderr sink is on by default and can be switched off
// (tests, quiet replays).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line, LogLevel level = LogLevel::Commentary);

using LogSink = std::function<void(const std::string& line, LogLevel level)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
void setLogToStderr(bool on);

// `text` as a terminal may be given it: every control byte (0x00-0x1f and
// 0x7f) and every C1 control in UTF-8 (U+0080-U+009F, two bytes) written as
// \xNN, so that a name or line read from a file cannot move the cursor,
// recolour or retitle the terminal. Other bytes (UTF-8 text among them) are
// kept as they are.
std::string printable(std::string_view text);

}  // namespace engine
