#pragma once

#include <string>

// The analytics bridge: the tracker set-up at start-up and one screen view per
// scene. A method the host lacks is logged and skipped.
class GoogleAnalytics {
public:
    GoogleAnalytics() = delete;

    static void setTrackerWithTrackingId(const std::string& trackingId);
    // Logs "called" first, whether or not the host has the method.
    static void sendScreen(const std::string& screenName);
};

// The host calls this native method of `AndroidJNI` when a share has finished,
// possibly on a thread of its own; it only writes "Sharing Done" to the log.
void saveShareCallback();
