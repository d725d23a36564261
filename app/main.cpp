// icetruck: the game as a program. With a display it opens a window; with
// --headless (or a replay) it runs at a fixed 1/60 s step, plays a replay
// script if given, and writes a trace of everything a player or the host
// would notice. The console carries the program's own words and the game's
// warnings and errors; the trace keeps every line (--verbose shows them all
// on the console too).

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <utility>

#include "Console.h"
#include "HostApp.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Replay.h"
#include "frame/Language.h"
#include "host/HostSettings.h"
#include "start/GameApplication.h"
#ifdef ICETRUCK_HAVE_WINDOW
#include "window/WindowRunner.h"
#endif

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::testing;

namespace {

struct Options {
    bool headless = false;
    bool verbose = false;
    std::string replay;
    std::string trace;
    std::string shots;
    std::string assets = ICETRUCK_DEFAULT_ASSETS;
    std::string writable;
    std::string lang;
    unsigned long long seed = 1;
    // main compares with this same 5.0 to decide whether the window's warning about --seconds is
    // due, so the two numbers must change together.
    double seconds = 5.0;
};

// Stands for unusable folders and files as well as for bad options.
constexpr int kUsageError = 2;

void usage(FILE* to) {
    std::fprintf(
        to,
        "usage: icetruck [OPTION]...\n"
        "Runs the ice-cream truck game: in a window where there is a display, else headless.\n"
        "\n"
        "  --headless       no window; a fixed 1/60 s step\n"
        "  --replay FILE    play a replay script headless (implies --headless)\n"
        "  --trace OUT      write the trace (one JSON object per line) to OUT\n"
        "  --shots DIR      where the replay's shot lines write PNG files (default: the trace's folder)\n"
        "  --assets DIR     the asset folder (default: %s)\n"
        "  --writable DIR   the app's writable folder (default: ~/.local/share/icetruck/writable)\n"
        "  --seed N         the random source's seed, a whole number below 2^64 (default 1)\n"
        "  --lang CODE      the device language as a two-letter code (default: en headless)\n"
        "  --seconds S      without a replay: seconds of game time to run headless, at most 86400 "
        "(default 5)\n"
        "  --verbose        every log line of the game on the console, not only the failures\n"
        "  --help           this text\n",
        ICETRUCK_DEFAULT_ASSETS);
}

// `a` and `b` may come from the command line or a file: they are printed
// as printable text.
int usageError(const char* format, const std::string& a, const std::string& b = "") {
    std::fprintf(stderr, "icetruck: ");
    std::fprintf(stderr, format, printable(a).c_str(), printable(b).c_str());
    std::fprintf(stderr, "\nTry 'icetruck --help'.\n");
    return kUsageError;
}

// 0 when the arguments are good, else the exit code (the message is printed).
int parseArgs(int argc, char** argv, Options& o, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        auto takesValue = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string* path = a == "--replay"     ? &o.replay
                            : a == "--trace"    ? &o.trace
                            : a == "--shots"    ? &o.shots
                            : a == "--assets"   ? &o.assets
                            : a == "--writable" ? &o.writable
                            : a == "--lang"     ? &o.lang
                                                : nullptr;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (path) {
            if (!takesValue(*path)) return usageError("%s needs a value", a);
            if (path->empty()) return usageError("%s needs a value, not an empty one", a);
        } else if (a == "--seed") {
            if (!takesValue(v)) return usageError("%s needs a value", a);
            if (!parseSeed(v, o.seed))
                return usageError("--seed takes a whole number from 0 to 18446744073709551615, not \"%s\"",
                                  v);
        } else if (a == "--seconds") {
            if (!takesValue(v)) return usageError("%s needs a value", a);
            if (!parseSeconds(v, o.seconds))
                return usageError(
                    "--seconds takes a number of seconds from 0 to 86400 (24 h of game time), "
                    "not \"%s\"",
                    v);
        } else {
            return usageError("unknown option %s", a);
        }
    }
    return 0;
}

