// The icetruck program's options, run as a user would type them: a mistake
// is one clear message and exit code 2, never an abort or a silent wrong run;
// the console carries the program's words and the game's failures, and a
// display that cannot be opened ends the run at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

// Inside single quotes the shell expands nothing. A quote within the text closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'. An empty string becomes '', which
// still reaches the program as an argument, as the empty --seed case needs.
std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `environment` is an `env` argument list that runs before the program
// (variables to unset or set).
Outcome icetruck(const testsupport::TempDir& dir, const std::vector<std::string>& args,
                 const std::string& environment = "") {
    std::string cmd = "env " + environment + " " + shellQuoted(ICETRUCK_APP_PATH);
    for (const auto& a : args) cmd.append(" ").append(shellQuoted(a));
    cmd += " >" + shellQuoted(dir.file("stdout.txt")) + " 2>" + shellQuoted(dir.file("stderr.txt"));
    const int status = std::system(cmd.c_str());
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = dir.read("stdout.txt");
    r.err = dir.read("stderr.txt");
    return r;
}

class CommandLine : public ::testing::Test {
protected:
    // Must stay the first member: the ones below are initialised in order of declaration and use
    // it. Of the paths, only plain.txt is created here. The 5000-character name is beyond what the
    // file system takes, and anything under the regular file fails because that is no folder.
    testsupport::TempDir dir;
    std::string file = dir.write("plain.txt", "a regular file");
    std::string writable = dir.file("writable");
    std::string longPath = dir.file(std::string(5000, 'x'));
};

}  // namespace

TEST_F(CommandLine, BadPathsAndNumbersAreRefusedWithAMessageAndExitTwo) {
    std::filesystem::create_directories(dir.file("empty"));
    std::filesystem::create_directories(dir.file("a-folder"));
    const std::string emptyReplay = dir.write("empty.replay", "# nothing to play\n");
    const std::string hugeReplay = dir.write("huge.replay", "");
    std::filesystem::resize_file(hugeReplay, 1ull << 30);  // sparse: costs no disk
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--writable", file}, "--writable " + file + " cannot be made"},
        {{"--writable", file + "/under"}, "--writable " + file + "/under cannot be made"},
        {{"--writable", longPath}, "File name too long"},
        {{"--trace", file + "/trace.jsonl"}, "/trace.jsonl: its folder cannot be made: Not a directory"},
        {{"--trace", dir.file("a-folder")}, "is a folder, not a file"},
        {{"--trace", longPath + "/t.jsonl"}, "File name too long"},
        {{"--shots", file}, "--shots " + file + " cannot be made"},
        {{"--assets", longPath}, "--assets " + longPath + " cannot be read: File name too long"},
        {{"--assets", dir.file("empty")}, "holds none of the game's files"},
        {{"--assets", dir.file("nowhere")}, "does not exist"},
        {{"--assets", file}, "is not a folder"},
        {{"--replay", dir.file("a-folder")}, "--replay " + dir.file("a-folder") + " is not a file"},
        {{"--replay", dir.file("nowhere.replay")}, "does not exist"},
        {{"--replay", emptyReplay}, "--replay " + emptyReplay + ": holds no commands"},
        {{"--replay", hugeReplay},
         "--replay " + hugeReplay + ": too large for a replay (1073741824 bytes, more than the 67108864"},
        {{"--seed", ""}, "--seed takes a whole number"},
        {{"--seed", "1.5"}, "not \"1.5\""},
        {{"--seed", "0x10"}, "not \"0x10\""},
        {{"--seed", "1e30"}, "not \"1e30\""},
        {{"--seed", "inf"}, "not \"inf\""},
        {{"--seed", "nan"}, "not \"nan\""},
        {{"--seconds", ""}, "--seconds takes a number of seconds from 0 to 86400 (24 h of game time)"},
        {{"--seconds", "nan"}, "not \"nan\""},
        {{"--seconds", "inf"}, "not \"inf\""},
        {{"--seconds", "1e7"}, "not \"1e7\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--lang", ""}, "--lang needs a value, not an empty one"},
        {{"--fast"}, "unknown option --fast"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--seconds", "0"};
        if (c.args[0] != "--writable") args.insert(args.end(), {"--writable", writable});
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1].substr(0, 80) : ""));
        const Outcome r = icetruck(dir, args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 400);
        EXPECT_EQ(r.err.find("terminate called"), std::string::npos);
    }
}

