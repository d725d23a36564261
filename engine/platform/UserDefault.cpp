#include "engine/platform/UserDefault.h"

#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::unique_ptr<UserDefault>& slot() {
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    auto& instance = slot();
    if (!instance) instance.reset(new UserDefault);
    return instance.get();
}

// Pointers from earlier getInstance calls dangle after this.
void UserDefault::destroyInstance() { slot().reset(); }

UserDefault::UserDefault() { load(); }

void UserDefault::load() {
    const auto& files = FileUtils::getInstance();
    const std::string path = files.getWritablePath() + kFileName;
    // Only a regular file is opened for reading: a FIFO would block the
    // start-up until a writer came, and a device could feed bytes forever.
    std::string damage;
    files.locate(path, damage);
    if (damage == FileUtils::kNotFound) return;  // first launch
    if (damage.empty()) {
        Value root;
        if (files.loadPlist(path, root) && root.getType() == Value::Type::MAP) {
            values_ = std::move(root.asValueMap());
            return;
        }
        damage = "is damaged";
    }
    // Keep the damaged file for inspection rather than overwrite it at the
    // next flush; the game goes on with defaults. A link is moved, not what
    // it points to.
    const std::string aside = setAside(path);
    if (!aside.empty())
        logWarning("UserDefault: %s %s; set aside as %s, starting empty", path.c_str(), damage.c_str(),
                   aside.c_str());
    else
        logError("UserDefault: %s %s and could not be set aside; starting empty", path.c_str(),
                 damage.c_str());
}

std::string UserDefault::setAside(const std::string& path) {
    // The first keeps the plain name, later ones a number each (the plain
    // name counts as the first): every damaged file stays, none replaces
    // another.
    const std::string first = path + ".corrupt";
    std::error_code ec = FileUtils::moveWithoutReplacing(path, first);
    if (!ec) return first;
    if (ec != std::errc::file_exists) return "";
    const fs::path folder = fs::path(path).parent_path();
    const std::string next = FileUtils::moveToNextNumber(
        path, folder.string(), fs::path(first).filename().string() + "-", "", 1, 2, ec);
    return next.empty() ? "" : (folder / next).string();
}

// Null tells a missing key from a stored false, 0 or empty text, so the getters use the default
// just for a missing one.
const Value* UserDefault::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    const Value* v = find(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::set(const std::string& key, Value value) {
    auto it = values_.find(key);
    // Storing 5 over 5 leaves dirty_ alone. A missing key is added even when the value equals a
    // getter's default.
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    dirty_ = true;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, Value(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(value));
}

bool UserDefault::flush() {
    if (!dirty_) return true;
    if (!FileUtils::getInstance().writeValueMapToFile(values_, kFileName, FileUtils::Notice::Quiet))
        return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
