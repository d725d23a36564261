/*
 * Turns replay scripts into commands, plays them against a Harness and writes trace events as JSON
 * lines. ReplayReader does the reading: next() cuts one line off the stream, parse() checks it,
 * and the first bad line ends the script for good. parseReplay and readReplayFile collect the
 * commands into a vector, while ReplayFile runs one reader over the file to check it and a second
 * to hand commands out. runReplay pulls commands from a source and steps frames until each is due.
 * An empty error() after next() answers false means a proper end.
 */
#include "engine/testing/Replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "engine/input/EventListener.h"
#include "engine/platform/Random.h"
#include "engine/testing/Harness.h"

namespace engine::testing {

namespace {

// Values beyond these do not fit the types they are read into.
constexpr double kMaxPoint = std::numeric_limits<float>::max();

// A plain decimal number: digits, an optional sign, point and exponent; no
// hexadecimal, no infinities, no NaN, nothing after it.
bool decimal(const std::string& word, double& v) {
    if (word.empty()) return false;
    // The filter comes first because from_chars by itself takes "inf" and "nan".
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' &&
            c != 'E')
            return false;
    const char* first = word.data();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    auto [end, ec] = std::from_chars(first, word.data() + word.size(), v);
    // "1.5.2" stops at the second point, so `end` falls short of the word's end; "1e999" comes
    // back as out of range. Both are refused.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(v);
}

// At most the first 80 bytes of `text`, "..." after when there was more:
// what an error quotes from a line, which a damaged script may make
// megabytes long.
std::string shortened(std::string_view text) {
    // A text of 80 bytes is quoted whole; one of 81 becomes its first 80 bytes and "...".
    constexpr size_t kShown = 80;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown) shown += "...";
    return shown;
}

// Takes a whole blank-separated word before converting it, so "12abc" is refused rather than read
// as 12 with "abc" left for the next field.
bool readNumber(std::istringstream& in, double& v) {
    std::string word;
    return (in >> word) && decimal(word, v);
}

}  // namespace

// Only digits pass, so signs and spaces are refused, while leading zeros are fine ("007" is 7).
// 18446744073709551615 is the largest seed; one more makes from_chars report out of range and
// leave `seed` as it was.
bool parseSeed(const std::string& text, unsigned long long& seed) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return ec == std::errc() && end == text.data() + text.size();
}

// Converts into a local first, so `seconds` keeps its value when the text is refused.
bool parseSeconds(const std::string& text, double& seconds) {
    double v = 0;
    if (!decimal(text, v) || v < 0 || v > kMaxReplaySeconds) return false;
    seconds = v;
    return true;
}

// Works on the stream buffer directly, so the stream's own state flags are neither consulted nor
// set here. An error is sticky: once set, later calls answer false without reading on.
bool ReplayReader::next(ReplayCommand& out) {
    if (!error_.empty()) return false;
    std::streambuf& in = *in_.rdbuf();
    // sgetc only peeks, so the newline that ends the last line does not bring one more, empty
    // line: "1 end\n" is a single line.
    while (left_ > 0 && in.sgetc() != std::streambuf::traits_type::eof()) {
        // A last line without its newline may be a file cut short while it
        // was written (a full disk, a killed writer); if it does not read,
        // that, not what its stump looks like, is what went wrong.
        bool unterminated = true;
        line_.clear();
        // left_ is tested before a byte is taken, so nothing past the limit is consumed. A limit
        // reached inside a line leaves it unterminated, just as the end of the file does.
        for (int ch; left_ > 0 && (ch = in.sbumpc()) != std::streambuf::traits_type::eof();) {
            --left_;
            if (ch == '\n') {
                unterminated = false;
                break;
            }
            line_.push_back(static_cast<char>(ch));
        }
        // Blank lines and comments count too, so the number in an error is the one a text editor
        // shows.
        ++number_;
        switch (parse(unterminated, out)) {
            case Line::Blank:
                // Goes on with the outer while loop, to the next line.
                continue;
            case Line::Command:
                ++commands_;
                return true;
            case Line::Bad:
                return false;
        }
    }
    // Reached only at the end of the input. A script that gave at least one command leaves error_
    // empty, which is how callers tell the end from a failure.
    if (commands_ == 0) error_ = "holds no commands (only blank lines and comments)";
    return false;
}

