/*
 * Finds files by name in a list of search folders and a writable folder, reads them up to a size
 * bound, converts property lists to and from Value trees, and replaces saved files in one step. A
 * read goes through resolve, which sorts a name into found, missing or refused, and then checks
 * the opened descriptor itself. A write fills a hidden temporary file in the target's own folder
 * and renames it into place, so a failed write leaves the old file as it was. The lookup cache and
 * the last write failure are shared state that const methods change too.
 */
#include "engine/assets/FileUtils.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <utility>

#include "engine/assets/PlistGuard.h"
#include "engine/base/Events.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01).
constexpr double kPlistEpochOffset = 978307200.0;

// Compares whole components between slashes, so "a/../b" and ".." are caught while "a..b" and
// "..." pass. After the last component start becomes size + 1, which ends the loop.
bool hasParentComponent(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// Makes the path absolute, folds "." and ".." as text without following links, and ends it with a
// slash: "assets/../data" seen from /game becomes "/game/data/". The prefix tests rely on that
// slash, since "/data" would otherwise match "/database/x" too. An empty path stays empty.
std::string asFolder(const std::string& path) {
    if (path.empty()) return "";
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    std::string s = p.lexically_normal().string();
    if (s.back() != '/') s += '/';
    return s;
}

// An empty prefix matches nothing; otherwise an empty writable folder would make every path count
// as inside it.
bool startsWith(const std::string& s, const std::string& prefix) {
    return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

// Follows symbolic links, and gives false instead of throwing when the path cannot be examined.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

constexpr const char* kRefused = "refused, outside the asset and writable folders";

// What stands under a name instead of a regular file.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

std::string notRegular(mode_t mode) { return std::string("is not a regular file (") + kindOf(mode) + ")"; }

std::string cannotRead(int err) { return std::string("cannot be read (") + std::strerror(err) + ")"; }

// Opens what a lookup found and checks what was opened: its descriptor, with
// `st` filled in, or -1 with `problem` saying why not. Non-blocking, so that a
// FIFO swapped in since the lookup cannot stall the open.
int openRegular(const std::string& path, struct stat& st, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = cannotRead(errno);
        return -1;
    }
    // fstat asks about the open descriptor, not the name, so the answer holds for the very file
    // that will be read, even if the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0)
        problem = cannotRead(errno);
    else if (!S_ISREG(st.st_mode))
        problem = notRegular(st.st_mode);
    // Success is judged by `problem` still being empty, so callers must pass it in empty.
    if (problem.empty()) return fd;
    ::close(fd);
    return -1;
}

FileUtils::SyncCall& syncCall() {
    // A local static is set on first use, so the order in which other statics are initialised does
    // not matter. The returned reference lets setSyncCall replace the value.
    static FileUtils::SyncCall call = ::fsync;
    return call;
}

std::string defaultWritablePath() {
    // A variable that is set but empty is treated as unset. With only HOME=/home/me the folder
    // lies under /home/me/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/icetruck/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/icetruck/";
    return (fs::temp_directory_path() / "icetruck").string() + "/";
}

Value integerValue(int64_t v) {
    // Both bounds are included: 2147483647 stays an integer, 2147483648 becomes a double. A double
    // holds every whole number exactly only up to 2^53.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return Value(static_cast<int>(v));
    return Value(static_cast<double>(v));  // keeps the magnitude where int cannot
}

// Takes over a buffer the plist getter allocated and frees it, so the pointer is dead after the
// call. Null becomes an empty string.
std::string takeString(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// Copies the tree, recursing into arrays and dictionaries, and keeps no pointer into it, so the
// caller can free the node afterwards. A node type without a case becomes a null Value.
Value fromPlist(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // Signed integers are stored as their 64-bit two's complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // The cast brings the sign back: 64 one bits read as -1.
            return integerValue(static_cast<int64_t>(u));
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            return integerValue(static_cast<int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            // By pointer: the copying getter aborts on a string that holds a
            // NUL byte, which a damaged XML file can carry (the parser keeps
            // nothing after it).
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            // strnlen stops at the first NUL or at the length, whichever comes first, so 5 bytes
            // "ab", NUL, "cd" give "ab".
            return Value(s ? std::string(s, strnlen(s, static_cast<size_t>(length))) : std::string());
        }
        case PLIST_KEY: {
            char* s = nullptr;
            plist_get_key_val(node, &s);
            return Value(takeString(s));
        }
        case PLIST_DATA: {
            char* d = nullptr;
            uint64_t len = 0;
            plist_get_data_val(node, &d, &len);
            // Built with an explicit length, so zero bytes inside the data are kept.
            std::string bytes(d ? d : "", d ? static_cast<size_t>(len) : 0);
            std::free(d);
            return Value(std::move(bytes));
        }
        case PLIST_DATE: {
            // Seconds since the Unix epoch, so that callers need not know the
            // property-list epoch.
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // A stored 0 seconds and 500000 microseconds give 978307200.5, half a second into
            // 2001.
            return Value(static_cast<double>(sec) + usec / 1e6 + kPlistEpochOffset);
        }
        case PLIST_ARRAY: {
            ValueVector out;
            uint32_t n = plist_array_get_size(node);
            out.reserve(n);
            for (uint32_t i = 0; i < n; ++i) out.push_back(fromPlist(plist_array_get_item(node, i)));
            return Value(std::move(out));
        }
        case PLIST_DICT: {
            ValueMap out;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t val = nullptr;
                plist_dict_next_item(node, it, &key, &val);
                // A null key marks the end of the dictionary. Each key is a copy that takeString
                // frees, while the value still belongs to the dictionary and must not be freed
                // here.
                if (!key) break;
                out[takeString(key)] = fromPlist(val);
            }
            std::free(it);
            return Value(std::move(out));
        }
        default:
            return Value();
    }
}

