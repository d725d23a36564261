/*
 * Registers desktop answers for the game's Java host calls in the HostRegistry, under class name,
 * method name and JNI signature. The handlers run later, when the game makes a call; they get its
 * arguments as strings and return a string, which is empty for the void methods.
 */
#include "HostApp.h"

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
    // "Image_Save.png" passes; "../x" fails on the slash, and an empty name, as firstArg gives
    // when there are no arguments, is refused too.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

void installDesktopHost(const std::string& writableDir, std::function<void()> onExitRequest) {
    HostRegistry& host = HostRegistry::getInstance();
    const HostSettings& s = hostSettings();
    const std::string activity = s.hostActivityClass;
    // JNI writes a returned object as L, the class path and a semicolon: a/b/C gives "()La/b/C;".
    const std::string returnsActivity = "()L" + activity + ";";

    for (const char* method : {"getInstance", "showMore", "hideMore", "mainScreenTrue", "mainScreenFalse"}) {
        std::string name = method;
        // Of these methods "getInstance" alone carries the exit request; the others get an empty
        // function, which the handler tests for before calling.
        std::function<void()> answer = name == "getInstance" ? onExitRequest : std::function<void()>();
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

    host.install(s.jniBridgeClass, "SaveImageAndroidJNI", kStringArgument,
                 [](const std::vector<std::string>& args) {
                     log("Host: share sheet for %s", firstArg(args).c_str());
                     saveShareCallback();
                     return std::string();
                 });
    // Copied into the handler below, which outlives this call and its reference parameter.
    const fs::path writable(writableDir);
    host.install(s.jniBridgeClass, "SaveImageToGallery", kStringArgument,
                 [writable](const std::vector<std::string>& args) {
                     std::string name = firstArg(args);
                     if (!plainName(name)) {
                         log("Host: refused to save \"%s\" to the gallery", name.c_str());
                         return std::string();
                     }
                     // The gallery is a sibling of the writable folder: data/writable leads to
                     // data/gallery.
                     fs::path gallery = writable.parent_path() / "gallery";
                     std::error_code ec;
                     fs::create_directories(gallery, ec);
                     // Overwriting is needed because the game saves under the same name again. One
                     // check of `ec` is enough for both steps: without the folder the copy fails
                     // as well.
                     fs::copy_file(writable / name, gallery / name, fs::copy_options::overwrite_existing, ec);
                     if (ec)
                         log("Host: could not save %s to the gallery: %s", name.c_str(),
                             ec.message().c_str());
                     else
                         log("Host: saved %s to the gallery", name.c_str());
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