TEST_F(CommandLine, AnEmptyAssetFolderSaysWhereThePackIsAndHowToBuildIt) {
    std::filesystem::create_directories(dir.file("empty"));
    const Outcome r = icetruck(dir, {"--headless", "--assets", dir.file("empty"), "--writable", writable});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(ICETRUCK_ASSET_DIR), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cmake --build build"), std::string::npos) << r.err;
}

TEST_F(CommandLine, HelpGoesToStdoutWithALinePerOption) {
    const Outcome r = icetruck(dir, {"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option :
         {"--headless", "--replay FILE", "--trace OUT", "--shots DIR", "--assets DIR", "--writable DIR",
          "--seed N", "--lang CODE", "--seconds S", "--verbose", "--help"})
        EXPECT_NE(r.out.find(std::string("\n  ") + option), std::string::npos) << option;
}

TEST_F(CommandLine, AnUnknownLanguageIsNamedOnceAndEnglishIsUsed) {
    const Outcome unknown =
        icetruck(dir, {"--headless", "--seconds", "0", "--writable", writable, "--lang", "qq"});
    EXPECT_EQ(unknown.code, 0) << unknown.err;
    EXPECT_NE(unknown.err.find("--lang \"qq\" is not a language the game knows; English is used"),
              std::string::npos)
        << unknown.err;
    // The counterpart run: without it, a warning printed for every language would pass the check
    // above.
    const Outcome known =
        icetruck(dir, {"--headless", "--seconds", "0", "--writable", writable, "--lang", "fr"});
    EXPECT_EQ(known.code, 0);
    EXPECT_EQ(known.err.find("is not a language"), std::string::npos);
}

// Text that came from a file or the command line reaches the terminal with
// its control bytes escaped, whichever printer carries it: a usage error, a
// game log line, the program's closing line on standard output.
TEST_F(CommandLine, ControlBytesFromInputReachTheConsoleEscaped) {
    dir.write("bad.replay", "0 seed 1\n0.5 down 10 \x1b[31mRED\n");
    const struct {
        std::vector<std::string> args;
        int code;
        bool onStdout;
        const char* shown;
    } cases[] = {
        {{"--replay", dir.file("bad.replay"), "--writable", writable},
         2,
         false,
         "\"0.5 down 10 \\x1b[31mRED\""},
        {{"--headless", "--seconds", "0", "--writable", writable, "--lang", "q\x1b]0;title\x07"},
         0,
         false,
         "--lang \"q\\x1b]0;title\\x07\" is not a language"},
        {{"--headless", "--seconds", "0", "--writable", dir.file("w\x1b[2J\tx")},
         0,
         true,
         "/w\\x1b[2J\\x09x\n"},
        {{"--seed", "1\r\x7f"}, 2, false, "not \"1\\x0d\\x7f\""},
    };
    for (const auto& c : cases) {
        const Outcome r = icetruck(dir, c.args, "-u DISPLAY -u WAYLAND_DISPLAY");
        const std::string& shownOn = c.onStdout ? r.out : r.err;
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(shownOn.find(c.shown), std::string::npos) << shownOn;
        for (const std::string* text : {&r.out, &r.err}) {
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
            EXPECT_EQ(text->find_first_of(std::string("\x07\t\r\x7f", 4)), std::string::npos) << *text;
        }
    }
}

TEST_F(CommandLine, AReplayImpliesHeadlessAndItsTimesAreBounded) {
    // The limit is 24 x 3600 = 86400 s, so 100000 is beyond it, and the message has to point at
    // the second line of the replay.
    dir.write("long.replay", "0 seed 2\n100000 end\n");
    const Outcome tooLong = icetruck(dir, {"--replay", dir.file("long.replay"), "--writable", writable});
    EXPECT_EQ(tooLong.code, 2);
    EXPECT_NE(tooLong.err.find("line 2: time beyond 24 h of game time"), std::string::npos) << tooLong.err;
    // Without --headless, and with a display named, the replay still runs headless and writes its trace.
    dir.write("short.replay", "0.5 shot menu\n1 end\n");
    // Built by hand because the DISPLAY setting must stand before the program's name, where
    // icetruck() has no place for it.
    const std::string cmd = "DISPLAY=:99 " + shellQuoted(ICETRUCK_APP_PATH) + " --replay " +
                            shellQuoted(dir.file("short.replay")) + " --trace " +
                            shellQuoted(dir.file("out/trace.jsonl")) + " --writable " +
                            shellQuoted(writable) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(dir.read("out/trace.jsonl").find("\"ev\":\"scene\""), std::string::npos);
    // No --shots was given, so the picture is expected beside the trace, in a folder the run had
    // to make itself.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/menu.png")));
}

// A run ended by SIGTERM or Ctrl-C stops between frames: every trace line is
// whole, the last one says so, and the exit code tells which signal.
TEST_F(CommandLine, ASignalEndsTheRunWithTheTraceCompleteToThatPoint) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::string trace = dir.file("signal.jsonl");
        std::filesystem::remove(trace);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(ICETRUCK_APP_PATH, "icetruck", "--headless", "--seconds", "86400", "--writable",
                  writable.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Waits for the start-up lines (the splash scene) before the signal.
        for (int i = 0; i < 500 && dir.read("signal.jsonl").find("SplashActivity") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        std::istringstream lines(dir.read("signal.jsonl"));
        std::string line, last;
        int count = 0;
        while (std::getline(lines, line)) {
            EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
            last = line;
            ++count;
        }
        EXPECT_GE(count, 4);
        EXPECT_NE(last.find("stopped by signal " + std::to_string(signal)), std::string::npos) << last;
    }
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The road played headless leaves the console to the program: one line that
// says where everything went, while the trace keeps every log line; the
// two photos of the road are both in the gallery.
TEST_F(CommandLine, TheRoadPlaysQuietlyAndKeepsBothPhotos) {
    const std::string replay = std::string(ICETRUCK_SOURCE_DIR) + "/app/replays/playthrough.replay";
    const Outcome r = icetruck(
        dir,
        {"--replay", replay, "--trace", dir.file("out/trace.jsonl"), "--writable", dir.file("out/writable")},
        "-u DISPLAY -u WAYLAND_DISPLAY");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(lineCount(r.out), 1) << r.out;
    for (const std::string& said :
         {"trace in " + dir.file("out/trace.jsonl"), "shots in " + dir.file("out"),
          "2 pictures in " + dir.file("out/gallery"), "the game's files in " + dir.file("out/writable")})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
    const std::string trace = dir.read("out/trace.jsonl");
    for (const char* line : {"\"text\":\"LinearValocityX ", "\"text\":\"Analytics: sendScreen ",
                             "\"text\":\"Host: saved Image_Save.png to the gallery as Image_Save-0002.png\""})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    const std::string first = dir.read("out/gallery/Image_Save-0001.png"),
                      second = dir.read("out/gallery/Image_Save-0002.png");
    EXPECT_GT(first.size(), 1000u);
    EXPECT_GT(second.size(), 1000u);
    EXPECT_NE(first, second);  // the dress-up's photo and the ice cream's
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/gallery/Image_Save.png")));
}

// A failure the game logs (here a picture missing from the asset folder)
// reaches the console; the commentary does only with --verbose.
TEST_F(CommandLine, TheConsoleShowsTheGamesFailuresAndEverythingWithVerbose) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("pack"));
    for (const auto& entry : fs::directory_iterator(ICETRUCK_ASSET_DIR))
        if (entry.path().filename() != "Default.png")
            fs::create_symlink(entry.path(), dir.file("pack") + "/" + entry.path().filename().string());
    const std::vector<std::string> args = {"--headless", "--seconds",      "6",
                                           "--assets",   dir.file("pack"), "--writable",
                                           writable,     "--trace",        dir.file("t.jsonl")};
    const Outcome quiet = icetruck(dir, args);
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "Image: cannot load \"Default.png\": file not found\n");
    const std::string trace = dir.read("t.jsonl");
    EXPECT_NE(trace.find("cannot load \\\"Default.png\\\""), std::string::npos);
    EXPECT_NE(trace.find("\"text\":\"Host: showMore\""), std::string::npos);

    std::vector<std::string> verboseArgs = args;
    verboseArgs.push_back("--verbose");
    const Outcome verbose = icetruck(dir, verboseArgs);
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    for (const char* line :
         {"Image: cannot load \"Default.png\"", "\nHost: showMore\n", "\nAnalytics: sendScreen"})
        EXPECT_NE(verbose.err.find(line), std::string::npos) << line;
}

