#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "engine/assets/FileUtils.h"

namespace engine {

// The files a loader has already named as unusable (by full path, or by name
// while they are missing), so that a scene asking for one a hundred times
// hears of it once. Forgotten whenever the asset folders are set or purged
// (FileUtils::lookupGeneration): each run of the game, or each test, hears
// of its own missing files.
class RefusedFiles {
public:
    bool contains(const std::string& key) {
        refresh();
        return keys_.count(key) != 0;
    }
    // True the first time `key` is refused: the time to log it.
    bool add(const std::string& key) {
        refresh();
        return keys_.insert(key).second;
    }

private:
    void refresh() {
        const uint64_t now = FileUtils::getInstance().lookupGeneration();
        if (now == generation_) return;
        keys_.clear();
        generation_ = now;
    }

    std::unordered_set<std::string> keys_;
    uint64_t generation_ = 0;  // the lookup generation the keys were seen in
};

}  // namespace engine
