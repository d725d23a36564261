/*
 * Picks the language code: one set explicitly wins, otherwise LANG is read on each call and cut
 * down to its language part.
 */
#include "engine/platform/Device.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {

namespace {
std::optional<std::string>& chosenCode() {
    static std::optional<std::string> code;
    return code;
}
}  // namespace

std::string Device::languageCodeFromLocale(const std::string& locale) {
    // "C.UTF-8" is cut at the dot to "C" and so gives "en"; without a separator the whole name
    // stays.
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    if (code.empty() || code == "C" || code == "POSIX") return "en";
    // tolower is undefined for most negative values, which a plain char can hold, hence the
    // unsigned cast.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return code;
}

std::string Device::getLanguageCode() {
    if (chosenCode()) return *chosenCode();
    const char* lang = std::getenv("LANG");
    return languageCodeFromLocale(lang ? lang : "");
}

void Device::setLanguageCode(const std::string& code) { chosenCode() = code; }

void Device::useSystemLanguage() { chosenCode().reset(); }

}  // namespace engine