std::string defaultWritable() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives icetruck-data/writable under the current folder. The extra
    // "writable" level matters to the host's gallery, which is made beside it, inside the
    // program's own folder.
    fs::path base = home && *home ? fs::path(home) / ".local/share/icetruck" : fs::path("icetruck-data");
    return (base / "writable").string();
}

// A folder the run writes into: made when missing, then it must be a folder
// the process may write. Empty when it is usable, else why not.
std::string writableFolderProblem(const fs::path& folder) {
    std::error_code ec;
    // A folder that already exists is not an error here, so the same call serves first and later
    // runs.
    fs::create_directories(folder, ec);
    if (ec) return "cannot be made: " + ec.message();
    if (!fs::is_directory(folder, ec)) return "is not a folder";
    // Making a file in a folder takes both write and search permission, hence the two flags.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::string("cannot be written: ") + std::strerror(errno);
    return "";
}

// The names of the files the game reads, from the manifest the pack is
// generated from; a few of the first files read at start when it is not at
// hand (an installed program).
std::vector<std::string> manifestNames() {
    std::vector<std::string> names;
    std::ifstream in(ICETRUCK_MANIFEST);
    // With exceptions turned off, a missing or malformed manifest yields a discarded value. That
    // is not an object, so the list stays empty and the fallback names below apply.
    const auto manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_object() && manifest.contains("assets") && manifest["assets"].is_array())
        for (const auto& a : manifest["assets"])
            if (a.is_object() && a.contains("name") && a["name"].is_string()) names.push_back(a["name"]);
    if (names.empty()) names = {"Default.png", "MultiLanguage.plist"};
    return names;
}

// Empty when `path` is there and of the right kind, else why not.
std::string kindProblem(const std::string& path, bool folder) {
    std::error_code ec;
    // status() follows symbolic links, so a link to a folder counts as a folder.
    const fs::file_status status = fs::status(path, ec);
    // A missing path and one that cannot be looked up both fail exists(). `ec` tells them apart,
    // so a parent folder without search permission gives the system's message instead of "does not
    // exist".
    if (!fs::exists(status))
        return ec && ec != std::errc::no_such_file_or_directory ? "cannot be read: " + ec.message()
                                                                : "does not exist";
    if (folder && !fs::is_directory(status)) return "is not a folder";
    if (!folder && !fs::is_regular_file(status)) return "is not a file";
    return "";
}

std::string assetFolderProblem(const std::string& folder) {
    if (std::string why = kindProblem(folder, true); !why.empty()) return why;
    std::error_code ec;
    for (const std::string& name : manifestNames())
        if (fs::is_regular_file(fs::path(folder) / name, ec)) return "";
    return "holds none of the game's files";
}

#ifdef ICETRUCK_WINDOW_PROGRAM
// Replaces this process with the window program beside it, given the same
// arguments; returns only when that cannot be done, having said why.
void runWindowProgram(char** argv) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path program =
        (ec ? fs::path(argv[0]).parent_path() : self.parent_path()) / ICETRUCK_WINDOW_PROGRAM;
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "icetruck: cannot start the window program %s: %s; running headless\n",
                 printable(program.string()).c_str(), std::strerror(errno));
}
#endif

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The harness the program plays in. It keeps no trace events or log lines:
// nothing reads them back (a headless run's trace file gets each as it
// happens), and a long replay or window session would otherwise hold them all.
HarnessOptions harnessFor(const Options& o, const std::string& languageCode) {
    HarnessOptions ho;
    ho.assetDirs = {o.assets};
    ho.writableDir = o.writable;
    ho.seed = o.seed;
    ho.languageCode = languageCode;
    ho.logToStderr = false;
    ho.keepRecords = false;
    return ho;
}

// The console shows what consoleShows picks; every line still reaches the
// trace through its own sink.
void routeLogToConsole(bool verbose) {
    setLogToStderr(false);
    addLogSink([verbose](const std::string& line, LogLevel level) {
        if (consoleShows(line, level, verbose)) std::fprintf(stderr, "%s\n", printable(line).c_str());
    });
}

