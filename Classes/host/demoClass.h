#pragma once

#include <string>

// The host bridge: fire-and-forget calls into the Java host app. A method the
// host lacks is skipped (the engine's JNI support logs the failed lookup).
class demoClass {
public:
    demoClass() = delete;

    // The main menu's back key with nothing open; the returned activity is dropped.
    static void getInstance();
    static void VESKPromotion_ShowMoreButton();
    static void VESKPromotion_HideMoreButton();
    // "mainScreenTrue" when show is true, else "mainScreenFalse".
    static void VESKPromotion_ShowHomeScreenPopup(bool show);
    // Hands the ID to the host as decimal text.
    static void My_LanguageCodeIs(int id);
    // Opens the share sheet for "Image_Save.png", saved by the caller just before.
    static void Open_Share_Sheet();
    // Copies the named picture of the writable folder into the device gallery.
    static void saveToGallry(std::string name);
};
