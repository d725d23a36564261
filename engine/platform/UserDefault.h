#pragma once

#include <memory>
#include <string>

#include "engine/base/Value.h"

namespace engine {

// The key-value settings store, kept as "UserDefault.plist" (XML) in the
// writable folder. Setters change memory only; `flush` writes the whole store
// atomically, so a kill mid-write loses nothing that an earlier flush wrote.
// A file that cannot be parsed or is larger than a property list may be, one
// that cannot be read, or a path that is not a regular file (never opened
// then), is set aside as "UserDefault.plist.corrupt" and the store starts
// empty; a set-aside file already there stays, and the next one is
// "UserDefault.plist.corrupt-2", then -3, ...
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.plist";

    static UserDefault* getInstance();
    // Drops the instance without writing; the next getInstance reads the file
    // again from the writable folder set at that time.
    static void destroyInstance();
    static void reload() { destroyInstance(); }

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes the store if it changed since the last write; false when the
    // write failed (the previous file is then kept whole).
    bool flush();

private:
    UserDefault();
    void load();
    // Moves the settings file at `path` to a set-aside name of its own; that
    // name, or "" when it could not be moved.
    static std::string setAside(const std::string& path);
    void set(const std::string& key, Value value);
    const Value* find(const std::string& key) const;

    ValueMap values_;
    bool dirty_ = false;
};

}  // namespace engine
