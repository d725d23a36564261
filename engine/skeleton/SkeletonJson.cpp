/*
 * Turns the text of a skeleton JSON document into a SkeletonData in one pass over a parsed tree.
 * Reading a file loads its bytes, hands them to the text reader and puts the file name in front of
 * its error. The text reader parses, then a Reader fills the data in a fixed order: bones, slots,
 * skins, animations, since each stage looks up names stored by earlier ones. Stages report by
 * returning a string, empty for success, and the first message ends the read, so a caller gets
 * complete data or null.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/FileUtils.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/RegionAttachment.h"

namespace engine::spine {

namespace {

// Ordered, so that animations keep the order of the file.
using json = nlohmann::ordered_json;

// --- field helpers: a missing field or one of the wrong type reads as the
// default, so that a hand-edited file with a stray value still loads ---

const json* member(const json& object, const char* key) {
    // The result points into the parsed document, so it holds only while that document is alive
    // and unchanged.
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Integers pass as well as fractions; a number written in quotes does not and reads as the
// fallback.
float number(const json& object, const char* key, float fallback) {
    const json* v = member(object, key);
    return v && v->is_number() ? v->get<float>() : fallback;
}

std::string text(const json& object, const char* key, const std::string& fallback = "") {
    const json* v = member(object, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool flag(const json& object, const char* key, bool fallback) {
    const json* v = member(object, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// Upper and lower case both count; -1 marks a character that is no hex digit, which color() tests
// for before using the value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" or "RRGGBB"; anything else reads as white.
Color color(const json& object, const char* key) {
    std::string hex = text(object, key);
    if (hex.size() != 8 && hex.size() != 6) return {};
    // Six digits fill only the first three channels, so alpha keeps the 1 set here and the colour
    // is opaque.
    float channels[4] = {1.f, 1.f, 1.f, 1.f};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        // Index i steps over digit pairs, so i / 2 is the channel. "FF8000" gives 255 / 255 = 1,
        // then 8 * 16 + 0 = 128, which is about 0.502, then 0.
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// 3.7 writes "curve": [cx1, cy1, cx2, cy2]; 3.8 writes "curve": cx1 with
// "c2", "c3", "c4" beside it. Both write "curve": "stepped".
Curve curveOf(const json& key) {
    const json* c = member(key, "curve");
    if (!c) return Curve::linear();
    if (c->is_string()) return *c == "stepped" ? Curve::stepped() : Curve::linear();
    // Absent control values fall back to 0, 1, 1, so a key with only "curve": 0.25 becomes
    // bezier(0.25, 0, 1, 1).
    if (c->is_number())
        return Curve::bezier(c->get<float>(), number(key, "c2", 0.f), number(key, "c3", 1.f),
                             number(key, "c4", 1.f));
    // The size test has to come first, because begin() + 4 would run past the end of a shorter
    // array. Elements after the fourth are ignored, and a short or non-numeric array ends up
    // linear.
    if (c->is_array() && c->size() >= 4 &&
        std::all_of(c->begin(), c->begin() + 4, [](const json& v) { return v.is_number(); }))
        return Curve::bezier((*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(),
                             (*c)[3].get<float>());
    return Curve::linear();
}

// The "transform" string wins over the old flags, which are consulted only when it is missing or
// is none of the four names below.
TransformMode transformModeOf(const json& bone) {
    std::string mode = text(bone, "transform");
    if (mode == "onlyTranslation") return TransformMode::OnlyTranslation;
    if (mode == "noRotationOrReflection") return TransformMode::NoRotationOrReflection;
    if (mode == "noScale") return TransformMode::NoScale;
    if (mode == "noScaleOrReflection") return TransformMode::NoScaleOrReflection;
    // Exports before 3.5 wrote two flags instead.
    if (!flag(bone, "inheritRotation", true)) return TransformMode::NoRotationOrReflection;
    // Reached only when rotation is inherited: a bone with both flags false has already returned
    // NoRotationOrReflection, as one mode cannot express the two.
    if (!flag(bone, "inheritScale", true)) return TransformMode::NoScale;
    return TransformMode::Normal;
}

BlendMode blendModeOf(const json& slot) {
    std::string blend = text(slot, "blend");
    if (blend == "additive") return BlendMode::Additive;
    if (blend == "multiply") return BlendMode::Multiply;
    if (blend == "screen") return BlendMode::Screen;
    return BlendMode::Normal;
}

// The latest "time" of any key below `node`, for the parts of an animation
// that are not applied (events, draw order, deforms, constraints) but still
// count towards its length. Exports put keys at most five levels down; deeper
// levels of a damaged file are not searched, so they cannot exhaust the stack.
constexpr int kMaxKeyDepth = 16;

// Recurses through objects and arrays alike, taking the maximum on the way back up. The first call
// has depth 0, so nodes at depths 0 to 16 are looked at and anything below counts as 0.
float latestKeyTime(const json& node, int depth = 0) {
    float latest = 0.f;
    if (depth > kMaxKeyDepth) return latest;
    if (node.is_object()) {
        // An object can be a key, a container of keys or both, so its own time is only the
        // starting value for the search through its members.
        latest = number(node, "time", 0.f);
        for (const auto& [k, v] : node.items()) latest = std::max(latest, latestKeyTime(v, depth + 1));
    } else if (node.is_array()) {
        for (const json& v : node) latest = std::max(latest, latestKeyTime(v, depth + 1));
    }
    return latest;
}

// Fills one SkeletonData from one parsed document. It borrows the atlas and the data, so both must
// outlive it, and it keeps no other state between stages: what a later stage needs from an earlier
// one it looks up in data_.
class Reader {
public:
    Reader(Atlas* atlas, float scale, SkeletonData& data) : atlas_(atlas), scale_(scale), data_(data) {}

    // Empty on success, else what went wrong.
    std::string read(const json& root) {
        if (!root.is_object()) return "the top level is not an object";
        // The header is optional and cannot fail the read; without it setInfo is not called. Width
        // and height are lengths, hence the scale.
        if (const json* s = member(root, "skeleton"))
            data_.setInfo(text(*s, "spine"), number(*s, "width", 0.f) * scale_,
                          number(*s, "height", 0.f) * scale_);
        // The order matters: slots look up bones, skins look up slots, and animations look up
        // both. Moving a stage forward would make valid names fail as not found.
        std::string error = readBones(root);
        if (error.empty()) error = readSlots(root);
        if (error.empty()) error = readSkins(root);
        if (error.empty()) error = readAnimations(root);
        return error;
    }

private:
    // Iterates an optional array of objects; a present member of another shape
    // is an error.
    template <class F>
    std::string eachObject(const json& root, const char* key, F&& f) {
        // A missing list is an empty one, so a document without slots, for example, still reads.
        const json* list = member(root, key);
        if (!list) return "";
        if (!list->is_array()) return std::string("\"") + key + "\" is not an array";
        for (size_t i = 0; i < list->size(); ++i) {
            const json& item = (*list)[i];
            if (!item.is_object())
                return std::string("entry ") + std::to_string(i) + " of \"" + key + "\" is not an object";
            // The first failing entry stops the loop. Entries before it are already in data_,
            // which is acceptable because readSkeletonData drops the whole object on an error.
            std::string error = f(item, i);
            if (!error.empty()) return error;
        }
        return "";
    }

    std::string readBones(const json& root) {
        return eachObject(root, "bones", [&](const json& b, size_t i) -> std::string {
            auto bone = std::make_unique<BoneData>();
            bone->name = text(b, "name");
            if (bone->name.empty()) return "bone " + std::to_string(i) + " has no name";
            // A bone whose parent is missing or not a string becomes a root. The lookup sees only
            // bones added so far, so a bone cannot be its own ancestor.
            if (const json* parent = member(b, "parent"); parent && parent->is_string()) {
                bone->parent = data_.findBone(parent->get<std::string>());
                if (!bone->parent)
                    return "parent bone not found: \"" + parent->get<std::string>() + "\" (bone \"" +
                           bone->name + "\"; parents must come before their children)";
            }
            // Only lengths and offsets take the scale; angles, shears and scale factors do not. At
            // scale 0.5 a length of 120 is stored as 60, while a rotation of 90 stays 90. The
            // fallback of the scale factors is 1, the value that changes nothing.
            bone->length = number(b, "length", 0.f) * scale_;
            bone->x = number(b, "x", 0.f) * scale_;
            bone->y = number(b, "y", 0.f) * scale_;
            bone->rotation = number(b, "rotation", 0.f);
            bone->scaleX = number(b, "scaleX", 1.f);
            bone->scaleY = number(b, "scaleY", 1.f);
            bone->shearX = number(b, "shearX", 0.f);
            bone->shearY = number(b, "shearY", 0.f);
            bone->transformMode = transformModeOf(b);
            // Added last, once its parent is resolved; from here on later bones, slots and
            // timelines can find it by name.
            data_.addBone(std::move(bone));
            return "";
        });
    }

    std::string readSlots(const json& root) {
        return eachObject(root, "slots", [&](const json& s, size_t i) -> std::string {
            auto slot = std::make_unique<SlotData>();
            slot->name = text(s, "name");
            if (slot->name.empty()) return "slot " + std::to_string(i) + " has no name";
            std::string boneName = text(s, "bone");
            // Unlike a bone's parent, a slot's bone is required: a missing name goes through the
            // same lookup and fails if no bone matches.
            slot->boneData = data_.findBone(boneName);
            if (!slot->boneData)
                return "slot bone not found: \"" + boneName + "\" (slot \"" + slot->name + "\")";
            slot->color = color(s, "color");
            slot->attachmentName = text(s, "attachment");
            slot->blendMode = blendModeOf(s);
            data_.addSlot(std::move(slot));
            return "";
        });
    }

    std::string readSkins(const json& root) {
        const json* skins = member(root, "skins");
        if (!skins) return "";
        std::string error;
        // The shape of the member picks the layout, not the version in the header. A value that is
        // neither object nor array goes to the second branch, where eachObject reports it.
        if (skins->is_object()) {  // 3.5-3.7: {"default": {slot: {attachment: {...}}}}
            for (const auto& [name, slots] : skins->items()) {
                error = readSkin(name, slots);
                if (!error.empty()) return error;
            }
        } else {  // 3.8: [{"name": "default", "attachments": {slot: {attachment: {...}}}}]
            error = eachObject(root, "skins", [&](const json& s, size_t) {
                const json* attachments = member(s, "attachments");
                // A skin entry without attachments still becomes a skin, only an empty one. The
                // conditional yields a temporary, which lives until readSkin has returned.
                return readSkin(text(s, "name"), attachments ? *attachments : json::object());
            });
            if (!error.empty()) return error;
        }
        return "";
    }

    std::string readSkin(const std::string& skinName, const json& slots) {
        if (!slots.is_object()) return "skin \"" + skinName + "\" is not an object";
        auto skin = std::make_unique<Skin>(skinName);
        for (const auto& [slotName, attachments] : slots.items()) {
            // Attachments are filed by slot index, so the name is resolved here once. An unknown
            // slot fails the read, whereas a known slot whose value is not an object is passed
            // over.
            int slotIndex = data_.findSlotIndex(slotName);
            if (slotIndex < 0) return "skin slot not found: \"" + slotName + "\" (skin \"" + skinName + "\")";
            if (!attachments.is_object()) continue;
            for (const auto& [key, a] : attachments.items()) {
                // A missing type means a region. Other types are skipped before the atlas lookup,
                // so a mesh whose picture is not in the atlas does not fail the read.
                if (!a.is_object() || text(a, "type", "region") != "region") continue;
                // Each default builds on the one before: the name falls back to the key, the path
                // to the name. Key "hat" with only "path": "hats/red" is named "hat" and takes the
                // picture "hats/red"; without the path it takes "hat".
                std::string name = text(a, "name", key);
                std::string path = text(a, "path", name);
                // Without an atlas every region attachment fails here, but a skeleton that has
                // none can still be read.
                AtlasRegion* region = atlas_ ? atlas_->findRegion(path) : nullptr;
                if (!region)
                    return "region not found in atlas: \"" + path + "\" (attachment \"" + key +
                           "\", slot \"" + slotName + "\", skin \"" + skinName + "\")";
                auto region_attachment = std::make_unique<RegionAttachment>(name, path);
                RegionAttachment& r = *region_attachment;
                r.x = number(a, "x", 0.f) * scale_;
                r.y = number(a, "y", 0.f) * scale_;
                r.rotation = number(a, "rotation", 0.f);
                r.scaleX = number(a, "scaleX", 1.f);
                r.scaleY = number(a, "scaleY", 1.f);
                // A missing size falls back to the region's original size, which is scaled like a
                // written one: an originalWidth of 64 at scale 0.5 gives 32.
                r.width = number(a, "width", static_cast<float>(region->originalWidth)) * scale_;
                r.height = number(a, "height", static_cast<float>(region->originalHeight)) * scale_;
                r.color = color(a, "color");
                r.setRegion(region);
                // Filed under the key, not the name, because slots and attachment timelines refer
                // to attachments by key.
                skin->setAttachment(slotIndex, key, std::move(region_attachment));
            }
        }
        // Reached only when all of the skin's attachments were read; an error above destroys the
        // partly built skin instead.
        data_.addSkin(std::move(skin));
        return "";
    }

    std::string readAnimations(const json& root) {
        const json* animations = member(root, "animations");
        if (!animations) return "";
        if (!animations->is_object()) return "\"animations\" is not an object";
        for (const auto& [name, a] : animations->items()) {
            std::string error = readAnimation(name, a);
            if (!error.empty()) return error;
        }
        return "";
    }

    // Reads one key array into a timeline. `values` fills the key's values.
    template <class F>
    std::string readKeys(const json& keys, Timeline::Type type, int target, const std::string& what,
                         F&& values, std::vector<Timeline>& out) {
        if (!keys.is_array()) return what + " is not an array of keys";
        Timeline t(type, target);
        for (const json& k : keys) {
            if (!k.is_object()) return what + " has a key that is not an object";
            // Room for the largest key, a colour with four values. `values` writes as many as its
            // type needs, and the zeros keep the rest defined.
            float v[4] = {0.f, 0.f, 0.f, 0.f};
            values(k, v);
            // Keys need not be sorted in the file, since addKey inserts by time. A key without a
            // time lands at 0.
            t.addKey(number(k, "time", 0.f), v, curveOf(k));
        }
        // An empty key array is valid but leaves no timeline, so the property keeps its set-up
        // value.
        if (t.getKeyCount() > 0) out.push_back(std::move(t));
        return "";
    }

    // Walks {target name: {timeline kind: keys}} of one section ("bones" or
    // "slots") of an animation; `f(kind, keys, target index, what)` reads one
    // timeline and returns an error or "".
    template <class Find, class F>
    std::string eachTimeline(const std::string& animation, const char* section, const char* targetKind,
                             const json& targets, Find&& find, F&& f) {
        std::string inAnimation = " (animation \"" + animation + "\")";
        if (!targets.is_object()) return std::string("\"") + section + "\" is not an object" + inAnimation;
        for (const auto& [targetName, timelines] : targets.items()) {
            // `find` returns a negative index for an unknown name. That fails the whole read,
            // while a known target whose value is not an object is skipped.
            int target = find(targetName);
            if (target < 0)
                return std::string("animation ") + targetKind + " not found: \"" + targetName + "\"" +
                       inAnimation;
            if (!timelines.is_object()) continue;
            for (const auto& [kind, keys] : timelines.items()) {
                std::string what =
                    "timeline \"" + kind + "\" of " + targetKind + " \"" + targetName + "\"" + inAnimation;
                std::string error = f(kind, keys, target, what);
                if (!error.empty()) return error;
            }
        }
        return "";
    }

    std::string readBoneTimelines(const std::string& animation, const json& bones,
                                  std::vector<Timeline>& out) {
        auto find = [this](const std::string& name) { return data_.findBoneIndex(name); };
        return eachTimeline(
            animation, "bones", "bone", bones, find,
            [&](const std::string& kind, const json& keys, int bone, const std::string& what) {
                // Takes "angle" if it is a number, else "value", else 0, which leaves the set-up
                // rotation as it is.
                if (kind == "rotate")
                    return readKeys(
                        keys, Timeline::Type::Rotate, bone, what,
                        [](const json& k, float* v) { v[0] = number(k, "angle", number(k, "value", 0.f)); },
                        out);
                if (kind == "translate" || kind == "scale" || kind == "shear") {
                    auto type = kind == "translate" ? Timeline::Type::Translate
                                : kind == "scale"   ? Timeline::Type::Scale
                                                    : Timeline::Type::Shear;
                    // An omitted axis gets the value that leaves the set-up pose unchanged. A
                    // scale key {"x": 2} reads as (2, 1); a translate key {"x": 2} at scale 0.5
                    // reads as (1, 0).
                    float rest = kind == "scale" ? 1.f : 0.f;
                    float factor = kind == "translate" ? scale_ : 1.f;  // only offsets are lengths
                    return readKeys(
                        keys, type, bone, what,
                        [rest, factor](const json& k, float* v) {
                            v[0] = number(k, "x", rest) * factor;
                            v[1] = number(k, "y", rest) * factor;
                        },
                        out);
                }
                return std::string();  // constraints and later kinds are not applied
            });
    }

    std::string readSlotTimelines(const std::string& animation, const json& slots,
                                  std::vector<Timeline>& out) {
        auto find = [this](const std::string& name) { return data_.findSlotIndex(name); };
        return eachTimeline(
            animation, "slots", "slot", slots, find,
            [&](const std::string& kind, const json& keys, int slot, const std::string& what) {
                if (kind == "attachment") {
                    // Attachment keys carry a name instead of floats and have no curve, so they
                    // bypass readKeys. A null or missing name reads as empty, which is how a key
                    // hides the slot's attachment.
                    if (!keys.is_array()) return what + " is not an array of keys";
                    Timeline t(Timeline::Type::Attachment, slot);
                    for (const json& k : keys) t.addAttachmentKey(number(k, "time", 0.f), text(k, "name"));
                    if (t.getKeyCount() > 0) out.push_back(std::move(t));
                } else if (kind == "color" || kind == "twoColor") {
                    // Of a two-colour key only the light colour is shown.
                    const char* field = kind == "color" ? "color" : "light";
                    return readKeys(
                        keys, Timeline::Type::Color, slot, what,
                        [field](const json& k, float* v) {
                            Color c = color(k, field);
                            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
                        },
                        out);
                }
                return std::string();
            });
    }

    std::string readAnimation(const std::string& name, const json& a) {
        if (!a.is_object()) return "animation \"" + name + "\" is not an object";
        // Bone and slot timelines share this one list, in the order in which the file lists them.
        std::vector<Timeline> timelines;
        float duration = 0.f;
        for (const auto& [section, content] : a.items()) {
            std::string error;
            if (section == "bones")
                error = readBoneTimelines(name, content, timelines);
            else if (section == "slots")
                error = readSlotTimelines(name, content, timelines);
            else
                duration = std::max(duration, latestKeyTime(content));
            if (!error.empty()) return error;
        }
        // Must run before the list is moved into the animation. With a last rotate key at 1.2 s
        // and a last event at 1.5 s, the animation lasts 1.5 s.
        for (const Timeline& t : timelines) duration = std::max(duration, t.getDuration());
        data_.addAnimation(std::make_unique<Animation>(name, std::move(timelines), duration));
        return "";
    }

    // May be null; readSkin checks it before each lookup.
    Atlas* atlas_;
    float scale_;
    SkeletonData& data_;
};

}  // namespace

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& file) {
    error_.clear();
    std::vector<unsigned char> bytes;
    std::string problem = FileUtils::getInstance().readFile(file, bytes, kMaxFileBytes);
    // A file that reads without a problem but holds no bytes gets its own message here rather than
    // a JSON error.
    if (problem.empty() && bytes.empty()) problem = "empty file";
    if (!problem.empty()) {
        error_ = "Skeleton \"" + file + "\": cannot read the file: " + problem;
        return nullptr;
    }
    const std::string content(bytes.begin(), bytes.end());
    auto data = readSkeletonData(content);
    // The call above cleared and set error_ itself, so the file name can only be added afterwards.
    if (!data) error_ = "Skeleton \"" + file + "\": " + error_;
    return data;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& jsonText) {
    error_.clear();
    // With exceptions turned off, a syntax error yields a discarded value, tested next, instead of
    // a throw.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) {
        error_ = "not valid JSON";
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    // Atlas and scale are taken as they are now; a later setScale affects only later reads.
    Reader reader(atlas_, scale_, *data);
    error_ = reader.read(root);
    // Returning null here also frees whatever the stages had stored before the error.
    if (!error_.empty()) return nullptr;
    return data;
}

}  // namespace engine::spine