// Null values have no property-list form and are left out.
plist_t toPlist(const Value& v) {
    switch (v.getType()) {
        case Value::Type::BOOLEAN:
            return plist_new_bool(v.asBool() ? 1 : 0);
        case Value::Type::INTEGER:
            // Widened as a signed number first, so -1 is stored as 64 one bits and fromPlist reads
            // -1 again.
            return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(v.asInt())));
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return plist_new_real(v.asDouble());
        case Value::Type::STRING:
            return plist_new_string(v.asString().c_str());
        case Value::Type::VECTOR: {
            plist_t a = plist_new_array();
            // The array takes ownership of each appended node. A null member is skipped and later
            // ones move up: [1, null, 2] is written as [1, 2].
            for (const auto& item : v.asValueVector())
                if (plist_t p = toPlist(item)) plist_array_append_item(a, p);
            return a;
        }
        case Value::Type::MAP: {
            // Sorted keys keep the written file the same for the same contents.
            const auto& map = v.asValueMap();
            // Pointers to the keys are sorted instead of copies; they stay valid because the map
            // is not changed meanwhile.
            std::vector<const std::string*> keys;
            keys.reserve(map.size());
            for (const auto& [k, item] : map) keys.push_back(&k);
            std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
            plist_t d = plist_new_dict();
            for (const auto* k : keys)
                if (plist_t p = toPlist(map.at(*k))) plist_dict_set_item(d, k->c_str(), p);
            return d;
        }
        case Value::Type::NONE:
            break;
    }
    return nullptr;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    // Built on the first call, so the environment variables behind the default writable folder are
    // read then.
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : writablePath_(asFolder(defaultWritablePath())) {}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths)
        if (!p.empty()) searchPaths_.push_back(asFolder(p));
    // Hits found under the old list could name a file the new folders no longer reach, or one that
    // an earlier folder now hides.
    purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) return;
    // Goes to the end of the list, so a file of the same name in an earlier folder wins.
    searchPaths_.push_back(asFolder(path));
    purgeCachedEntries();
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = asFolder(path);
    // With the last failure forgotten, the first failed write in the new folder is logged even if
    // its text is the same.
    lastWriteFailure_.clear();
    purgeCachedEntries();
}