// One line of the program's own on standard output, at once: a window
// session's lines must show while it runs, not when it ends. The line names
// paths the user gave, printed as printable text.
void say(const std::string& line) {
    std::printf("icetruck: %s\n", printable(line).c_str());
    std::fflush(stdout);
}

// Where a headless run left what it made, as the user named the folders.
void sayWhereThingsWent(const Options& o, double seconds, bool traceWritten, int shots,
                        const fs::path& shotDir, int pictures) {
    char played[64];
    std::snprintf(played, sizeof played, "played %.1f s of game time", seconds);
    std::string where = played;
    if (!o.trace.empty() && traceWritten) where += "; trace in " + o.trace;
    auto counted = [](int n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    if (shots) where += "; " + counted(shots, "shot") + " in " + shotDir.string();
    if (pictures) where += "; " + counted(pictures, "picture") + " in " + galleryFolderFor(o.writable);
    where += "; the game's files in " + o.writable;
    say(where);
}

#ifdef __SANITIZE_ADDRESS__
// The sanitizer build ignores leaks of system libraries (the window's among
// them), and they are not worth a report on the console at every exit.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0"
#ifdef ICETRUCK_LSAN_SUPPRESSIONS
           ":suppressions=" ICETRUCK_LSAN_SUPPRESSIONS
#endif
        ;
}
#endif

// A signal handler may do very little, so it just stores the number in the type the language
// provides for that. The run loops read it through stopRequested.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool help = false;
    if (int code = parseArgs(argc, argv, o, help)) return code;
    if (help) {
        usage(stdout);
        return 0;
    }
    if (!o.replay.empty()) o.headless = true;
    if (o.writable.empty()) o.writable = defaultWritable();
    routeLogToConsole(o.verbose);

    // Every path is checked before the game starts, so that a mistake is one
    // clear message rather than a black screen or a failure midway.
    if (std::string why = assetFolderProblem(o.assets); !why.empty()) {
        std::fprintf(stderr,
                     "icetruck: --assets %s %s.\n"
                     "The generated placeholder pack is in %s (made by `cmake --build build`, which "
                     "scripts/play runs); point --assets at it or at a folder of the real art.\n",
                     printable(o.assets).c_str(), printable(why).c_str(), ICETRUCK_DEFAULT_ASSETS);
        return kUsageError;
    }
    if (std::string why = writableFolderProblem(o.writable); !why.empty())
        return usageError("--writable %s %s", o.writable, why);

    // The whole script is checked here, so a bad line refuses the run before
    // anything plays; the run then reads it again one command at a time.
    ReplayFile script;
    if (!o.replay.empty()) {
        if (std::string why = kindProblem(o.replay, false); !why.empty())
            return usageError("--replay %s %s", o.replay, why);
        std::string error;
        if (!script.open(o.replay, error)) return usageError("--replay %s: %s", o.replay, error);
    }

    const bool display = named("DISPLAY") || named("WAYLAND_DISPLAY");
#ifdef ICETRUCK_WINDOW_PROGRAM
    if (!o.headless && display) runWindowProgram(argv);
#endif
#ifdef ICETRUCK_HAVE_WINDOW
    if (!o.headless && display) {
        if (!o.trace.empty() || !o.shots.empty() || o.seconds != 5.0)
            std::fprintf(stderr,
                         "icetruck: --trace, --shots and --seconds apply to headless runs only (add "
                         "--headless); the window ignores them\n");
        // Without --lang the window takes the device's language.
        const HarnessOptions ho = harnessFor(o, o.lang);
        DesktopHostHooks hooks;
        hooks.onPictureKept = [](const std::string& path) { say("picture kept as " + path); };
        // The desktop has no share sheet: the player hears where the picture is.
        hooks.onShareSheet = [](const std::string& path) {
            say("picture to share: " + path + " (a phone would open its share sheet)");
        };
        return runWindowedGame(ho, o.lang.empty(), std::move(hooks));
    }
