/*
 * Forwards analytics calls to static Java methods of the host's analytics class, each taking one
 * text. Nothing is reported back to the caller.
 */
#include "host/GoogleAnalytics.h"

#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"
#include "host/HostSettings.h"

using namespace engine;

namespace {

// The Android log tag of the analytics glue, carried in the text of each line.
constexpr const char* kTag = "GoogleAnalyticsJni";

void callAnalytics(const char* method, const std::string& text) {
    JniMethodInfo info;
    // The descriptor means one String in and nothing out; a host method with another signature is
    // not found, and the call ends in the log line below.
    if (!JniHelper::getStaticMethodInfo(info, hostSettings().analyticsClass, method,
                                        "(Ljava/lang/String;)V")) {
        logError("%s: Failed to find static method of %s", kTag, method);
        return;
    }
    JniHelper::callStaticVoidMethod(info, {text});
}

}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& trackingId) {
    callAnalytics("setTrackerWithTrackingId", trackingId);
}

void GoogleAnalytics::sendScreen(const std::string& screenName) {
    log("%s: called", kTag);
    callAnalytics("sendScreen", screenName);
}

void saveShareCallback() { log("Sharing Done"); }