// Compares text only, so `absolute` must already be normalised, as resolve does before it calls
// this.
bool FileUtils::insideKnownFolder(const std::string& absolute) const {
    if (startsWith(absolute, writablePath_)) return true;
    return std::any_of(searchPaths_.begin(), searchPaths_.end(),
                       [&](const std::string& folder) { return startsWith(absolute, folder); });
}

// The order of the steps decides which file wins. A name with ".." is refused outright; an
// absolute one must lie in a known folder and is not searched for; a relative one is tried in the
// cache, the search folders in order, and last the writable folder. An asset therefore hides a
// saved file of the same name. `fullPath` is filled only for Found.
FileUtils::Lookup FileUtils::resolve(const std::string& name, std::string& fullPath) const {
    fullPath.clear();
    if (name.empty()) return Lookup::Missing;
    if (hasParentComponent(name)) return Lookup::Refused;
    if (name.front() == '/') {
        std::string normal = fs::path(name).lexically_normal().string();
        if (!insideKnownFolder(normal)) return Lookup::Refused;
        if (!isRegularFile(normal)) return Lookup::Missing;
        fullPath = normal;
        return Lookup::Found;
    }
    if (auto hit = assetHits_.find(name); hit != assetHits_.end()) {
        // The file may have gone since it was cached, so a hit is checked again; a stale one is
        // erased and the full search follows.
        if (isRegularFile(hit->second)) {
            fullPath = hit->second;
            return Lookup::Found;
        }
        assetHits_.erase(hit);
    }
    for (const auto& folder : searchPaths_) {
        std::string candidate = folder + name;
        if (isRegularFile(candidate)) {
            // Only successes are remembered. A missing name is searched for afresh each time, so a
            // file that turns up later is found.
            assetHits_[name] = candidate;
            fullPath = candidate;
            return Lookup::Found;
        }
    }
    // Saved files are not cached: the game writes them while it runs.
    std::string saved = writablePath_ + name;
    if (isRegularFile(saved)) {
        fullPath = saved;
        return Lookup::Found;
    }
    return Lookup::Missing;
}

// Returns an empty string for a refused and for a missing name alike, but logs only the refusal.
// isFileExist goes through here and logs it too.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string full;
    if (resolve(name, full) == Lookup::Refused)
        logWarning("FileUtils: refused \"%s\": outside the asset and writable folders", name.c_str());
    return full;
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

// Called after a lookup has found nothing; it walks the same candidates in the same order to learn
// the reason. Names that do not exist are passed over, including those whose parent is a file
// (ENOTDIR). If the second search folder holds a folder called "a.png", the answer is "is not a
// regular file (a folder)".
std::string FileUtils::whyMissing(const std::string& name) const {
    std::vector<std::string> candidates;
    if (!name.empty() && name.front() == '/') {
        candidates.push_back(fs::path(name).lexically_normal().string());
    } else if (!name.empty()) {
        for (const auto& folder : searchPaths_) candidates.push_back(folder + name);
        candidates.push_back(writablePath_ + name);
    }
    // The first thing standing under the name, as the lookup met them.
    for (const auto& candidate : candidates) {
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return cannotRead(errno);
        }
    }
    return kNotFound;
}

// An empty result means success and a filled `fullPath`; any other result is the reason, worded to
// end a log line.
std::string FileUtils::find(const std::string& name, std::string& fullPath) const {
    switch (resolve(name, fullPath)) {
        case Lookup::Refused:
            return kRefused;
        case Lookup::Missing:
            return whyMissing(name);
        case Lookup::Found:
            break;
    }
    return "";
}

// Opening the file after the lookup shows up one that exists but cannot be opened, for instance
// for lack of permission; the path is then empty and `problem` says why.
std::string FileUtils::locate(const std::string& name, std::string& problem) const {
    std::string full;
    problem = find(name, full);
    if (!problem.empty()) return "";
    // Opened to tell, never read.
    struct stat st {};
    const int fd = openRegular(full, st, problem);
    if (fd < 0) return "";
    ::close(fd);
    return full;
}

