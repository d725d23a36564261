#pragma once

// Settings of the host build: the Java class paths the game calls and the
// analytics tracking identifier. They come from the build, never from code.
struct HostSettings {
    const char* hostActivityClass;  // "getInstance", "showMore", "call_multilang", ...
    const char* jniBridgeClass;     // `AndroidJNI`: sharing and the gallery save
    const char* analyticsClass;     // "setTrackerWithTrackingId", "sendScreen"
    const char* trackingId;         // two letters, '-', eight digits, '-', one digit
};

const HostSettings& hostSettings();