#endif
#ifndef ICETRUCK_WINDOW_PROGRAM
#ifndef ICETRUCK_HAVE_WINDOW
    if (!o.headless && display)
        std::fprintf(stderr, "icetruck: this build has no window; playing headless for %g s\n", o.seconds);
#endif
#endif

    std::ofstream traceFile;
    if (!o.trace.empty()) {
        const fs::path tracePath(o.trace);
        std::error_code ec;
        if (fs::is_directory(tracePath, ec)) return usageError("--trace %s is a folder, not a file", o.trace);
        if (tracePath.has_parent_path())
            if (std::string why = writableFolderProblem(tracePath.parent_path()); !why.empty())
                return usageError("--trace %s: its folder %s", o.trace, why);
        traceFile.open(o.trace, std::ios::trunc);
        if (!traceFile) return usageError("--trace %s cannot be written: %s", o.trace, std::strerror(errno));
    }
    fs::path shotDir = o.shots;
    if (shotDir.empty()) shotDir = o.trace.empty() ? fs::path("out") : fs::path(o.trace).parent_path();
    if (shotDir.empty()) shotDir = ".";
    if (script.takesShots() || !o.shots.empty())
        if (std::string why = writableFolderProblem(shotDir); !why.empty())
            return usageError("--shots %s %s", shotDir.string(), why);

    if (!o.lang.empty() && o.lang != "en" && LanguageIDForCode(o.lang) == kEnglishID)
        logWarning("icetruck: --lang \"%s\" is not a language the game knows; English is used",
                   o.lang.c_str());

    Harness harness(harnessFor(o, o.lang.empty() ? "en" : o.lang));

    std::unique_ptr<TraceWriter> writer;
    int sink = 0, logSink = 0;
    if (traceFile.is_open()) {
        writer = std::make_unique<TraceWriter>(traceFile);
        writer->setAnalyticsClass(hostSettings().analyticsClass);
        sink = addEventSink([&](const TraceEvent& e) { writer->write(e); });
        logSink = addLogSink([&](const std::string& line, LogLevel) {
            writer->write(TraceEvent{engineTime(), "log", {{"text", Value(line)}}});
        });
    }

    // Ctrl-C or a timeout's SIGTERM ends the run between two frames, so the
    // trace holds every event up to there.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    auto stopRequested = [] { return stopSignal != 0; };

    int shots = 0, pictures = 0;
    DesktopHostHooks hooks;
    hooks.onPictureKept = [&pictures](const std::string&) { ++pictures; };
    installDesktopHost(o.writable, std::move(hooks));
    GameApplication app;
    harness.boot(app);
    if (!o.replay.empty()) {
        runReplay(
            harness, [&script](ReplayCommand& c) { return script.next(c); },
            [&](const std::string& name) {
                std::string path = (shotDir / (name + ".png")).string();
                Director* d = Director::getInstance();
                if (!saveSceneAsPng(d->getRunningScene(), d->getWinSize(), path))
                    logError("icetruck: could not write shot %s", path.c_str());
                else
                    ++shots;
            },
            stopRequested);
        if (!script.error().empty())
            logError("icetruck: --replay %s changed while it was played, the run ends here: %s",
                     o.replay.c_str(), script.error().c_str());
    } else {
        const long frames = std::lround(o.seconds / Harness::kStep);
        for (long i = 0; i < frames && !stopRequested(); ++i) harness.frame();
    }
    int code = 0;
    if (stopSignal) {
        log("icetruck: stopped by signal %d at %.3f s of game time", static_cast<int>(stopSignal),
            harness.now());
        code = 128 + stopSignal;
    }
    if (sink) removeEventSink(sink);
    if (logSink) removeLogSink(logSink);
    // Every line was flushed as it was written: a refused write (a full
    // disk) has left the stream failed.
    const bool traceWritten = !traceFile.is_open() || traceFile.good();
    if (!traceWritten) {
        logError("icetruck: could not write the trace %s; it stops where a write was refused",
                 o.trace.c_str());
        if (code == 0) code = 1;
    }
    sayWhereThingsWent(o, harness.now(), traceWritten, shots, shotDir, pictures);
    return code;
}
