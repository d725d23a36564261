#include "engine/assets/PlistGuard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

using Limits = PlistLimits;

// The binary format: "bplist00", the objects, a table of their offsets, and a
// 32-byte trailer saying how wide offsets and references are, how many
// objects there are, which is the root and where the table starts.
class BinaryWalk {
public:
    BinaryWalk(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    const char* run() {
        if (size_ < 8 + 32) return "binary property list too short";
        const unsigned char* t = data_ + size_ - 32;
        offsetSize_ = t[6];
        refSize_ = t[7];
        const uint64_t count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return "binary property list with bad offset or reference sizes";
        tableStart_ = size_ - 32;
        // Every object takes at least one byte between the header and the table.
        if (count == 0 || count > tableStart_ || top >= count || table < 8 || table > tableStart_ ||
            (tableStart_ - table) / offsetSize_ < count)
            return "binary property list with a bad object table";
        objectsEnd_ = static_cast<size_t>(table);
        tableAt_ = static_cast<size_t>(table);
        count_ = static_cast<size_t>(count);
        state_.assign(count_, State{});
        return visit(static_cast<size_t>(top), 1);
    }

private:
    struct State {
        bool done = false;
        bool open = false;  // on the path being walked: a reference back to it is a loop
        uint64_t objects = 0;
        uint64_t bytes = 0;
        int depth = 0;  // container levels from this object down
    };

    static uint64_t be(const unsigned char* p, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
        return v;
    }

    static uint64_t capped(uint64_t a, uint64_t b) {
        const uint64_t cap = uint64_t(1) << 62;
        return a >= cap || b >= cap || a + b >= cap ? cap : a + b;
    }

    // The length that follows a marker whose low nibble is 15: an integer object.
    bool length(size_t& at, uint64_t nibble, uint64_t& out) const {
        if (nibble != 15) {
            out = nibble;
            return true;
        }
        if (at >= objectsEnd_ || (data_[at] >> 4) != 0x1) return false;
        const size_t width = size_t(1) << (data_[at] & 0xf);
        if (width > 8 || objectsEnd_ - at - 1 < width) return false;
        out = be(data_ + at + 1, width);
        at += 1 + width;
        return true;
    }

    bool reference(size_t at, size_t& out) const {
        const uint64_t r = be(data_ + at, refSize_);
        if (r >= count_) return false;
        out = static_cast<size_t>(r);
        return true;
    }

    const char* visit(size_t index, int level) {
        State& s = state_[index];
        if (s.open) return "binary property list refers to itself";
        if (s.done)  // a shared object: its nesting now starts at this level
            return level - 1 + s.depth > Limits::kMaxDepth ? "property list nested too deeply" : nullptr;
        const uint64_t offset = be(data_ + tableAt_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= objectsEnd_) return "binary property list with an object out of bounds";
        size_t at = static_cast<size_t>(offset);
        const unsigned marker = data_[at++];
        const unsigned type = marker >> 4, nibble = marker & 0xf;
        // Levels count containers, as in the XML form, where a leaf is no level.
        if (type >= 0xA && level > Limits::kMaxDepth) return "property list nested too deeply";
        uint64_t n = 0, payload = 0;
        std::vector<size_t> children;
        bool dictionary = false;
        switch (type) {
            case 0x0:  // null, false, true, fill
                break;
            case 0x1:  // integer of 2^n bytes
            case 0x2:  // real of 2^n bytes
                payload = uint64_t(1) << nibble;
                break;
            case 0x3:  // date
                payload = 8;
                break;
            case 0x4:  // data
            case 0x5:  // ASCII string
            case 0x6:  // UTF-16 string, n code units
            case 0x7:  // UTF-8 string
                if (!length(at, nibble, n) || n > objectsEnd_)
                    return "binary property list with a bad length";
                payload = type == 0x6 ? n * 2 : n;
                break;
            case 0x8:  // UID of n + 1 bytes
                payload = nibble + 1;
                break;
            case 0xA:  // array
            case 0xC:  // set
            case 0xD:  // dictionary: n key references, then n value references
                if (!length(at, nibble, n) || n > objectsEnd_)
                    return "binary property list with a bad length";
                dictionary = type == 0xD;
                payload = n * (dictionary ? 2 : 1) * refSize_;
                break;
            default:
                return "binary property list with an unknown object type";
        }
        if (payload > objectsEnd_ - at) return "binary property list with an object out of bounds";
        if (type >= 0xA) {
            children.resize(static_cast<size_t>(payload / refSize_));
            for (size_t i = 0; i < children.size(); ++i)
                if (!reference(at + i * refSize_, children[i]))
                    return "binary property list with a bad reference";
        }
        s.open = true;
        uint64_t objects = 1, bytes = type >= 0xA ? 0 : payload;
        int depth = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            const size_t child = children[i];
            if (dictionary && i < children.size() / 2) {
                if (const char* problem = checkKey(child)) return problem;
            }
            if (const char* problem = visit(child, level + 1)) return problem;
            const State& c = state_[child];
            objects = capped(objects, c.objects);
            bytes = capped(bytes, c.bytes);
            depth = std::max(depth, c.depth);
            if (objects > Limits::kMaxExpandedObjects || bytes > Limits::kMaxExpandedBytes)
                return "binary property list expands beyond its size limit (shared references)";
        }
        State& done = state_[index];  // not invalidated: the table is never resized
        done.open = false;
        done.done = true;
        done.objects = objects;
        done.bytes = bytes;
        done.depth = depth + (type >= 0xA ? 1 : 0);
        return nullptr;
    }

