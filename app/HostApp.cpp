#include "HostApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/HostRegistry.h"
#include "host/GoogleAnalytics.h"
#include "host/HostSettings.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr const char* kStringArgument = "(Ljava/lang/String;)V";

std::string firstArg(const std::vector<std::string>& args) {
    return args.empty() ? std::string() : args.front();
}

// Only plain names inside the writable folder may be copied out of it.
bool plainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The name the gallery gives the next copy of `name`: its stem, a dash, one
// above the highest number already there (four digits, more past 9999), and
// its extension.
std::string nextGalleryName(const std::string& gallery, const std::string& name) {
    const fs::path plain(name);
    const std::string stem = plain.stem().string() + "-", extension = plain.extension().string();
    unsigned long highest = 0;
    std::error_code ec;
    for (fs::directory_iterator it(gallery, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string other = it->path().filename().string();
        if (other.size() <= stem.size() + extension.size() || other.compare(0, stem.size(), stem) != 0 ||
            other.compare(other.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        const std::string digits = other.substr(stem.size(), other.size() - stem.size() - extension.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        highest = std::max(highest, std::stoul(digits));
    }
    char number[16];
    std::snprintf(number, sizeof number, "%04lu", highest + 1);
    return stem + number + extension;
}

// Copies `from` into `gallery` under a new numbered name; that name, or
// empty with `ec` set. A name taken meanwhile (another run saving into the
// same gallery) is passed over, never overwritten.
std::string keepInGallery(const fs::path& from, const fs::path& gallery, const std::string& name,
                          std::error_code& ec) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string kept = nextGalleryName(gallery.string(), name);
        ec.clear();
        if (fs::copy_file(from, gallery / kept, fs::copy_options::none, ec)) return kept;
        if (ec != std::errc::file_exists) return "";
    }
    return "";
}

}  // namespace

void installDesktopHost(const std::string& writableDir, DesktopHostHooks hooks) {
    HostRegistry& host = HostRegistry::getInstance();
    const HostSettings& s = hostSettings();
    const std::string activity = s.hostActivityClass;
    const std::string returnsActivity = "()L" + activity + ";";

    for (const char* method : {"getInstance", "showMore", "hideMore", "mainScreenTrue", "mainScreenFalse"}) {
        std::string name = method;
        std::function<void()> answer = name == "getInstance" ? hooks.onExitRequest : std::function<void()>();
        host.install(activity, name, returnsActivity, [name, answer](const std::vector<std::string>&) {
            log("Host: %s", name.c_str());
            if (answer) answer();
            return std::string("activity");
        });
    }
    host.install(activity, "call_multilang", kStringArgument, [](const std::vector<std::string>& args) {
        log("Host: language ID %s", firstArg(args).c_str());
        return std::string();
    });

    const fs::path writable(writableDir);
    host.install(s.jniBridgeClass, "SaveImageAndroidJNI", kStringArgument,
                 [writable, shared = hooks.onShareSheet](const std::vector<std::string>& args) {
                     const std::string name = firstArg(args);
                     log("Host: share sheet for %s", name.c_str());
                     if (shared && plainName(name)) shared((writable / name).string());
                     saveShareCallback();
                     return std::string();
                 });
    host.install(s.jniBridgeClass, "SaveImageToGallery", kStringArgument,
                 [writable, kept = hooks.onPictureKept](const std::vector<std::string>& args) {
                     std::string name = firstArg(args);
                     if (!plainName(name)) {
                         logWarning("Host: refused to save \"%s\" to the gallery", name.c_str());
                         return std::string();
                     }
                     fs::path gallery = writable.parent_path() / "gallery";
                     std::error_code ec;
                     fs::create_directories(gallery, ec);
                     const std::string copy = keepInGallery(writable / name, gallery, name, ec);
                     if (copy.empty()) {
                         logError("Host: could not save %s to the gallery: %s", name.c_str(),
                                  ec.message().c_str());
                     } else {
                         log("Host: saved %s to the gallery as %s", name.c_str(), copy.c_str());
                         if (kept) kept((gallery / copy).string());
                     }
                     return std::string();
                 });

    for (const char* method : {"setTrackerWithTrackingId", "sendScreen"}) {
        std::string name = method;
        host.install(s.analyticsClass, name, kStringArgument, [name](const std::vector<std::string>& args) {
            log("Analytics: %s %s", name.c_str(), firstArg(args).c_str());
            return std::string();
        });
    }
}
