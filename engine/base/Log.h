#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line. Every line goes to each installed sink; the stderr
// sink is on by default and can be switched off (tests, quiet replays).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);

using LogSink = std::function<void(const std::string&)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
void setLogToStderr(bool on);

}  // namespace engine
