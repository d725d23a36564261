#pragma once

#include <string>

constexpr int kLanguageCount = 55;
constexpr int kEnglishID = 13;

// Two-letter codes; the index is the language ID.
extern const char* const languageCodeTable[kLanguageCount];

// The ID of a device language code: the first table entry equal to the whole
// code, else 13 (codes with a region part, unknown or empty codes).
int LanguageIDForCode(const std::string& code);

// The device language's ID, asked of the host through the engine.
int DeviceLanguageID();

// The stored in-app choice when there is a valid one, else the device's.
int ResolveLanguageID();

// The sentence for `key` (the English text) in the current language; settles
// `LanguageID` again first. The text stays valid for the whole run. A key the
// dictionary lacks, or an array too short for the language, gives the English
// entry when there is one and otherwise the key itself, with a log line.
const char* VeskMultiLanguageString(std::string key);

// Loads "MultiLanguage.plist" into `towerPositions` (empty when the file is
// missing or unreadable).
void LoadTranslatedStrings();
