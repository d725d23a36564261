#pragma once

#include <string>

namespace engine {

// What the host tells about the device.
class Device {
public:
    // The device language as a lowercase two-letter code ("fr"). Unless set,
    // it comes from the process locale in LANG ("fr_FR.UTF-8" gives "fr";
    // "C", "POSIX" or no LANG give "en"). An empty code stands for a host that
    // gave no answer.
    static std::string getLanguageCode();
    static void setLanguageCode(const std::string& code);
    // Back to the process locale.
    static void useSystemLanguage();
    // The code for a locale name such as "pt_BR.UTF-8" or "sr@latin".
    static std::string languageCodeFromLocale(const std::string& locale);
};

}  // namespace engine
