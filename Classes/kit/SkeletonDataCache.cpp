#include "kit/SkeletonDataCache.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace engine;
using namespace engine::spine;

namespace {

const std::string kFlagPrefix = "SpineDataFlag_";
const std::string kSlotPrefix = "SpineDataIndexNumber_";
constexpr const char* kNextSlotKey = "SpineIndex";
constexpr const char* kNextNameKey = "SpineResetData";
constexpr const char* kFirstTimeKey = "IsAppOpenFirsTime_Spine";

// One parsed skeleton and the atlas its regions point into.
struct Entry {
    std::string atlasName;
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

// The slot store `mydata`. Never destroyed: skeleton nodes torn down at exit
// may still point into it.
std::array<std::unique_ptr<Entry>, SkeletonDataCache::kSlotCount>& mydata() {
    static auto* store = new std::array<std::unique_ptr<Entry>, SkeletonDataCache::kSlotCount>();
    return *store;
}

UserDefault& settings() { return *UserDefault::getInstance(); }

// The live entry the stored keys point at, or null.
Entry* liveEntry(const std::string& atlasName) {
    if (!settings().getBoolForKey(kFlagPrefix + atlasName, false)) return nullptr;
    const int slot = settings().getIntegerForKey(kSlotPrefix + atlasName, 0);
    if (slot < 1 || slot >= SkeletonDataCache::kSlotCount) return nullptr;
    Entry* entry = mydata()[slot].get();
    return entry && entry->atlasName == atlasName ? entry : nullptr;
}

// "SpineIndex" when it names a free slot (always, on the normal path), else
// the first free slot; 0 when the store is full.
int nextFreeSlot() {
    const int stored = settings().getIntegerForKey(kNextSlotKey, 0);
    if (stored >= 1 && stored < SkeletonDataCache::kSlotCount && !mydata()[stored]) return stored;
    for (int slot = 1; slot < SkeletonDataCache::kSlotCount; ++slot)
        if (!mydata()[slot]) return slot;
    return 0;
}

void writeBool(const std::string& key, bool value) {
    settings().setBoolForKey(key, value);
    settings().flush();
}
void writeInt(const std::string& key, int value) {
    settings().setIntegerForKey(key, value);
    settings().flush();
}
void writeString(const std::string& key, const std::string& value) {
    settings().setStringForKey(key, value);
    settings().flush();
}

// Enters the data in `slot`, each write flushed at once, in the order the
// next start-up's reset relies on.
SkeletonData* enter(int slot, const std::string& atlasName, std::unique_ptr<Atlas> atlas,
                    std::unique_ptr<SkeletonData> data) {
    writeBool(kFlagPrefix + atlasName, true);
    SkeletonData* kept = data.get();
    mydata()[slot].reset(new Entry{atlasName, std::move(atlas), std::move(data)});
    writeInt(kSlotPrefix + atlasName, slot);
    writeInt(kNextSlotKey, slot + 1);
    // Below 1000 only when start-up's reset never ran; the name then still
    // goes where the next reset looks.
    const int nameKey =
        std::max(settings().getIntegerForKey(kNextNameKey, 0), SkeletonDataCache::kFirstNameKey);
    writeString(std::to_string(nameKey), atlasName);
    writeInt(kNextNameKey, nameKey + 1);
    return kept;
}

}  // namespace

SkeletonAnimation* SkeletonDataCache::createSkeletonAnimation(const std::string& jsonFile,
                                                              const std::string& atlasFile, float scale) {
    if (Entry* entry = liveEntry(atlasFile)) {
        log("%s Created From Cache Animations ", atlasFile.c_str());
        return SkeletonAnimation::createWithData(entry->data.get(), false);
    }
    const int slot = nextFreeSlot();
    if (slot == 0) {
        logWarning("SkeletonDataCache: all %d slots taken; \"%s\" is read for this node alone",
                   kSlotCount - 1, atlasFile.c_str());
        return SkeletonAnimation::createWithJsonFile(jsonFile, atlasFile, scale);
    }

    std::string reason;
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile, &reason);
    if (!atlas) {
        logError("Error reading atlas file.");
        logError("SkeletonDataCache: %s; \"%s\" shows nothing", reason.c_str(), jsonFile.c_str());
        return SkeletonAnimation::createWithData(nullptr);
    }
    SkeletonJson reader(atlas.get());
    reader.setScale(scale);
    std::unique_ptr<SkeletonData> data = reader.readSkeletonDataFile(jsonFile);
    if (!data) {
        logError("%s",
                 reader.getError().empty() ? "Error reading skeleton data file." : reader.getError().c_str());
        logError("SkeletonDataCache: \"%s\" with atlas \"%s\" shows nothing", jsonFile.c_str(),
                 atlasFile.c_str());
        return SkeletonAnimation::createWithData(nullptr);
    }
    return SkeletonAnimation::createWithData(enter(slot, atlasFile, std::move(atlas), std::move(data)),
                                             false);
}

void SkeletonDataCache::reset() {
    // A run enters at most kSlotCount - 1 names after a reset, so a larger
    // count can only come from a damaged store; it is not walked to its end.
    const int lastNameKey = kFirstNameKey + kSlotCount - 1;
    for (int key = kFirstNameKey; key <= lastNameKey && settings().getIntegerForKey(kNextNameKey, 0) >= key;
         ++key)
        writeBool(kFlagPrefix + settings().getStringForKey(std::to_string(key), ""), false);
    writeInt(kNextSlotKey, 1);
    writeBool(kFirstTimeKey, false);
    writeInt(kNextNameKey, kFirstNameKey);
}

const SkeletonData* SkeletonDataCache::find(const std::string& atlasFile) {
    for (const auto& entry : mydata())
        if (entry && entry->atlasName == atlasFile) return entry->data.get();
    return nullptr;
}

void SkeletonDataCache::clearForNewRun() {
    for (auto& entry : mydata()) entry.reset();
}
