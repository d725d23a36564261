/*
 * Reads a text atlas into pages and regions, then binds each page to a texture. The parser goes
 * line by line with at most one open page and one open region: a line without a colon opens one of
 * them, and a "key: value" line fills the innermost. A region is checked and given its texture
 * coordinates only when it closes, because its keys may come in any order. Where the page size is
 * not known by then, loading the textures supplies it and the coordinates are worked out again.
 */
#include "engine/skeleton/Atlas.h"

#include <charconv>
#include <string_view>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"

namespace engine::spine {

namespace {

// Dropping '\r' lets files with Windows line ends read the same as others.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "a, b, c" -> {"a", "b", "c"}.
std::vector<std::string_view> splitValues(std::string_view value) {
    // Holds at least one part on return: an empty value yields one empty part, so parts[0] can be
    // read without a check. A trailing comma adds an empty part, which parseInts then refuses.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        out.push_back(trim(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// The whole string must be the number: "12px" fails, and so does a value too large for int.
bool parseInt(std::string_view s, int& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && !s.empty();
}

// Reads exactly `n` integers.
bool parseInts(std::string_view value, int n, int* out) {
    // Earlier elements of out may already be written when a later one fails, so callers read into
    // a local array and copy on success.
    auto parts = splitValues(value);
    if (static_cast<int>(parts.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (!parseInt(parts[i], out[i])) return false;
    return true;
}

// Takes the word or the angle, but only 0 and 90; any other angle is a bad value and fails the
// atlas.
bool parseRotate(std::string_view value, bool& rotate) {
    if (value == "true" || value == "90") return rotate = true, true;
    if (value == "false" || value == "0") return rotate = false, true;
    return false;
}

// What became of a "key: value" line: taken, a value that cannot be read (the
// atlas fails), or a key this reader does not know (the line is skipped).
enum class KeyResult { Taken, BadValue, UnknownKey };

KeyResult taken(bool ok) { return ok ? KeyResult::Taken : KeyResult::BadValue; }

KeyResult applyPageKey(AtlasPage& page, std::string_view key, std::string_view value) {
    if (key == "size") {
        int wh[2];
        if (!parseInts(value, 2, wh) || wh[0] < 0 || wh[1] < 0) return KeyResult::BadValue;
        page.width = wh[0], page.height = wh[1];
    } else if (key == "format") {
        page.format = std::string(value);
    } else if (key == "filter") {
        auto parts = splitValues(value);
        // Only the first value counts, and only its beginning: "Linear, Nearest" and
        // "LinearMipMapLinear" are linear, "Nearest, Linear" is not.
        page.linearFilter = parts[0].rfind("Linear", 0) == 0;
    } else if (key == "repeat") {
        // Looks for the letters, so "xy" sets both and "none" sets neither.
        page.repeatX = value.find('x') != std::string_view::npos;
        page.repeatY = value.find('y') != std::string_view::npos;
    } else if (key != "pma" && key != "scale") {  // later formats' keys change nothing here
        return KeyResult::UnknownKey;
    }
    return KeyResult::Taken;
}

// Which of the fields that place a region in its page were read.
struct RegionFields {
    // closeRegion decides from these whether the region can be placed, since a zero in the region
    // itself could be a value that was read or one that never came.
    bool xy = false, size = false, orig = false;
    bool trimmed = false;  // an offset other than 0, 0: the picture is smaller than its original
};

// "bounds" does the work of "xy" and "size" together, and "offsets" that of "offset" and "orig",
// so each sets the same flags as the pair it replaces. A repeated key overwrites the earlier
// value.
KeyResult applyRegionKey(AtlasRegion& region, std::string_view key, std::string_view value,
                         RegionFields& seen) {
    int v[4];
    if (key == "rotate") return taken(parseRotate(value, region.rotate));
    if (key == "xy") {
        if (!parseInts(value, 2, v)) return KeyResult::BadValue;
        region.x = v[0], region.y = v[1];
        seen.xy = true;
    } else if (key == "size") {
        if (!parseInts(value, 2, v) || v[0] < 0 || v[1] < 0) return KeyResult::BadValue;
        region.width = v[0], region.height = v[1];
        seen.size = true;
    } else if (key == "bounds") {
        if (!parseInts(value, 4, v) || v[2] < 0 || v[3] < 0) return KeyResult::BadValue;
        region.x = v[0], region.y = v[1], region.width = v[2], region.height = v[3];
        seen.xy = seen.size = true;
    } else if (key == "orig") {
        if (!parseInts(value, 2, v) || v[0] < 0 || v[1] < 0) return KeyResult::BadValue;
        region.originalWidth = v[0], region.originalHeight = v[1];
        seen.orig = true;
    } else if (key == "offset") {
        if (!parseInts(value, 2, v)) return KeyResult::BadValue;
        region.offsetX = v[0], region.offsetY = v[1];
        seen.trimmed = v[0] != 0 || v[1] != 0;
    } else if (key == "offsets") {
        if (!parseInts(value, 4, v) || v[2] < 0 || v[3] < 0) return KeyResult::BadValue;
        region.offsetX = v[0], region.offsetY = v[1], region.originalWidth = v[2],
        region.originalHeight = v[3];
        seen.orig = true;
        seen.trimmed = v[0] != 0 || v[1] != 0;
    } else if (key == "index") {
        if (!parseInt(value, region.index)) return KeyResult::BadValue;
    } else if (key != "split" && key != "pad") {  // nine-patch data, not used
        return KeyResult::UnknownKey;
    }
    return KeyResult::Taken;
}

// Fills in the original size if none was read, then the texture coordinates. It may run twice for
// one region: at the end of parsing, and again from loadTextures if the page had no size until
// then.
void finishRegion(AtlasRegion& r, bool hasOrig) {
    if (!hasOrig) r.originalWidth = r.width, r.originalHeight = r.height;
    const AtlasPage& p = *r.page;
    // Without a page size there is nothing to divide by; the coordinates wait for loadTextures.
    if (p.width <= 0 || p.height <= 0) return;
    // A rotated region lies on its side in the page, so its sides swap here while width and height
    // stay as read. A 100 x 40 region rotated at 10, 20 on a 200 x 200 page covers 40 x 100: u
    // 0.05 to 0.25, v 0.1 to 0.6.
    int footW = r.rotate ? r.height : r.width;
    int footH = r.rotate ? r.width : r.height;
    // In double: a damaged corner near the int limit must not wrap around.
    r.u = static_cast<float>(static_cast<double>(r.x) / p.width);
    r.v = static_cast<float>(static_cast<double>(r.y) / p.height);
    r.u2 = static_cast<float>((static_cast<double>(r.x) + footW) / p.width);
    r.v2 = static_cast<float>((static_cast<double>(r.y) + footH) / p.height);
}

}  // namespace

// Gives back the reference that loadTextures took for each page.
Atlas::~Atlas() {
    for (auto& p : pages_)
        if (p->texture) p->texture->release();
}

void Atlas::loadTextures() {
    for (auto& p : pages_) {
        // A page that has its texture is passed over, so a second call does not retain it twice
        // and retries only the pages that failed.
        if (p->texture) continue;
        p->texture = TextureCache::getInstance()->addImage(p->textureName);
        if (!p->texture) continue;
        p->texture->retain();
        if (!p->linearFilter) p->texture->setAliasTexParameters();
        // Older atlases leave the size out; the picture has it.
        if (p->width <= 0 || p->height <= 0) {
            p->width = p->texture->getPixelsWide();
            p->height = p->texture->getPixelsHigh();
            // The flag is true because parsing has already settled the original sizes; only the
            // coordinates are still open.
            for (auto& r : regions_)
                if (r->page == p.get()) finishRegion(*r, true);
        }
    }
}

// Null means the file could not be read, was empty or did not parse. A picture that fails to load
// does not fail the atlas: its page just keeps a null texture.
std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Atlas> {
        if (error) *error = "Atlas \"" + file + "\": " + why;
        return nullptr;
    };
    std::vector<unsigned char> bytes;
    std::string problem = FileUtils::getInstance().readFile(file, bytes, kMaxFileBytes);
    if (problem.empty() && bytes.empty()) problem = "empty file";
    if (!problem.empty()) return fail("cannot read the file: " + problem);
    const std::string text(bytes.begin(), bytes.end());
    size_t slash = file.find_last_of('/');
    // Page names are relative to the atlas: "ui/menu.atlas" gives "ui/", and a file without a
    // slash gives an empty folder. The slash is kept because parse simply joins folder and name.
    std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    std::unique_ptr<Atlas> atlas(new Atlas());
    std::string why;
    if (!atlas->parse(text, folder, "Atlas \"" + file + "\"", why)) return fail(why);
    atlas->loadTextures();
    return atlas;
}

// Parses only and loads no textures, so regions on a page without a "size" line have no computed
// coordinates yet.
std::unique_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& folder,
                                             std::string* error) {
    std::unique_ptr<Atlas> atlas(new Atlas());
    std::string why;
    if (!atlas->parse(text, folder, "Atlas", why)) {
        if (error) *error = "Atlas: " + why;
        return nullptr;
    }
    return atlas;
}

bool Atlas::parse(const std::string& text, const std::string& folder, const std::string& source,
                  std::string& error) {
    // Plain pointers into pages_ and regions_. They survive growth of the vectors, which hold
    // owning pointers and not the objects themselves.
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    RegionFields seen;
    int regionLineNo = 0;
    // A damaged line is named, cut short: a fuzzed one may be megabytes long.
    auto warn = [&](int lineNo, std::string_view line, const std::string& what) {
        constexpr size_t kShown = 80;
        std::string shown(line.substr(0, kShown));
        if (line.size() > kShown) shown += "...";
        logWarning("%s: line %d (\"%s\"): %s", source.c_str(), lineNo, shown.c_str(), what.c_str());
    };
    // Runs before every new name, at a blank line and at the end of the text. With no region open
    // it does nothing but reset, so calling it twice in a row is harmless.
    auto closeRegion = [&] {
        // A trimmed region is left out because its original is larger than the picture in the
        // page, so "orig" would take in neighbouring pixels.
        if (region && seen.xy && !seen.size && seen.orig && !seen.trimmed) {
            // An untrimmed region is as large as its original: its "orig"
            // places it where "size" would have.
            region->width = region->originalWidth, region->height = region->originalHeight;
            seen.size = true;
            warn(regionLineNo, region->name,
                 "region \"" + region->name + "\" has no \"size\"; its \"orig\" size used");
        }
        if (region && (!seen.xy || !seen.size)) {
            // Without its corner or its size a region would sample some other
            // part of the page: better missing (and named) than drawn wrong.
            const char* missing = !seen.xy && !seen.size ? "\"xy\" nor \"size\""
                                  : !seen.xy             ? "\"xy\""
                                                         : "\"size\"";
            warn(regionLineNo, region->name,
                 "region \"" + region->name + "\" has no " + missing + ", so it cannot be placed; skipped");
            // The open region is the last one added, so pop_back removes exactly it. This frees
            // the name, which is why the warning comes first.
            regions_.pop_back();
        } else if (region) {
            finishRegion(*region, seen.orig);
        }
        region = nullptr;
        seen = RegionFields{};
    };

    std::string_view all(text);
    int lineNo = 0;
    for (size_t start = 0; start <= all.size();) {
        size_t nl = all.find('\n', start);
        std::string_view raw = all.substr(start, nl == std::string_view::npos ? nl : nl - start);
        // One past the end stops the loop after a last line without a newline. Text that ends in a
        // newline gets one more pass with an empty line, which closes the page.
        start = nl == std::string_view::npos ? all.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = trim(raw);
        // Returns false so that the caller can set the error and leave in one statement.
        auto bad = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what + " (\"" + std::string(line) + "\")";
            return false;
        };

        if (line.empty()) {  // a blank line ends the page
            closeRegion();
            page = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            closeRegion();
            // The same kind of line names a page or a region; what tells them apart is whether a
            // page is open, so a new page needs a blank line before it.
            if (!page) {
                auto p = std::make_unique<AtlasPage>();
                p->name = std::string(line);
                p->textureName = folder + p->name;
                page = p.get();
                pages_.push_back(std::move(p));
            } else {
                auto r = std::make_unique<AtlasRegion>();
                r->name = std::string(line);
                r->page = page;
                region = r.get();
                regionLineNo = lineNo;
                regions_.push_back(std::move(r));
            }
            continue;
        }
        std::string_view key = trim(line.substr(0, colon));
        std::string_view value = trim(line.substr(colon + 1));
        if (!page) return bad("a value outside any page");
        // Once a region is open all keys go to it, so a page's own keys have to stand before its
        // first region. That also means the page size is known by the time a region closes.
        KeyResult result =
            region ? applyRegionKey(*region, key, value, seen) : applyPageKey(*page, key, value);
        if (result == KeyResult::BadValue) return bad("bad value for \"" + std::string(key) + "\"");
        if (result == KeyResult::UnknownKey)
            warn(lineNo, line,
                 "unknown key \"" + std::string(key) + "\", line skipped (" +
                     (region ? "region \"" + region->name + "\"" : "page \"" + page->name + "\"") + ")");
    }
    // The last region has no following name to close it when the text ends without a newline.
    closeRegion();
    if (pages_.empty()) {
        error = "no pages";
        return false;
    }
    return true;
}

// Walks the regions in file order and compares names exactly; of several with the same name the
// first wins. The atlas keeps ownership of the result.
AtlasRegion* Atlas::findRegion(const std::string& name) {
    for (auto& r : regions_)
        if (r->name == name) return r.get();
    return nullptr;
}

}  // namespace engine::spine
