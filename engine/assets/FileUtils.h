#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// Finds and reads the game's files. Assets are looked up by plain name in the
// asset folders, in order, then in the writable folder (the game reads back
// pictures it saved itself by plain name). Names never escape those folders:
// a `..` component, or an absolute path outside them, is refused with a log
// line. Every write goes to the writable folder and replaces the old file
// atomically, so a crash mid-write leaves the previous version whole.
class FileUtils {
public:
    static FileUtils& getInstance();

    // Asset folders, searched in order. Relative folders are taken relative to
    // the current directory at the time they are set.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The app's own folder for saved pictures and settings; always ends with
    // '/'. The folder is created on the first write if it does not exist.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return writablePath_; }

    // Absolute path of an existing file, or "" when it is missing or refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    static constexpr const char* kNotFound = "file not found";
    // Where `name` is, ready to be read: its path, with `problem` empty; or ""
    // with `problem` saying what was found instead: kNotFound when nothing is
    // there, "is not a regular file (a folder)" (a FIFO, a device, ...),
    // "cannot be read (<the system's reason>)", or a refusal. The file is
    // opened to tell, never read.
    std::string locate(const std::string& name, std::string& problem) const;

    static constexpr size_t kNoSizeLimit = SIZE_MAX;
    // Whole file contents; empty plus one log line naming the file when it is
    // missing, refused, not a regular file, unreadable or larger than
    // `maxBytes`. The size is taken from the file system before anything is
    // read, so a file of gigabytes costs no memory.
    std::vector<unsigned char> getDataFromFile(const std::string& name, size_t maxBytes = kNoSizeLimit) const;
    std::string getStringFromFile(const std::string& name, size_t maxBytes = kNoSizeLimit) const;
    // The same read without the log line: empty on success, else what went
    // wrong, for a loader that names the file in its own line.
    std::string readFile(const std::string& name, std::vector<unsigned char>& out,
                         size_t maxBytes = kNoSizeLimit) const;

    // Property lists, XML or binary. A missing, empty or malformed file, one
    // larger than PlistLimits::kMaxFileBytes, or one whose root is of the
    // other kind, gives an empty result and one log line.
    ValueMap getValueMapFromFile(const std::string& name) const;
    ValueVector getValueVectorFromFile(const std::string& name) const;
    // The root of a property list (a map or a vector); false, with one log line
    // naming the file, when it cannot be read or parsed.
    bool loadPlist(const std::string& name, Value& root) const;

    // Where `name` lives in the writable folder; "" (and a log line) for an
    // empty name, an absolute one or one with a `..` component.
    std::string writableFullPath(const std::string& name) const;
    // Writes into the writable folder through a temporary file in the same
    // folder (".NAME.XXXXXX"), renamed over the old file. On failure the old
    // file is untouched and false is returned. Emits a "file" event on success,
    // unless the file is the engine's own bookkeeping (the settings store),
    // which no player or host would notice.
    enum class Notice { Announce, Quiet };
    // Either way the file is whole under its name for every reader when the
    // write returns. `Durable` also waits until file and folder are on the
    // disk, so that a power cut cannot take them back: what the settings store
    // needs. `Visible` only starts the file on its way to the disk and returns:
    // for pictures, which the host reads at once (from memory, whether or not
    // they reached the disk) and which the player can take again, and whose
    // wait for the disk would freeze the frame that takes them.
    enum class Durability { Durable, Visible };
    bool writeFileAtomically(const std::string& name, const std::vector<unsigned char>& bytes,
                             Notice notice = Notice::Announce,
                             Durability durability = Durability::Durable) const;
    // The same write at an absolute path anywhere (the replay's shots), with
    // no event; a failure is logged naming the path.
    bool writeFileAtPath(const std::string& path, const std::vector<unsigned char>& bytes,
                         Durability durability) const;
    bool writeStringAtomically(const std::string& name, const std::string& text) const;
    // Atomic XML property-list write of a map into the writable folder.
    bool writeValueMapToFile(const ValueMap& map, const std::string& name,
                             Notice notice = Notice::Announce) const;
    // Removes a file of the writable folder (a plain name, or an absolute path
    // inside it); assets are never removed.
    bool removeFile(const std::string& name) const;

