/*
 * Gathers four compile definitions into one constant object, built on the first call and shared by
 * all callers.
 */
#include "host/HostSettings.h"

#if !defined(ICETRUCK_HOST_ACTIVITY_CLASS) || !defined(ICETRUCK_JNI_BRIDGE_CLASS) || \
    !defined(ICETRUCK_ANALYTICS_CLASS) || !defined(ICETRUCK_TRACKING_ID)
#error "The host settings are compile definitions of the game target; see the top CMakeLists.txt."
#endif

const HostSettings& hostSettings() {
    // Values are matched to fields by position. All four are plain strings, so a swapped pair
    // would still compile.
    static const HostSettings settings{ICETRUCK_HOST_ACTIVITY_CLASS, ICETRUCK_JNI_BRIDGE_CLASS,
                                       ICETRUCK_ANALYTICS_CLASS, ICETRUCK_TRACKING_ID};
    return settings;
}
