// icetruck: the game as a program. With a display it opens a window; with
// --headless it runs at a fixed 1/60 s step, plays a replay script if given,
// and writes a trace of everything a player or the host would notice.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "HostApp.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"
#include "engine/assets/Image.h"
#include "engine/render/SceneSnapshot.h"
#include "engine/sched/Director.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Replay.h"
#include "frame/GameApplication.h"
#include "host/HostSettings.h"
#ifdef ICETRUCK_HAVE_WINDOW
#include "window/WindowRunner.h"
#endif

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::testing;

namespace {

struct Options {
    bool headless = false;
    std::string replay;
    std::string trace;
    std::string shots;
    std::string assets = ICETRUCK_DEFAULT_ASSETS;
    std::string writable;
    std::string lang;
    unsigned long long seed = 1;
    double seconds = 5.0;
};

void usage() {
    std::fprintf(stderr,
                 "usage: icetruck [--headless] [--replay FILE] [--trace OUT] [--shots DIR] [--assets DIR]\n"
                 "                [--writable DIR] [--seed N] [--lang CODE] [--seconds S]\n");
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "icetruck: %s needs a value\n", a.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--replay") {
            if (!value(o.replay)) return false;
        } else if (a == "--trace") {
            if (!value(o.trace)) return false;
        } else if (a == "--shots") {
            if (!value(o.shots)) return false;
        } else if (a == "--assets") {
            if (!value(o.assets)) return false;
        } else if (a == "--writable") {
            if (!value(o.writable)) return false;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--seed" || a == "--seconds") {
            if (!value(v)) return false;
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            if (!end || *end || d < 0) {
                std::fprintf(stderr, "icetruck: %s takes a non-negative number\n", a.c_str());
                return false;
            }
            if (a == "--seed")
                o.seed = static_cast<unsigned long long>(d);
            else
                o.seconds = d;
        } else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "icetruck: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

std::string defaultWritable() {
    const char* home = std::getenv("HOME");
    fs::path base = home ? fs::path(home) / ".local/share/icetruck" : fs::path("icetruck-data");
    return (base / "writable").string();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.writable.empty()) o.writable = defaultWritable();
    if (!fs::is_directory(o.assets)) log("icetruck: asset folder %s not found; every asset will be missing", o.assets.c_str());

    std::vector<ReplayCommand> commands;
    if (!o.replay.empty()) {
        std::ifstream in(o.replay);
        if (!in) {
            std::fprintf(stderr, "icetruck: cannot read replay %s\n", o.replay.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!parseReplay(text.str(), commands, error)) {
            std::fprintf(stderr, "icetruck: %s: %s\n", o.replay.c_str(), error.c_str());
            return 2;
        }
    }

#ifdef ICETRUCK_HAVE_WINDOW
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!o.headless && display) {
        HarnessOptions ho{{o.assets}, o.writable, o.seed, o.lang.empty() ? std::string() : o.lang, true};
        return runWindowedGame(ho, o.lang.empty());
    }
#endif

    HarnessOptions ho;
    ho.assetDirs = {o.assets};
    ho.writableDir = o.writable;
    ho.seed = o.seed;
    ho.languageCode = o.lang.empty() ? "en" : o.lang;
    ho.logToStderr = true;
    Harness harness(ho);

    std::ofstream traceFile;
    std::unique_ptr<TraceWriter> writer;
    int sink = 0, logSink = 0;
    if (!o.trace.empty()) {
        fs::path tracePath(o.trace);
        if (tracePath.has_parent_path()) fs::create_directories(tracePath.parent_path());
        traceFile.open(o.trace);
        if (!traceFile) {
            std::fprintf(stderr, "icetruck: cannot write trace %s\n", o.trace.c_str());
            return 2;
        }
        writer = std::make_unique<TraceWriter>(traceFile);
        writer->setAnalyticsClass(hostSettings().analyticsClass);
        sink = addEventSink([&](const TraceEvent& e) { writer->write(e); });
        logSink = addLogSink([&](const std::string& line) {
            writer->write(TraceEvent{engineTime(), "log", {{"text", Value(line)}}});
        });
    }
    fs::path shotDir = o.shots;
    if (shotDir.empty()) shotDir = o.trace.empty() ? fs::path("out") : fs::path(o.trace).parent_path();
    if (shotDir.empty()) shotDir = fs::current_path();

    installDesktopHost(o.writable);
    GameApplication app;
    harness.boot(app);
    if (!commands.empty()) {
        runReplay(harness, commands, [&](const std::string& name) {
            fs::create_directories(shotDir);
            std::string path = (shotDir / (name + ".png")).string();
            Director* d = Director::getInstance();
            RefPtr<Image> picture = renderSceneToImage(d->getRunningScene(), d->getWinSize());
            if (!picture || !picture->saveToPath(path, false)) log("icetruck: could not write shot %s", path.c_str());
        });
    } else {
        harness.step(o.seconds);
    }
    if (sink) removeEventSink(sink);
    if (logSink) removeLogSink(logSink);
    return 0;
}
