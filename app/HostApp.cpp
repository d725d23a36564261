#include "HostApp.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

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
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::error_code lastError() { return {errno, std::generic_category()}; }

// Copies the file `from` whole into `to`, an open empty file.
bool copyInto(int from, int to) {
    // The kernel copies without a pass through this process; a file system
    // that cannot is copied by hand.
    for (;;) {
        const ssize_t n = ::sendfile(to, from, nullptr, 1 << 20);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ENOSYS) break;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            done += w;
        }
    }
}

// Copies `from` into a hidden file of `gallery` (the atomic writer's kind of
// temporary name, cleared at the next start if a kill leaves it) and waits
// until it is on the disk; its path, or "" with `ec` set.
std::string copyAside(const fs::path& from, const fs::path& gallery, const std::string& name,
                      std::error_code& ec) {
    // Non-blocking: a FIFO under the picture's name must not hold the game.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        ec = lastError();
        return "";
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ec = std::make_error_code(std::errc::not_supported);
        ::close(in);
        return "";
    }
    std::string aside = (gallery / FileUtils::temporaryPatternFor(name)).string();
    const int out = ::mkstemp(aside.data());
    bool ok = out >= 0 && ::fchmod(out, 0644) == 0 && copyInto(in, out) && ::fsync(out) == 0;
    ec = ok ? std::error_code() : lastError();
    if (out >= 0 && ::close(out) != 0 && ok) {
        ok = false;
        ec = lastError();
    }
    ::close(in);
    if (ok) return aside;
    if (out >= 0) ::unlink(aside.c_str());
    return "";
}

// Copies `from` into `gallery` under a new numbered name; that name, or
// empty with `ec` set. The copy is whole on the disk before it takes the
// name, so a kill mid-copy leaves no broken picture under one; a name taken
// meanwhile (another run saving into the same gallery) is passed over, never
// overwritten.
std::string keepInGallery(const fs::path& from, const fs::path& gallery, const std::string& name,
                          std::error_code& ec) {
    const std::string aside = copyAside(from, gallery, name, ec);
    if (aside.empty()) return "";
    // Its stem, a dash, one above the highest number already there (four
    // digits, more past 9999), and its extension.
    const fs::path plain(name);
    const std::string kept = FileUtils::moveToNextNumber(aside, gallery.string(), plain.stem().string() + "-",
                                                         plain.extension().string(), 4, 1, ec);
    if (kept.empty()) {
        ::unlink(aside.c_str());
        return "";
    }
    // The new name itself survives a power cut.
    if (const int folder = ::open(gallery.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return kept;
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
    // Before any save: a copy left aside was cut short by the end of a run.
    const fs::path gallery = writable.parent_path() / "gallery";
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