// Fills a local command and hands it over only when the whole line has been read, so `out` is
// untouched by a blank or bad line.
ReplayReader::Line ReplayReader::parse(bool unterminated, ReplayCommand& out) {
    const std::string& line = line_;
    // With CRLF line ends an empty line still holds "\r", so that counts as blank here; on command
    // lines the word reads below skip it as white space.
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') return Line::Blank;
    std::istringstream in(line);
    ReplayCommand c;
    c.line = number_;
    std::string verb;
    // Every refusal goes through here, which sets error_ and yields Bad in one step. On an
    // unterminated line `what` is dropped for the cut-short message; an unterminated line that
    // reads well never gets here and is accepted.
    auto fail = [&](const std::string& what) {
        error_ = "line " + std::to_string(number_) + ": " +
                 (unterminated ? "cut short (the file ends in the middle of it)" : what) + ": \"" +
                 shortened(line) + "\"";
        return Line::Bad;
    };
    std::string time;
    in >> time;
    if (!decimal(time, c.t) || c.t < 0) return fail("expected a time in seconds");
    if (c.t > kMaxReplaySeconds) return fail("time beyond 24 h of game time (86400 s)");
    // Equal times are allowed, so several commands can enter the same frame, as two fingers going
    // down together do.
    if (c.t < lastT_) return fail("time goes backwards");
    lastT_ = c.t;
    if (!(in >> verb)) return fail("expected a command");
    if (verb == "down" || verb == "move" || verb == "up") {
        double x, y;
        if (!readNumber(in, x) || !readNumber(in, y)) return fail("expected X and Y");
        // Checked before the casts below, since converting a double outside float's range is
        // undefined.
        if (std::fabs(x) > kMaxPoint || std::fabs(y) > kMaxPoint) return fail("X or Y out of range");
        c.point = Vec2(static_cast<float>(x), static_cast<float>(y));
        // Skips trailing blanks and then asks eof(), not the stream's success, because reading Y
        // may already have hit the end. "1 down 5 5" keeps finger 1; "1 down 5 5 2" goes on to
        // read 2.
        if (in >> std::ws; !in.eof()) {
            double finger;
            // The number is read as a double, so "2.0" is finger 2, while 1.5 differs from its
            // floor and is refused.
            if (!readNumber(in, finger) || finger < 1 || finger > ReplayCommand::kMaxFinger ||
                finger != std::floor(finger))
                return fail("expected a finger number from 1 to " +
                            std::to_string(ReplayCommand::kMaxFinger));
            c.finger = static_cast<int>(finger);
        }
        c.kind = verb == "down"   ? ReplayCommand::Kind::Down
                 : verb == "move" ? ReplayCommand::Kind::Move
                                  : ReplayCommand::Kind::Up;
    } else if (verb == "key") {
        double code;
        // The range is tested before the cast to int, which is undefined for values that do not
        // fit.
        if (!readNumber(in, code) || code < 0 || code > INT_MAX || code != std::floor(code))
            return fail("expected a key code");
        c.kind = ReplayCommand::Kind::Key;
        c.code = static_cast<int>(code);
    } else if (verb == "background") {
        c.kind = ReplayCommand::Kind::Background;
    } else if (verb == "foreground") {
        c.kind = ReplayCommand::Kind::Foreground;
    } else if (verb == "shot") {
        if (!(in >> c.name)) return fail("expected a shot name");
        // Keeps the name from leading to another folder when a path is made of it: "../a" and
        // "a/b" are refused, "a.b" passes.
        if (c.name.find('/') != std::string::npos || c.name.find("..") != std::string::npos)
            return fail("a shot name is a plain file name");
        c.kind = ReplayCommand::Kind::Shot;
    } else if (verb == "seed") {
        std::string word;
        // Not read through readNumber: a double holds whole numbers exactly only up to 2^53, so
        // 9007199254740993 would turn into a different seed.
        if (!(in >> word) || !parseSeed(word, c.seed)) return fail("expected a whole seed");
        c.kind = ReplayCommand::Kind::Seed;
    } else if (verb == "end") {
        c.kind = ReplayCommand::Kind::End;
    } else {
        return fail("unknown command \"" + shortened(verb) + "\"");
    }
    // One check for all verbs: whatever they left unread makes the line bad, such as "2 end now"
    // or a word after the finger number.
    std::string extra;
    if (in >> extra) return fail("unexpected \"" + shortened(extra) + "\"");
    out = std::move(c);
    return Line::Command;
}

