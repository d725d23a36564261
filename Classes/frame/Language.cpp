/*
 * Settles which language the game speaks and looks up its sentences. A valid stored choice wins
 * over the device language, and the result indexes the text list found under a key in
 * `towerPositions`. Lookups made before `LoadTranslatedStrings` has run give back the key itself.
 */
#include "frame/Language.h"

#include <deque>
#include <unordered_map>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/UserDefault.h"
#include "frame/Globals.h"

using namespace engine;

// The order is a contract: stored choices and the dictionary's text lists use the same index, so a
// code inserted midway would shift both.
const char* const languageCodeTable[kLanguageCount] = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh",
};

int LanguageIDForCode(const std::string& code) {
    // Whole codes are compared, so "fr" gives 19 but "pt-BR" gives 13, not the 38 of "pt".
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == languageCodeTable[i]) return i;
    return kEnglishID;
}

int DeviceLanguageID() {
    Application* app = Application::getInstance();
    return LanguageIDForCode(app ? app->getCurrentLanguageCode() : Device::getLanguageCode());
}

int ResolveLanguageID() {
    UserDefault* store = UserDefault::getInstance();
    if (store->getBoolForKey("IsLocalAppLanguage", false)) {
        // With the flag set but no ID stored, the default 0 passes the range check and selects
        // "ad", not the device language.
        int stored = store->getIntegerForKey("MyMultiLanguageID", 0);
        if (stored >= 0 && stored < kLanguageCount) return stored;
        logWarning("Stored language ID %d is out of range; using the device language", stored);
    }
    return DeviceLanguageID();
}

void LoadTranslatedStrings() {
    // Texts handed out earlier survive a reload, because lookups return copies held by
    // `keepForRun`.
    delete towerPositions;
    towerPositions = new ValueMap(FileUtils::getInstance().getValueMapFromFile("MultiLanguage.plist"));
}

namespace {
// Fallback texts must outlive every label built from them.
const char* keepForRun(const std::string& text) {
    // A deque leaves its elements in place when it grows at the end; a vector could move short
    // strings and break pointers already returned.
    static std::deque<std::string> kept;
    for (const auto& k : kept)
        if (k == text) return k.c_str();
    kept.push_back(text);
    return kept.back().c_str();
}
}  // namespace

const char* VeskMultiLanguageString(std::string key) {
    // Resolved on each call, so a changed stored choice takes effect at the next lookup.
    LanguageID = ResolveLanguageID();
    if (towerPositions) {
        // Read only: a non-const read of an entry that is not a list would turn it into one.
        const ValueMap& dictionary = *towerPositions;
        auto it = dictionary.find(key);
        if (it != dictionary.end()) {
            const ValueVector& texts = it->second.asValueVector();
            if (static_cast<size_t>(LanguageID) < texts.size() &&
                texts[LanguageID].getType() == Value::Type::STRING)
                return keepForRun(texts[LanguageID].asString());
            logWarning("Translated string \"%s\" has no entry for language %d", key.c_str(), LanguageID);
            if (static_cast<size_t>(kEnglishID) < texts.size())
                return keepForRun(texts[kEnglishID].asString());
            return keepForRun(key);
        }
    }
    logWarning("Translated string \"%s\" is missing", key.c_str());
    return keepForRun(key);
}
