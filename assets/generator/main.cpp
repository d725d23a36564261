// asset_generator: builds the placeholder asset pack from assets/manifest.json.
//
//   asset_generator --manifest assets/manifest.json --out build/assets-pack [--jobs N]
//
// Every entry of the manifest becomes its file(s) in the output folder: pictures as RGBA PNG,
// skeletons as JSON + atlas + page PNG, particle, shape and string plists, fonts copied from the
// free fonts the setup script installs, and clips as MP3. The manifest's schema is described in
// assets/README.md. Files are independent, so they are made on all cores; the run fails (exit 1)
// naming every asset it could not make.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Canvas.h"
#include "Files.h"
#include "Manifest.h"
#include "Painter.h"
#include "PlistWriter.h"
#include "SkeletonWriter.h"
#include "SoundWriter.h"

namespace {

using assetgen::json;

void copyFont(const json& entry, const std::string& outDir) {
    const std::string name = entry.at("name");
    std::string tried;
    for (const json& source : entry.at("sources")) {
        std::string path = source.get<std::string>();
        if (assetgen::fileExists(path)) {
            assetgen::copyFile(path, outDir + "/" + name);
            return;
        }
        tried += "\n  " + path;
    }
    throw std::runtime_error("no font file to copy as " + name + "; tried:" + tried +
                             "\n  (install fonts-liberation and fonts-dejavu-core: scripts/setup)");
}

struct Job {
    std::string name, kind;
    std::function<void()> run;
};

std::vector<Job> jobsFor(const assetgen::Manifest& manifest, const std::string& outDir) {
    std::vector<Job> jobs;
    for (const json& e : manifest.assets()) {
        const std::string kind = e.at("kind"), name = e.at("name");
        std::function<void()> run;
        if (kind == "picture")
            run = [&manifest, &e, outDir] { assetgen::paintPicture(manifest, e, outDir); };
        else if (kind == "skeleton")
            run = [&manifest, &e, outDir] { assetgen::writeSkeleton(manifest, e, outDir); };
        else if (kind == "particle")
            run = [&e, outDir] { assetgen::writeParticle(e, outDir); };
        else if (kind == "shapes")
            run = [&e, outDir] { assetgen::writeShapes(e, outDir); };
        else if (kind == "strings")
            run = [&e, outDir] { assetgen::writeStrings(e, outDir); };
        else if (kind == "font")
            run = [&e, outDir] { copyFont(e, outDir); };
        else if (kind == "sound")
            run = [&e, outDir] { assetgen::writeSound(e, outDir); };
        else
            throw std::runtime_error("asset " + name + " has an unknown kind \"" + kind + "\"");
        jobs.push_back({name, kind, std::move(run)});
    }
    // The slowest kinds first, so that no long job starts last.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
        auto rank = [](const std::string& k) { return k == "skeleton" ? 0 : k == "sound" ? 1 : 2; };
        return rank(a.kind) < rank(b.kind);
    });
    return jobs;
}

int usage() {
    std::fprintf(stderr, "usage: asset_generator --manifest FILE --out DIR [--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, outDir;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--manifest") && i + 1 < argc)
            manifestPath = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outDir = argv[++i];
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else
            return usage();
    }
    if (manifestPath.empty() || outDir.empty()) return usage();

    auto start = std::chrono::steady_clock::now();
    std::vector<Job> jobs;
    assetgen::Manifest manifest;
    try {
        manifest = assetgen::Manifest::load(manifestPath);
        std::filesystem::create_directories(outDir);
        jobs = jobsFor(manifest, outDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "asset_generator: %s\n", e.what());
        return 1;
    }

    // Font lookup sets up state shared by every picture on first use: do it before the workers start.
    assetgen::Canvas(64, 32).label("Aa", 0, 0, 64, 32);

    std::atomic<size_t> next{0};
    std::mutex failuresLock;
    std::vector<std::string> failures;
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            try {
                jobs[i].run();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> lock(failuresLock);
                failures.push_back(jobs[i].name + ": " + e.what());
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::min<size_t>(threads, jobs.size()); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& f : failures) std::fprintf(stderr, "asset_generator: %s\n", f.c_str());
    std::map<std::string, int> counts;
    for (const Job& j : jobs) ++counts[j.kind];
    std::string summary;
    for (const auto& [kind, n] : counts)
        summary += (summary.empty() ? "" : ", ") + std::to_string(n) + " " + kind;
    std::printf("asset_generator: %zu assets (%s) into %s in %.2f s on %zu threads%s\n", jobs.size(),
                summary.c_str(), outDir.c_str(), seconds, pool.size(),
                failures.empty() ? "" : ", with failures");
    return failures.empty() ? 0 : 1;
}