// Returns "" on success, and an empty file is a success with an empty `out`. On failure `out` is
// empty and its memory is given back.
std::string FileUtils::readFile(const std::string& name, std::vector<unsigned char>& out,
                                size_t maxBytes) const {
    out.clear();
    std::string full;
    if (std::string problem = find(name, full); !problem.empty()) return problem;
    // What was opened is checked again before a byte is read.
    struct stat st {};
    std::string problem;
    const int fd = openRegular(full, st, problem);
    if (fd < 0) return problem;
    // Tested before the buffer is sized, so an oversized file costs no memory. A file of exactly
    // maxBytes is accepted.
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        problem = "file too large (" + std::to_string(st.st_size) + " bytes, more than the " +
                  std::to_string(maxBytes) + " allowed)";
    } else {
        // Never more than the size seen, so a file that grows meanwhile
        // cannot take the read past its bound.
        out.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < out.size()) {
            // read may deliver less than asked, so each turn continues at `got` until the buffer
            // is full or the file ends.
            ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = cannotRead(errno);
                break;
            }
            // The file has become shorter than fstat said. What was read is kept: 60 bytes of an
            // expected 100 leave `out` at 60 after the resize below.
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        out.resize(problem.empty() ? got : 0);
    }
    ::close(fd);
    if (!problem.empty()) std::vector<unsigned char>().swap(out);
    return problem;
}

// An empty file and a failed read both give an empty vector; only the failure leaves a log line.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name, size_t maxBytes) const {
    std::vector<unsigned char> data;
    if (std::string problem = readFile(name, data, maxBytes); !problem.empty())
        logError("FileUtils: cannot read \"%s\": %s", name.c_str(), problem.c_str());
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name, size_t maxBytes) const {
    auto data = getDataFromFile(name, maxBytes);
    return std::string(data.begin(), data.end());
}

// Each step runs only while `problem` is empty, so the first failure is the one logged. When this
// returns false `root` is null; when it returns true `root` is a dictionary or an array.
bool FileUtils::loadPlist(const std::string& name, Value& root) const {
    root = Value();
    std::vector<unsigned char> data;
    std::string problem = readFile(name, data, PlistLimits::kMaxFileBytes);
    if (problem.empty() && data.empty()) problem = "empty file";
    if (problem.empty())
        if (const char* guard = plistProblem(data.data(), data.size())) problem = guard;
    if (problem.empty()) {
        plist_t node = nullptr;
        plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()),
                          &node);
        if (node) {
            root = fromPlist(node);
            plist_free(node);
        }
        // Also catches a failed parse, where `node` stays null and `root` with it. A document that
        // is just a string or a number is turned away as well.
        if (root.getType() != Value::Type::MAP && root.getType() != Value::Type::VECTOR) {
            root = Value();
            problem = "malformed property list";
        }
    }
    if (!problem.empty()) {
        logError("FileUtils: cannot load plist \"%s\": %s", name.c_str(), problem.c_str());
        return false;
    }
    return true;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    Value root;
    if (!loadPlist(name, root)) return {};
    if (root.getType() != Value::Type::MAP) {
        logError("FileUtils: plist \"%s\" holds an array, not a dictionary", name.c_str());
        return {};
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    Value root;
    if (!loadPlist(name, root)) return {};
    if (root.getType() != Value::Type::VECTOR) {
        logError("FileUtils: plist \"%s\" holds a dictionary, not an array", name.c_str());
        return {};
    }
    return std::move(root.asValueVector());
}

// Subfolders such as "saves/slot1.plist" are allowed. Barring a leading slash and ".." keeps the
// joined path, read as text, below the writable folder.
std::string FileUtils::writableFullPath(const std::string& name) const {
    if (name.empty() || name.front() == '/' || hasParentComponent(name)) {
        logWarning("FileUtils: refused writable name \"%s\": must be a plain name inside the writable folder",
                   name.c_str());
        return "";
    }
    return writablePath_ + name;
}

