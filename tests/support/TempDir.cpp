/*
 * Gives tests a private folder and captures of what the engine reports, each tied to the lifetime
 * of an object. Constructors install a folder, path or sink and destructors take it away again, so
 * a test that fails halfway still cleans up. FileSandbox builds on TempDir and swaps the paths of
 * the one shared FileUtils, while the captures fill their own lists from engine callbacks.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "icetruck-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the real
    // path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // Errors are collected here instead of thrown, since an exception leaving a destructor would
    // end the test program.
    std::error_code ec;
    // A test may have taken write permission away from a sub-folder.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
    fs::path p = file(relative);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

std::string TempDir::read(const std::string& relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> TempDir::list(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list.
    for (const auto& entry : fs::directory_iterator(file(relative), ec))
        names.push_back(entry.path().filename());
    // Directory order is unspecified, so sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

FileSandbox::FileSandbox() {
    auto& files = engine::FileUtils::getInstance();
    oldSearchPaths_ = files.getSearchPaths();
    oldWritablePath_ = files.getWritablePath();
    fs::create_directories(file("assets"));
    fs::create_directories(file("writable"));
    files.setSearchPaths({assetsPath()});
    files.setWritablePath(writablePath());
}

FileSandbox::~FileSandbox() {
    // This body runs before the TempDir base removes the folder, so the engine gets its old paths
    // back first.
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths(oldSearchPaths_);
    files.setWritablePath(oldWritablePath_);
}

LogCapture::LogCapture() {
    engine::setLogToStderr(false);
    // The callback holds this, so the sink must be removed before the object goes.
    sink_ = engine::addLogSink([this](const std::string& line, engine::LogLevel) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    engine::removeLogSink(sink_);
    engine::setLogToStderr(true);
}

int LogCapture::count(const std::vector<std::string>& texts) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
        // An empty list of texts matches every line.
        return std::all_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return line.find(t) != std::string::npos; });
    }));
}

EventCapture::EventCapture() {
    sink_ = engine::addEventSink([this](const engine::TraceEvent& e) { events_.push_back(e); });
}

EventCapture::~EventCapture() { engine::removeEventSink(sink_); }

std::vector<engine::TraceEvent> EventCapture::of(const std::string& ev) const {
    std::vector<engine::TraceEvent> out;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(out),
                 [&](const engine::TraceEvent& e) { return e.ev == ev; });
    return out;
}

}  // namespace testsupport
