#pragma once

#include <string>
#include <vector>

#include "engine/base/Events.h"

namespace testsupport {

// A fresh folder per test, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute, without a trailing '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    // Creates the file (and its folders) with the given bytes; returns its path.
    std::string write(const std::string& relative, const std::string& bytes) const;
    // Contents of a file, "" when it does not exist.
    std::string read(const std::string& relative) const;
    // Names of the entries of a sub-folder ("" for the folder itself).
    std::vector<std::string> list(const std::string& relative = "") const;

private:
    std::string path_;
};

// A TempDir holding "assets/" and "writable/", installed as the engine's asset
// and writable folders for the test's lifetime (the previous folders come back
// afterwards).
class FileSandbox : public TempDir {
public:
    FileSandbox();
    ~FileSandbox();
    std::string asset(const std::string& name, const std::string& bytes) const {
        return write("assets/" + name, bytes);
    }
    std::string assetsPath() const { return file("assets/"); }
    std::string writablePath() const { return file("writable/"); }

private:
    std::vector<std::string> oldSearchPaths_;
    std::string oldWritablePath_;
};

// Collects the engine's log lines while it lives (and keeps them off stderr).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Lines that contain every one of the given texts.
    int count(const std::vector<std::string>& texts) const;
    void clear() { lines_.clear(); }

private:
    int sink_;
    std::vector<std::string> lines_;
};

// Collects the trace events emitted while it lives.
class EventCapture {
public:
    EventCapture();
    ~EventCapture();
    EventCapture(const EventCapture&) = delete;
    EventCapture& operator=(const EventCapture&) = delete;

    const std::vector<engine::TraceEvent>& events() const { return events_; }
    // The events of one kind, in order.
    std::vector<engine::TraceEvent> of(const std::string& ev) const;
    void clear() { events_.clear(); }

private:
    int sink_;
    std::vector<engine::TraceEvent> events_;
};

}  // namespace testsupport
