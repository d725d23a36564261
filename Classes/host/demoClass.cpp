/*
 * Forwards the game's requests to static Java methods along two routes: `callActivity` for methods
 * without arguments that return the activity, and `callWithText` for those that take one string
 * and return nothing. Both look the method up first and return early if that fails, so callers
 * cannot tell whether anything happened.
 */
#include "host/demoClass.h"

#include <string>
#include <vector>

#include "engine/platform/JniHelper.h"
#include "host/HostSettings.h"

using namespace engine;

namespace {

constexpr const char* kStringArgument = "(Ljava/lang/String;)V";

// The activity's promotion methods take nothing and hand back the activity.
std::string returnsActivity() { return std::string("()L") + hostSettings().hostActivityClass + ";"; }

void callActivity(const char* method) {
    // For a class path "a/b/C" this gives "()La/b/C;". JNI signatures separate packages with
    // slashes, so the setting must be written that way. The local string keeps the characters
    // alive during the lookup.
    const std::string signature = returnsActivity();
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, hostSettings().hostActivityClass, method, signature.c_str()))
        return;
    JniHelper::callStaticObjectMethod(info);
}

void callWithText(const char* className, const char* method, const std::string& text) {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, className, method, kStringArgument)) return;
    JniHelper::callStaticVoidMethod(info, {text});
}

}  // namespace

void demoClass::getInstance() { callActivity("getInstance"); }

void demoClass::VESKPromotion_ShowMoreButton() { callActivity("showMore"); }

void demoClass::VESKPromotion_HideMoreButton() { callActivity("hideMore"); }

void demoClass::VESKPromotion_ShowHomeScreenPopup(bool show) {
    // The flag chooses between two Java methods, since this route passes no arguments.
    callActivity(show ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int id) {
    // The shared signature takes a string, so ID 13 travels as "13".
    callWithText(hostSettings().hostActivityClass, "call_multilang", std::to_string(id));
}

void demoClass::Open_Share_Sheet() {
    callWithText(hostSettings().jniBridgeClass, "SaveImageAndroidJNI", "Image_Save.png");
}

void demoClass::saveToGallry(std::string name) {
    callWithText(hostSettings().jniBridgeClass, "SaveImageToGallery", name);
}