// A trace the disk refuses is a failure the console names, not a run that
// says where its trace went.
TEST_F(CommandLine, ATraceThatCannotBeWrittenIsNamedAndFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to refuse the writes";
    const Outcome r =
        icetruck(dir, {"--headless", "--seconds", "1", "--writable", writable, "--trace", "/dev/full"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("icetruck: could not write the trace /dev/full"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("trace in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("played 1.0 s of game time"), std::string::npos) << r.out;
}

// A display named but not there: one message that names it and says how to
// play headless, exit code 1, at once; the game never runs unseen.
TEST_F(CommandLine, ADisplayThatCannotBeOpenedEndsTheRunAtOnceWithOneMessage) {
    const std::filesystem::path window =
        std::filesystem::path(ICETRUCK_APP_PATH).parent_path() / "icetruck-window";
    if (!std::filesystem::exists(window)) GTEST_SKIP() << "this build has no window program (no SDL2)";
    // A number no X server here answers to: xvfb-run takes :99 by default, so
    // a fixed number could name a live display on a developer's machine.
    int free = 99;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(free) + "-lock"))
        ++free;
    const std::string display = ":" + std::to_string(free);
    const struct {
        std::string environment, named;
    } cases[] = {
        {"-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=" + display, "the display " + display},
        {"-u WAYLAND_DISPLAY DISPLAY=" + display, "the display " + display},
        {"-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-99", "the Wayland display wayland-99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const auto start = std::chrono::steady_clock::now();
        // `timeout` ends a run that would otherwise go on unseen.
        const Outcome r = icetruck(dir, {"--writable", writable}, c.environment + " timeout 10");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_EQ(r.err.rfind("icetruck: cannot open " + c.named + " (", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(writable + "/UserDefault.plist"));
    }
}

// The program plays its script as it reads it, yet a bad line anywhere in it,
// the last of many included, refuses the run before anything is played: no
// trace, no shot.
TEST_F(CommandLine, ABadLineAtTheEndOfALongReplayRefusesTheRunBeforeItPlays) {
    std::string script = "0 seed 1\n0.1 shot early\n";
    for (int i = 0; i < 20000; ++i) script += "0.2 move 10 10\n";
    script += "0.1 end\n";
    const std::string replay = dir.write("late.replay", script);
    const Outcome r =
        icetruck(dir, {"--replay", replay, "--trace", dir.file("out/trace.jsonl"), "--writable", writable});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--replay " + replay + ": line 20003: time goes backwards"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/trace.jsonl")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/early.png")));
}