    // The atomic writer's temporary file for the file `fileName` (no folder):
    // a hidden sibling ".NAME.XXXXXX", whose six X's mkstemp replaces with
    // letters and digits. A write killed before its rename leaves it behind.
    static std::string temporaryPatternFor(const std::string& fileName);
    // Whether an entry name of a folder is such a leftover (".NAME.abc123").
    static bool isTemporaryName(const std::string& entryName);
    // Deletes the leftovers of interrupted writes (regular files named as
    // above) at the top of the writable folder, with one log line when there
    // were any. For start-up, before anything writes there; returns how many.
    int removeInterruptedWrites() const;
    // The same clearing in any folder, without the log line; how many went.
    static int removeTemporaryFilesIn(const std::string& folder);

    // Moves `from` to `to` only while `to` is free: a taken name gives
    // errc::file_exists and nothing moves; nothing is ever replaced. Any kind
    // of entry moves (a link as itself).
    static std::error_code moveWithoutReplacing(const std::string& from, const std::string& to);
    // The decimal number one above the highest N among the entries of
    // `folder` named prefix + N + suffix (N of any count of digits), and at
    // least `lowest`, padded with zeros to `width` digits; 1 when there is none.
    static std::string nextNumberIn(const std::string& folder, const std::string& prefix,
                                    const std::string& suffix, size_t width, unsigned lowest = 1);
    // Moves `from` into `folder` under prefix + N + suffix, N as nextNumberIn
    // gives it, never replacing anything: the name it took, or "" with `ec`
    // set.
    static std::string moveToNextNumber(const std::string& from, const std::string& folder,
                                        const std::string& prefix, const std::string& suffix, size_t width,
                                        unsigned lowest, std::error_code& ec);

    // Copies the regular file at `from` into a hidden file of `folder` named
    // as temporaryPatternFor(name) gives it (so that removeTemporaryFilesIn
    // clears one a kill leaves), on the disk before it returns: its path, or
    // "" with `why`.
    static std::string copyAside(const std::string& from, const std::string& folder, const std::string& name,
                                 std::string& why);
    // Puts the names in `folder` on the disk, so that a file just moved there
    // keeps its new name through a power cut.
    static void syncFolder(const std::string& folder);

    // The call that puts a written file, then its folder, on the disk (fsync
    // for a Durable write): a seam through which tests count the syncs or make
    // one fail. Returns the call it replaces.
    using SyncCall = int (*)(int fd);
    static SyncCall setSyncCall(SyncCall call);

    // Forgets where asset names were found; call after changing the contents
    // of an asset folder.
    void purgeCachedEntries() {
        assetHits_.clear();
        ++lookupGeneration_;
    }
    // Changes whenever the folders are set or the lookups purged, so a loader
    // that remembers names it could not load knows to ask again.
    uint64_t lookupGeneration() const { return lookupGeneration_; }

private:
    FileUtils();

    enum class Lookup { Found, Missing, Refused };
    Lookup resolve(const std::string& name, std::string& fullPath) const;
    bool insideKnownFolder(const std::string& absolute) const;
    // What stands where a lookup found no regular file (kNotFound when nothing).
    std::string whyMissing(const std::string& name) const;
    // Where `name` is found: "" with `fullPath` set, or locate()'s problem
    // when the lookup finds no regular file there.
    std::string find(const std::string& name, std::string& fullPath) const;
    // Logs a failed write (once for a run of the same failure); returns false.
    bool writeFailed(const std::string& name, const std::string& folder, const std::string& why) const;

    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    // Names found in an asset folder; assets do not move during a run, but a
    // hit is still checked before it is used.
    mutable std::unordered_map<std::string, std::string> assetHits_;
    uint64_t lookupGeneration_ = 0;
    mutable std::string lastWriteFailure_;  // folder and reason of the last failed write
};

}  // namespace engine
