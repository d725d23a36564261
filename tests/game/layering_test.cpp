// The game's folders stand in layers: the start-up on top, then the scenes,
// the kit, the road, and the shared globals and host bridges at the bottom,
// all above the engine. A file may include its own layer's headers and the
// layers below, never one above: these tests read every source and say which
// include reaches up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Higher stands above lower; the engine, below everything, is -1.
const std::map<std::string, int>& layers() {
    static const std::map<std::string, int> table = {
        {"start", 4}, {"menus", 3}, {"phases/choose", 3}, {"phases/timed", 3}, {"phases/workshop", 3},
        {"kit", 2},   {"road", 1},  {"frame", 0},         {"host", 0},
    };
    return table;
}

// The layer of a folder given from the top of Classes/ ("engine/..." for the
// engine's), or none for a folder with no place.
std::optional<int> layerOf(const std::string& folder) {
    if (folder == "engine" || folder.starts_with("engine/")) return -1;
    auto it = layers().find(folder);
    if (it == layers().end()) return std::nullopt;
    return it->second;
}

std::string folderOf(const std::string& path) { return fs::path(path).parent_path().generic_string(); }

// Every quoted include of `text` (the file `path`, from the top of Classes/
// or "engine/...") that reaches a higher layer or a folder with no place, as
// "path:line: reason".
std::vector<std::string> reachesUp(const std::string& path, const std::string& text) {
    std::vector<std::string> found;
    const std::optional<int> own = layerOf(folderOf(path));
    if (!own) {
        found.push_back(path + ": its folder has no place among the layers");
        return found;
    }
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string header = m[1];
        const std::string folder = folderOf(header);
        if (folder.empty()) continue;  // beside the file itself
        const std::optional<int> theirs = layerOf(folder);
        const std::string at = path + ":" + std::to_string(n) + ": ";
        if (!theirs)
            found.push_back(at + "\"" + header + "\" is in a folder with no place among the layers");
        else if (*theirs > *own)
            found.push_back(at + "\"" + header + "\" stands above " + folderOf(path) + "/");
    }
    return found;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// reachesUp over every header and source under `root`, paths named as
// `prefix` + the path below root.
std::vector<std::string> reachesUpUnder(const fs::path& root, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string path = prefix + fs::relative(entry.path(), root).generic_string();
        for (auto& f : reachesUp(path, read(entry.path()))) found.push_back(std::move(f));
    }
    return found;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST(LayeringTest, NoGameFileIncludesAHeaderOfAHigherFolder) {
    const fs::path classes = fs::path(ICETRUCK_SOURCE_DIR) / "Classes";
    ASSERT_TRUE(fs::is_directory(classes));
    const auto found = reachesUpUnder(classes, "");
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(LayeringTest, TheEngineIncludesNoGameHeader) {
    const fs::path engine = fs::path(ICETRUCK_SOURCE_DIR) / "engine";
    ASSERT_TRUE(fs::is_directory(engine));
    const auto found = reachesUpUnder(engine, "engine/");
    EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(LayeringTest, TellsEachIncludeThatReachesUp) {
    struct Case {
        const char* path;
        const char* text;
        size_t reaches;
    };
    const Case cases[] = {
        {"kit/SceneExit.cpp", "#include \"kit/SceneExit.h\"\n#include \"menus/Levelscreen.h\"\n", 1},
        {"phases/timed/X.cpp", "#include \"road/Road.h\"\n  # include \"start/GameApplication.h\"\n", 1},
        {"phases/timed/X.cpp", "#include \"phases/choose/Phase_8.h\"\n#include \"frame/Globals.h\"\n", 0},
        {"start/X.cpp", "#include \"menus/Mainscreen.h\"\n#include <vector>\n#include \"Local.h\"\n", 0},
        {"frame/Globals.cpp", "#include \"host/demoClass.h\"\n#include \"kit/SceneKit.h\"\n", 1},
        {"engine/scene/Node.cpp", "#include \"engine/base/Log.h\"\n#include \"frame/Globals.h\"\n", 1},
        {"kit/X.cpp", "#include \"newfolder/Thing.h\"\n", 1},
        {"newfolder/Thing.cpp", "", 1},
    };
    for (const Case& c : cases) {
        const auto found = reachesUp(c.path, c.text);
        EXPECT_EQ(found.size(), c.reaches) << c.path << "\n" << c.text << joined(found);
    }
    const auto line = reachesUp("kit/SceneExit.cpp", "\n\n#include \"menus/Levelscreen.h\"\n");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rfind("kit/SceneExit.cpp:3: ", 0), 0u) << line[0];
}
