#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Events.h"
#include "engine/base/Types.h"

namespace engine::testing {

class Harness;

// One line of a replay script: "T down X Y", "T move X Y", "T up X Y",
// "T key CODE", "T background", "T foreground", "T shot NAME", "T seed N",
// "T end" (T in seconds, X and Y in design points). A touch line may end with
// its finger number, 1..kMaxFinger ("T down X Y 2"); without one it is finger 1.
struct ReplayCommand {
    enum class Kind { Down, Move, Up, Key, Background, Foreground, Shot, Seed, End };
    double t = 0.0;
    Kind kind = Kind::End;
    static constexpr int kMaxFinger = 10;
    Vec2 point;
    int finger = 1;
    int code = 0;
    unsigned long long seed = 0;
    std::string name;
    int line = 0;
};

// The longest a replay or a headless run may go: 24 h of game time. Longer
// runs are mistakes (a stray digit), and would take days to play.
constexpr double kMaxReplaySeconds = 24 * 3600.0;

// Strict readers shared by replay lines and the command line. A seed is
// decimal digits only, below 2^64; a time is a decimal number of seconds from
// 0 to kMaxReplaySeconds. Anything else ("", "1.5" for a seed, "0x10", "1e30",
// "inf", "nan", trailing text) is refused.
bool parseSeed(const std::string& text, unsigned long long& seed);
bool parseSeconds(const std::string& text, double& seconds);

// The largest replay file read: four times a 200,000-event monkey script
// (about 16 MB), which already reaches the 24 h bound. A hand-written script
// is a few kilobytes.
constexpr size_t kMaxReplayBytes = 64u << 20;

// Reads a script one line at a time, at most `limit` bytes of `in`. Blank
// lines and lines starting with '#' are skipped. It keeps nothing of a line
// once its command is handed out, so a script of any length costs one line.
class ReplayReader {
public:
    explicit ReplayReader(std::istream& in, size_t limit = std::numeric_limits<size_t>::max())
        : in_(in), left_(limit) {}
    // The next command; false at the end of the script, or at the first line
    // that cannot be read with "line N: <what is wrong>" in error() (a last
    // line that does not read and lacks its newline is "cut short"). A script
    // with no command at all is refused at its end.
    bool next(ReplayCommand& out);
    const std::string& error() const { return error_; }

private:
    enum class Line { Blank, Command, Bad };
    Line parse(bool unterminated, ReplayCommand& c);

    std::istream& in_;
    size_t left_;
    std::string line_;
    int number_ = 0;
    size_t commands_ = 0;
    double lastT_ = 0.0;
    std::string error_;
};

// Parses a whole script with ReplayReader's rules; false with its error.
bool parseReplay(const std::string& text, std::vector<ReplayCommand>& out, std::string& error);
// Reads the script file at `path` (at most kMaxReplayBytes, its size checked
// before it is read) and parses it; false with "cannot be read: <why>", "too
// large for a replay (...)" or the reader's error in `error`.
bool readReplayFile(const std::string& path, std::vector<ReplayCommand>& out, std::string& error);

// A script file played as it is read, so that a run of any length holds one
// command at a time: open() checks the whole file, keeping none of it, and
// next() reads it again from its start.
class ReplayFile {
public:
    // False with readReplayFile's errors; nothing is to be played then.
    bool open(const std::string& path, std::string& error);
    bool takesShots() const { return takesShots_; }
    // The next command; false at the end, or when the file no longer reads
    // as it did when it was opened (error() says where).
    bool next(ReplayCommand& out);
    const std::string& error() const;

private:
    std::ifstream in_;
    std::optional<ReplayReader> reader_;
    bool takesShots_ = false;
};

// Writes one JSON object per line: {"t":..,"ev":..,<fields>}. Host calls to
// the analytics class come out as "analytics" events with method and arg.
// Each line is flushed as it is written, so a run that is killed leaves a
// trace complete up to its last event.
class TraceWriter {
public:
    explicit TraceWriter(std::ostream& out) : out_(out) {}
    void setAnalyticsClass(std::string className) { analyticsClass_ = std::move(className); }
    void write(const TraceEvent& event);
    static std::string toJsonLine(const TraceEvent& event);

private:
    std::ostream& out_;
    std::string analyticsClass_;
};

// Where a run takes its commands from: fills in the next one, or answers
// false when there is none left.
using ReplaySource = std::function<bool(ReplayCommand& next)>;

// Plays the commands against a booted harness at its fixed step, up to the
// last command (or its end line). `shot` is called for each shot line with
// its name. `stop`, when given, is asked before every frame; the run ends as
// soon as it answers true. Returns false when it was stopped that way.
bool runReplay(Harness& harness, const ReplaySource& commands,
               const std::function<void(const std::string& name)>& shot,
               const std::function<bool()>& stop = {});
bool runReplay(Harness& harness, const std::vector<ReplayCommand>& commands,
               const std::function<void(const std::string& name)>& shot,
               const std::function<bool()>& stop = {});

}  // namespace engine::testing
