#include "HostApp.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/assets/FileUtils.h"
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
    // "Image_Save.png" passes; "../x" fails on the slash, and an empty name, as firstArg gives
    // when there are no arguments, is refused too.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Copies `from` into `gallery` under a new numbered name: its stem, a dash,
// one above the highest number already there (four digits, more past 9999),
// and its extension. That name, or empty with `why` set. The copy is whole
// on the disk before it takes the name, so a kill mid-copy leaves no broken
// picture under one; a name taken meanwhile (another run saving into the
// same gallery) is passed over, never overwritten.
std::string keepInGallery(const fs::path& from, const fs::path& gallery, const std::string& name,
                          std::string& why) {
    const std::string aside = FileUtils::copyAside(from.string(), gallery.string(), name, why);
    if (aside.empty()) return "";
    const fs::path plain(name);
    std::error_code ec;
    const std::string kept = FileUtils::moveToNextNumber(aside, gallery.string(), plain.stem().string() + "-",
                                                         plain.extension().string(), 4, 1, ec);
    if (kept.empty()) {
        ::unlink(aside.c_str());
        why = ec.message();
        return "";
    }
    FileUtils::syncFolder(gallery.string());
    return kept;
}

}  // namespace

std::string galleryFolderFor(const std::string& writableDir) {
    // "w/", "w//" and "w/./" name the folder w, as "w" does: its parent is
    // the gallery's, not w itself.
    fs::path folder = fs::path(writableDir).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    return (folder.parent_path() / "gallery").string();
}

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
    // Before any save: a copy left aside was cut short by the end of a run.
    const fs::path gallery = galleryFolderFor(writableDir);
    if (const int removed = FileUtils::removeTemporaryFilesIn(gallery.string()); removed > 0)
        logWarning("Host: removed %d unfinished cop%s from the gallery %s (a run ended while saving)",
                   removed, removed == 1 ? "y" : "ies", gallery.c_str());
    host.install(s.jniBridgeClass, "SaveImageAndroidJNI", kStringArgument,
                 [writable, shared = hooks.onShareSheet](const std::vector<std::string>& args) {
                     const std::string name = firstArg(args);
                     log("Host: share sheet for %s", name.c_str());
                     if (shared && plainName(name)) shared((writable / name).string());
                     saveShareCallback();
                     return std::string();
                 });
    host.install(s.jniBridgeClass, "SaveImageToGallery", kStringArgument,
                 [writable, gallery, kept = hooks.onPictureKept](const std::vector<std::string>& args) {
                     std::string name = firstArg(args);
                     if (!plainName(name)) {
                         logWarning("Host: refused to save \"%s\" to the gallery", name.c_str());
                         return std::string();
                     }
                     std::error_code ec;
                     fs::create_directories(gallery, ec);
                     std::string why;
                     const std::string copy = keepInGallery(writable / name, gallery, name, why);
                     if (copy.empty()) {
                         logError("Host: could not save %s to the gallery: %s", name.c_str(), why.c_str());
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