namespace {
// write may take fewer bytes than offered, so pointer and count advance by what it took. After
// false, errno still holds the cause, which writeAside reports.
bool writeAll(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Copies the rest of `from` into `to`. The kernel copies without a pass
// through this process; a file system that cannot is copied by hand.
bool copyAll(int from, int to) {
    for (;;) {
        // The null offset makes sendfile read from the descriptor's own position and move it on,
        // by up to 1 MiB a call. If the loop breaks off, the copy by hand below continues from the
        // same place.
        const ssize_t n = ::sendfile(to, from, nullptr, 1 << 20);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        // These two say that the kernel cannot copy between this pair of files; other errors are
        // real and end the copy with errno set.
        if (errno == EINVAL || errno == ENOSYS) break;
        return false;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || !writeAll(to, buffer.data(), static_cast<size_t>(n))) return false;
    }
}

// Fills a new hidden file of `dir` named for `fileName` (temporaryPatternFor),
// so a half-written file never shows under a real name, through `fill`, and
// sends it towards the disk as `durability` asks. "" with its path in
// `temp`, or why it failed (nothing is left then).
std::string writeAside(const fs::path& dir, const std::string& fileName,
                       const std::function<bool(int fd)>& fill, FileUtils::Durability durability,
                       std::string& temp) {
    // The temporary file sits beside its target because rename cannot cross file systems.
    temp = (dir / FileUtils::temporaryPatternFor(fileName)).string();
    // mkstemp creates a new file and overwrites the six X in place, so `temp` then holds the real
    // path.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    // mkstemp makes the file accessible to its owner alone; 0644 lets others read it once it
    // carries its final name.
    bool ok = ::fchmod(fd, 0644) == 0 && fill(fd);
    // The bytes must reach the disk before the caller renames the file, or a power cut could leave
    // the final name on incomplete contents.
    if (ok && durability == FileUtils::Durability::Durable) ok = syncCall()(fd) == 0;
#ifdef SYNC_FILE_RANGE_WRITE
    // Starts the write-back without waiting for it.
    if (ok && durability == FileUtils::Durability::Visible)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    // Saved here because close and unlink can overwrite errno. An error from close counts only if
    // nothing failed before it.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) return {};
    ::unlink(temp.c_str());
    return std::strerror(err);
}

// Writes `bytes` aside and renames the file over `target`. Returns why it
// failed, or "" once the file is in place.
std::string replaceFile(const fs::path& target, const std::vector<unsigned char>& bytes,
                        FileUtils::Durability durability) {
    const fs::path dir = target.parent_path();
    std::string temp;
    const std::string why = writeAside(
        dir, target.filename().string(), [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); },
        durability, temp);
    if (!why.empty()) return why;
    // rename swaps the file in one step, so anyone opening the target gets the whole old file or
    // the whole new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return std::strerror(err);
    }
    if (durability == FileUtils::Durability::Durable)
        FileUtils::syncFolder(dir.string());  // makes the rename itself survive a power cut
    return {};
}
}  // namespace

bool FileUtils::writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                                    Notice notice, Durability durability) const {
    std::string full = writableFullPath(name);
    if (full.empty()) return false;
    fs::path target(full);
    fs::path dir = target.parent_path();
    std::error_code ec;
    // Makes missing parent folders, so a first save works; a folder that already exists is not an
    // error.
    fs::create_directories(dir, ec);
    if (ec) return writeFailed(name, dir.string(), "the folder cannot be made: " + ec.message());
    if (std::string why = replaceFile(target, bytes, durability); !why.empty())
        return writeFailed(name, dir.string(), why);
    // After a success the next failure is logged again, even if it is the same as the last one.
    lastWriteFailure_.clear();
    // Sent only when the file is in place, so a listener can read the new contents at once.
    if (notice == Notice::Announce) emitEvent("file", {{"name", Value(name)}});
    return true;
}

// "save.plist" gives ".save.plist.XXXXXX". isTemporaryName looks for this shape, so the two must
// change together.
std::string FileUtils::temporaryPatternFor(const std::string& fileName) { return "." + fileName + ".XXXXXX"; }