namespace {

// Appends to `out` without clearing it, and on failure the commands before the bad line stay
// there. `error` is overwritten in either case, with an empty string on success.
bool readAll(ReplayReader& reader, std::vector<ReplayCommand>& out, std::string& error) {
    for (ReplayCommand c; reader.next(c);) out.push_back(c);
    error = reader.error();
    return error.empty();
}

// Opens the script file at `path` for reading when it is within the bound;
// its size comes from the file system, so a file of gigabytes is refused
// before a byte of it is read.
bool openReplayFile(const std::string& path, std::ifstream& in, size_t& size, std::string& error) {
    std::error_code ec;
    // The error_code form reports a missing file through `ec` instead of throwing.
    const uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot be read: " + ec.message();
        return false;
    }
    // A file of exactly kMaxReplayBytes still passes. The shift by 20 turns bytes into MiB for the
    // message: 67108864 becomes 64.
    if (bytes > kMaxReplayBytes) {
        error = "too large for a replay (" + std::to_string(bytes) + " bytes, more than the " +
                std::to_string(kMaxReplayBytes) + " (" + std::to_string(kMaxReplayBytes >> 20) +
                " MiB) allowed)";
        return false;
    }
    // Binary mode, so that the bytes read are the ones the file system counted.
    in.open(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    size = static_cast<size_t>(bytes);
    return true;
}

}  // namespace

bool parseReplay(const std::string& text, std::vector<ReplayCommand>& out, std::string& error) {
    std::istringstream in(text);
    ReplayReader reader(in);
    return readAll(reader, out, error);
}

bool readReplayFile(const std::string& path, std::vector<ReplayCommand>& out, std::string& error) {
    out.clear();
    std::ifstream in;
    size_t size = 0;
    if (!openReplayFile(path, in, size, error)) return false;
    // Never more than the size seen: a file that grows meanwhile cannot take
    // the read past the bound.
    ReplayReader reader(in, size);
    return readAll(reader, out, error);
}

// Reads the file twice, so that a mistake on its last line is found before the first command is
// played, and so that takesShots() is known in advance.
bool ReplayFile::open(const std::string& path, std::string& error) {
    // Dropped first because it refers to in_. If opening then fails, there is no reader, next()
    // answers false and error() is empty; the reason is only in this call's `error`.
    reader_.reset();
    in_.close();
    size_t size = 0;
    if (!openReplayFile(path, in_, size, error)) return false;
    ReplayReader check(in_, size);
    takesShots_ = false;
    // The loop runs on after the first shot, because reading every line is also what checks the
    // script.
    for (ReplayCommand c; check.next(c);) takesShots_ = takesShots_ || c.kind == ReplayCommand::Kind::Shot;
    if (!check.error().empty()) {
        error = check.error();
        return false;
    }
    // clear() goes before seekg(), which does nothing on a stream in a failed state.
    in_.clear();
    in_.seekg(0);
    // A new reader starts line numbers, times and the command count afresh. It keeps the size seen
    // at opening, so bytes appended since then are not played.
    reader_.emplace(in_, size);
    return true;
}

bool ReplayFile::next(ReplayCommand& out) { return reader_ && reader_->next(out); }

const std::string& ReplayFile::error() const {
    // Gives the returned reference something that outlives the call when no reader exists.
    static const std::string none;
    return reader_ ? reader_->error() : none;
}