    // Keys must be strings without a NUL character (the library aborts on one).
    const char* checkKey(size_t index) const {
        const uint64_t offset = be(data_ + tableAt_ + index * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= objectsEnd_) return "binary property list with an object out of bounds";
        size_t at = static_cast<size_t>(offset);
        const unsigned marker = data_[at++];
        const unsigned type = marker >> 4;
        uint64_t n = 0;
        if (type != 0x5 && type != 0x6 && type != 0x7)
            return "binary property list with a key that is not a string";
        if (!length(at, marker & 0xf, n) || n > objectsEnd_) return "binary property list with a bad length";
        const uint64_t bytes = type == 0x6 ? n * 2 : n;
        if (bytes > objectsEnd_ - at) return "binary property list with an object out of bounds";
        for (uint64_t i = 0; i < n; ++i) {
            const bool nul =
                type == 0x6 ? data_[at + 2 * i] == 0 && data_[at + 2 * i + 1] == 0 : data_[at + i] == 0;
            if (nul) return "binary property list with a NUL character in a key";
        }
        return nullptr;
    }

    const unsigned char* data_;
    size_t size_;
    size_t offsetSize_ = 0, refSize_ = 0;
    size_t count_ = 0, tableAt_ = 0, tableStart_ = 0, objectsEnd_ = 0;
    std::vector<State> state_;
};

bool startsWith(const unsigned char* p, const unsigned char* end, const char* text) {
    const size_t n = std::strlen(text);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// Counts how deeply <array> and <dict> elements nest. Comments and character
// data sections are skipped; anything else that is not one of those two tags
// does not nest.
const char* xmlProblem(const unsigned char* p, size_t size) {
    const unsigned char* end = p + size;
    int depth = 0;
    uint64_t elements = 0;
    auto skipPast = [&](const unsigned char*& at, const char* closing) {
        const size_t n = std::strlen(closing);
        for (; at < end; ++at)
            if (startsWith(at, end, closing)) {
                at += n;
                return;
            }
    };
    auto isTag = [&](const unsigned char* at, const char* name) {
        if (!startsWith(at, end, name)) return false;
        const unsigned char* after = at + std::strlen(name);
        return after < end && (*after == '>' || *after == ' ' || *after == '\t' || *after == '\n' ||
                               *after == '\r' || *after == '/');
    };
    for (const unsigned char* at = p; at < end;) {
        if (*at != '<') {
            ++at;
            continue;
        }
        if (startsWith(at, end, "<!--")) {
            at += 4;
            skipPast(at, "-->");
            continue;
        }
        if (startsWith(at, end, "<![CDATA[")) {
            at += 9;
            skipPast(at, "]]>");
            continue;
        }
        const bool closing = at + 1 < end && at[1] == '/';
        const unsigned char* name = at + (closing ? 2 : 1);
        const bool container = isTag(name, "array") || isTag(name, "dict");
        const unsigned char* tagEnd = static_cast<const unsigned char*>(std::memchr(at, '>', end - at));
        if (!tagEnd) break;
        if (!closing && ++elements > Limits::kMaxExpandedObjects)
            return "property list with too many objects";
        if (container) {
            if (closing) {
                if (depth > 0) --depth;
            } else if (tagEnd[-1] != '/' && ++depth > Limits::kMaxDepth) {
                return "property list nested too deeply";
            }
        }
        at = tagEnd + 1;
    }
    return nullptr;
}

}  // namespace

const char* plistProblem(const unsigned char* data, size_t size) {
    if (size > Limits::kMaxFileBytes) return "property list file too large";
    if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0) return BinaryWalk(data, size).run();
    return xmlProblem(data, size);
}

}  // namespace engine