bool FileUtils::isTemporaryName(const std::string& entryName) {
    constexpr size_t kSuffix = 7;  // ".XXXXXX"
    // The shortest match has 9 characters: a dot, one character of the name and the 7 of the
    // suffix, as in ".a.Xy12Zq".
    if (entryName.size() < 1 + 1 + kSuffix || entryName.front() != '.') return false;
    const size_t dot = entryName.size() - kSuffix;
    if (entryName[dot] != '.') return false;
    return std::all_of(entryName.begin() + dot + 1, entryName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// A file still being written looks just like an abandoned one, so this must not run while a save
// is under way.
int FileUtils::removeInterruptedWrites() const {
    const int removed = removeTemporaryFilesIn(writablePath_);
    // A warning, as the gallery's: a save of the last run did not finish.
    if (removed > 0)
        logWarning("FileUtils: removed %d temporary file%s of interrupted saves from %s", removed,
                   removed == 1 ? "" : "s", writablePath_.c_str());
    return removed;
}

int FileUtils::removeTemporaryFilesIn(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    int removed = 0;
    // A folder that cannot be opened sets ec at once and gives 0; an error part way ends the scan
    // with the count so far.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // is_regular_file follows links, so a link to a file passes it and needs the is_symlink
        // test as well.
        std::error_code typeError;
        // Links and folders are never the writer's own, whatever their name.
        if (!isTemporaryName(entry) || !it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

// Tries three ways in turn: a rename that refuses a taken name, a hard link followed by removing
// the old name, and a look followed by a plain rename. A taken name found by any of them comes
// back as EEXIST, which moveToNextNumber needs to go on to another number.
std::error_code FileUtils::moveWithoutReplacing(const std::string& from, const std::string& to) {
    const auto failure = [](int err) { return std::error_code(err, std::generic_category()); };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only these two errors mean that the flag is not supported; any other, a taken name included,
    // is final.
    if (errno != EINVAL && errno != ENOSYS) return failure(errno);
    // A file system without that flag: a hard link refuses a taken name too.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (errno == EEXIST) return failure(EEXIST);
    // Nor links (a folder): the name is looked at just before a plain rename.
    struct stat st {};
    // lstat does not follow links, so a link that points nowhere also counts as a taken name.
    if (::lstat(to.c_str(), &st) == 0) return failure(EEXIST);
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : failure(errno);
}

namespace {
// Whole numbers written without leading zeros, compared as digit strings so
// that no count of digits overflows.
bool lessNumber(const std::string& a, const std::string& b) {
    // Without leading zeros the longer number is the larger, and at equal length text order is
    // number order: "99" is below "100", and "100" below "101".
    return a.size() < b.size() || (a.size() == b.size() && a < b);
}
}  // namespace

// Goes one past the highest number in use and does not fill gaps. With prefix "shot", suffix
// ".png", width 4 and lowest 1, the files shot0007.png and shot0012.png give "0013"; an empty or
// unreadable folder gives "0001".
std::string FileUtils::nextNumberIn(const std::string& folder, const std::string& prefix,
                                    const std::string& suffix, size_t width, unsigned lowest) {
    std::string highest = "0";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than prefix and suffix together, which leaves at least one
        // character for the number and keeps the two from overlapping.
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        // Strips leading zeros but leaves one digit: "0042" becomes "42". For "000" the search
        // finds nothing and min limits the cut to two characters, leaving "0".
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        if (lessNumber(highest, digits)) highest = digits;
    }
    std::string next = highest;
    // Adds one from the right as on paper. In "199" the nines turn to zeros and the 1 goes up,
    // giving "200"; "99" runs out of digits and gets a 1 in front, "100".
    size_t i = next.size();
    while (i > 0 && next[i - 1] == '9') next[--i] = '0';
    if (i == 0)
        next.insert(next.begin(), '1');
    else
        ++next[i - 1];
    // Only ever raises the number: with lowest 10, a next of 3 becomes 10 and a next of 13 stays.
    if (const std::string floor = std::to_string(lowest); lessNumber(next, floor)) next = floor;
    // A number already wider than `width` keeps all its digits.
    if (next.size() < width) next.insert(0, width - next.size(), '0');
    return next;
}

std::string FileUtils::moveToNextNumber(const std::string& from, const std::string& folder,
                                        const std::string& prefix, const std::string& suffix, size_t width,
                                        unsigned lowest, std::error_code& ec) {
    // A number taken between the look and the move (another run numbering
    // in the same folder) is passed over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + nextNumberIn(folder, prefix, suffix, width, lowest) + suffix;
        ec = moveWithoutReplacing(from, (fs::path(folder) / name).string());
        if (!ec) return name;
        // Only a taken name leads to another try, which lists the folder anew. Any other error, or
        // 100 taken names in a row, returns "" with the cause in `ec`.
        if (ec != std::errc::file_exists) break;
    }
    return "";
}

// Returns the finished, synced copy under its temporary name; the caller has to rename or remove
// it. `why` must come in empty, because openRegular judges success by it.
std::string FileUtils::copyAside(const std::string& from, const std::string& folder, const std::string& name,
                                 std::string& why) {
    struct stat st {};
    const int in = openRegular(from, st, why);
    if (in < 0) return "";
    std::string aside;
    why = writeAside(
        folder, name, [in](int fd) { return copyAll(in, fd); }, Durability::Durable, aside);
    ::close(in);
    return why.empty() ? aside : "";
}

// Syncing a folder stores its list of names, which syncing a file does not promise. A failure to
// open or sync is not reported.
void FileUtils::syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    syncCall()(fd);
    ::close(fd);
}

// Hands back the previous call, so that whoever replaces it can restore it.
FileUtils::SyncCall FileUtils::setSyncCall(SyncCall call) { return std::exchange(syncCall(), call); }

// Uses the path as given: unlike writeFileAtomically it makes no folders, sends no event and logs
// every failure. The parent folder must exist.
bool FileUtils::writeFileAtPath(const std::string& path, const std::vector<unsigned char>& bytes,
                                Durability durability) const {
    const std::string why = path.empty() ? "no path" : replaceFile(fs::path(path), bytes, durability);
    if (why.empty()) return true;
    logError("FileUtils: cannot write \"%s\": %s", path.c_str(), why.c_str());
    return false;
}

bool FileUtils::writeFailed(const std::string& name, const std::string& folder,
                            const std::string& why) const {
    // A folder that cannot be written fails every save the same way; one
    // line says so, naming the folder, until a write there works again.
    std::string failure = folder + '\n' + why;
    // The comparison covers folder and cause but not the file name, so saving a.plist and then
    // b.plist to the same full disk logs one line. The result is false either way, which lets
    // callers return this call directly.
    if (failure == lastWriteFailure_) return false;
    lastWriteFailure_ = std::move(failure);
    logError(
        "FileUtils: cannot write \"%s\" into the folder %s: %s; the previous file is kept (later writes that "
        "fail the same way are not logged)",
        name.c_str(), folder.c_str(), why.c_str());
    return false;
}

bool FileUtils::writeStringAtomically(const std::string& name, const std::string& text) const {
    return writeFileAtomically(name, std::vector<unsigned char>(text.begin(), text.end()));
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& name, Notice notice) const {
    plist_t root = toPlist(Value(map));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml) {
        logError("FileUtils: cannot write \"%s\": property list conversion failed", name.c_str());
        return false;
    }
    // Copied so that the library's buffer can be released before the write, whatever its outcome.
    std::vector<unsigned char> bytes(xml, xml + length);
    plist_to_xml_free(xml);
    return writeFileAtomically(name, bytes, notice);
}

// Accepts a plain name or an absolute path, such as one a lookup returned. Both must lie below the
// writable folder, so an asset in a search folder elsewhere is refused. An absolute path with ".."
// takes the second branch and is turned down there.
bool FileUtils::removeFile(const std::string& name) const {
    std::string full;
    if (!name.empty() && name.front() == '/' && !hasParentComponent(name)) {
        full = fs::path(name).lexically_normal().string();
        if (!startsWith(full, writablePath_)) {
            logWarning("FileUtils: refused to remove \"%s\": outside the writable folder", name.c_str());
            return false;
        }
    } else {
        full = writableFullPath(name);
        if (full.empty()) return false;
    }
    std::error_code ec;
    // Also false when there was nothing to remove. An empty folder is removed like a file; one
    // with contents is not.
    return fs::remove(full, ec);
}

}  // namespace engine
