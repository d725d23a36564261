#pragma once

#include <string>

#include "engine/base/Log.h"

// Whether the program's console shows a game log line: the warnings and
// errors, the program's own lines (whatever their level), and every line
// with --verbose. The trace keeps every line either way.
bool consoleShows(const std::string& line, engine::LogLevel level, bool verbose);