// The ordered JSON type keeps keys as inserted, so "t" and "ev" lead and the fields follow in
// their own order. A field with either of those names would replace the value set before it.
std::string TraceWriter::toJsonLine(const TraceEvent& event) {
    // A lambda cannot name itself, so it receives itself as `self` to descend into nested vectors
    // and maps. The return type is spelled out because the branches return different types.
    auto toJson = [](auto&& self, const Value& v) -> nlohmann::ordered_json {
        switch (v.getType()) {
            case Value::Type::BOOLEAN:
                return v.asBool();
            case Value::Type::INTEGER:
                return v.asInt();
            case Value::Type::FLOAT:
            case Value::Type::DOUBLE:
                return v.asDouble();
            case Value::Type::STRING:
                return v.asString();
            case Value::Type::VECTOR: {
                auto arr = nlohmann::ordered_json::array();
                for (const auto& e : v.asValueVector()) arr.push_back(self(self, e));
                return arr;
            }
            case Value::Type::MAP: {
                auto obj = nlohmann::ordered_json::object();
                for (const auto& [k, e] : v.asValueMap()) obj[k] = self(self, e);
                return obj;
            }
            default:
                return nullptr;
        }
    };
    nlohmann::ordered_json j;
    // Four decimals keep frame times short: 1/60 is written as 0.0167.
    j["t"] = std::round(event.t * 10000.0) / 10000.0;
    j["ev"] = event.ev;
    for (const auto& [k, v] : event.fields) j[k] = toJson(toJson, v);
    // An indent of -1 puts everything on one line, and line breaks inside strings are escaped.
    // Bytes that are not valid UTF-8 are replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TraceWriter::write(const TraceEvent& event) {
    // With no class set, host events are written unchanged. A matching one keeps only its time,
    // method and arg.
    if (event.ev == "host" && !analyticsClass_.empty() && event.get("class").asString() == analyticsClass_) {
        TraceEvent a{event.t, "analytics", {{"method", event.get("method")}, {"arg", event.get("arg")}}};
        out_ << toJsonLine(a) << '\n' << std::flush;
        return;
    }
    out_ << toJsonLine(event) << '\n' << std::flush;
}

bool runReplay(Harness& harness, const ReplaySource& commands,
               const std::function<void(const std::string& name)>& shot, const std::function<bool()>& stop) {
    for (ReplayCommand c; commands(c);) {
        // Frames run until the command's time, then the command enters the
        // next frame's input.
        while (harness.now() + Harness::kStep / 2 < c.t) {
            // Asked only when a frame is due, so commands that share a time are all applied
            // without a question in between.
            if (stop && stop()) return false;
            harness.frame();
        }
        switch (c.kind) {
            case ReplayCommand::Kind::Down:
                harness.touchDown(c.point, c.finger);
                break;
            case ReplayCommand::Kind::Move:
                harness.touchMove(c.point, c.finger);
                break;
            case ReplayCommand::Kind::Up:
                harness.touchUp(c.point, c.finger);
                break;
            case ReplayCommand::Kind::Key:
                harness.key(static_cast<EventKeyboard::KeyCode>(c.code));
                break;
            case ReplayCommand::Kind::Background:
                harness.background();
                break;
            case ReplayCommand::Kind::Foreground:
                harness.foreground();
                break;
            case ReplayCommand::Kind::Shot:
                if (shot) shot(c.name);
                break;
            case ReplayCommand::Kind::Seed:
                setRandomSeed(c.seed);
                break;
            // The frames up to the end line's time have run by now, so "5 end" after "3 up 1 1"
            // plays two more seconds. Without an end line the run stops right at the last command,
            // with no frame after it.
            case ReplayCommand::Kind::End:
                return true;
        }
    }
    return true;
}

bool runReplay(Harness& harness, const std::vector<ReplayCommand>& commands,
               const std::function<void(const std::string& name)>& shot, const std::function<bool()>& stop) {
    size_t next = 0;
    return runReplay(
        harness,
        [&](ReplayCommand& c) {
            // Hands out copies in order, leaving the vector as it was. Capturing `next` by
            // reference is fine because the call returns before it goes out of scope.
            if (next == commands.size()) return false;
            c = commands[next++];
            return true;
        },
        shot, stop);
}

}  // namespace engine::testing
