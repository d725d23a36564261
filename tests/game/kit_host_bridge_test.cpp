/*
 * Checks that the game's calls to its Android host reach the right class and method with the right
 * signature and argument. The tests install handlers in the host registry, call the bridge, and
 * compare what the handlers received with what the harness recorded. Without a handler, a call
 * must leave a log line and do nothing else. The build's host settings and the callback that comes
 * after sharing are checked as well.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/HostRegistry.h"
#include "engine/testing/Harness.h"
#include "host/GoogleAnalytics.h"
#include "host/HostSettings.h"
#include "host/demoClass.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// JNI notation for a method that takes one String and returns nothing.
constexpr const char* kText = "(Ljava/lang/String;)V";

// JNI notation for a method without parameters that returns an object of the activity class; the
// class path stands between L and the semicolon.
std::string returnsActivity() { return std::string("()L") + hostSettings().hostActivityClass + ";"; }

// Used both for the method a bridge call should reach and for the call the harness recorded, so
// the two can be compared field by field.
struct HostCall {
    std::string className, method, signature, arg;
};

// Every method of the three host classes, as the host app offers them.
std::vector<HostCall> allHostMethods() {
    const HostSettings& s = hostSettings();
    const std::string act = returnsActivity();
    return {
        {s.hostActivityClass, "getInstance", act, ""},
        {s.hostActivityClass, "showMore", act, ""},
        {s.hostActivityClass, "hideMore", act, ""},
        {s.hostActivityClass, "mainScreenTrue", act, ""},
        {s.hostActivityClass, "mainScreenFalse", act, ""},
        {s.hostActivityClass, "call_multilang", kText, ""},
        {s.jniBridgeClass, "SaveImageAndroidJNI", kText, ""},
        {s.jniBridgeClass, "SaveImageToGallery", kText, ""},
        {s.analyticsClass, "setTrackerWithTrackingId", kText, ""},
        {s.analyticsClass, "sendScreen", kText, ""},
    };
}

class HostBridgeGameTest : public ::testing::Test {
protected:
    void installAll() {
        // The list is a temporary that ends with the loop, while the handlers are called later.
        // That is why each handler captures its own copy of the entry.
        for (const auto& m : allHostMethods())
            HostRegistry::getInstance().install(
                m.className, m.method, m.signature, [this, m](const auto& args) {
                    // A method without an argument is noted with empty brackets, such as
                    // "showMore()", and one with text as "call_multilang(7)".
                    received.push_back(m.method + "(" + (args.empty() ? "" : args.front()) + ")");
                    // The signature is a std::string, so this compares the text and not the
                    // pointers. Methods that return nothing give back an empty string.
                    return std::string(m.signature == kText ? "" : "activity");
                });
    }
    // Rebuilds the calls from the harness's own records, independently of `received`, which the
    // handlers fill. A test can thus check both ends of a call.
    std::vector<HostCall> hostCalls() const {
        std::vector<HostCall> out;
        for (const auto& e : harness.eventsOf("host"))
            out.push_back({e.get("class").asString(), e.get("method").asString(),
                           e.get("signature").asString(), e.get("arg").asString()});
        return out;
    }

    Harness harness;
    std::vector<std::string> received;
};

}  // namespace

TEST_F(HostBridgeGameTest, EachBridgeCallReachesItsHostMethodWithItsSignatureAndArgument) {
    installAll();
    const HostSettings& s = hostSettings();
    const std::string act = returnsActivity();
    struct Case {
        const char* what;
        std::function<void()> call;
        HostCall expected;
    };
    // Each row pairs a bridge call with the single host call it must cause. Language codes are
    // passed as numbers but arrive as decimal text, so 54 becomes "54". The boolean of the
    // home-screen popup is not passed on at all: it selects one of two methods.
    const std::vector<Case> cases = {
        {"getInstance", [] { demoClass::getInstance(); }, {s.hostActivityClass, "getInstance", act, ""}},
        {"show more",
         [] { demoClass::VESKPromotion_ShowMoreButton(); },
         {s.hostActivityClass, "showMore", act, ""}},
        {"hide more",
         [] { demoClass::VESKPromotion_HideMoreButton(); },
         {s.hostActivityClass, "hideMore", act, ""}},
        {"home on",
         [] { demoClass::VESKPromotion_ShowHomeScreenPopup(true); },
         {s.hostActivityClass, "mainScreenTrue", act, ""}},
        {"home off",
         [] { demoClass::VESKPromotion_ShowHomeScreenPopup(false); },
         {s.hostActivityClass, "mainScreenFalse", act, ""}},
        {"language 7",
         [] { demoClass::My_LanguageCodeIs(7); },
         {s.hostActivityClass, "call_multilang", kText, "7"}},
        {"language 54",
         [] { demoClass::My_LanguageCodeIs(54); },
         {s.hostActivityClass, "call_multilang", kText, "54"}},
        {"language 13",
         [] { demoClass::My_LanguageCodeIs(13); },
         {s.hostActivityClass, "call_multilang", kText, "13"}},
        {"share",
         [] { demoClass::Open_Share_Sheet(); },
         {s.jniBridgeClass, "SaveImageAndroidJNI", kText, "Image_Save.png"}},
        {"gallery",
         [] { demoClass::saveToGallry("Image_Save.png"); },
         {s.jniBridgeClass, "SaveImageToGallery", kText, "Image_Save.png"}},
        {"tracker",
         [] { GoogleAnalytics::setTrackerWithTrackingId(hostSettings().trackingId); },
         {s.analyticsClass, "setTrackerWithTrackingId", kText, s.trackingId}},
        {"screen",
         [] { GoogleAnalytics::sendScreen("KOVRA_Levelscreen"); },
         {s.analyticsClass, "sendScreen", kText, "KOVRA_Levelscreen"}},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each row; otherwise the calls of earlier rows would break
        // the check for exactly one.
        harness.clearRecords();
        received.clear();
        c.call();
        auto calls = hostCalls();
        // Stops the test before calls[0] is read from an empty list.
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].className, c.expected.className) << c.what;
        EXPECT_EQ(calls[0].method, c.expected.method) << c.what;
        EXPECT_EQ(calls[0].signature, c.expected.signature) << c.what;
        EXPECT_EQ(calls[0].arg, c.expected.arg) << c.what;
        // The host handler itself got the text argument.
        EXPECT_EQ(received, std::vector<std::string>{c.expected.method + "(" + c.expected.arg + ")"})
            << c.what;
    }
}

TEST_F(HostBridgeGameTest, HostSettingsComeFromTheBuildInTheirDocumentedForm) {
    const HostSettings& s = hostSettings();
    for (const char* path : {s.hostActivityClass, s.jniBridgeClass, s.analyticsClass}) {
        std::string p = path;
        EXPECT_FALSE(p.empty());
        EXPECT_EQ(p.find('.'), std::string::npos) << p << ": a JNI class path uses slashes";
    }
    EXPECT_EQ(std::string(s.jniBridgeClass).substr(std::string(s.jniBridgeClass).rfind('/') + 1),
              "AndroidJNI");
    // Two letters, a hyphen, eight digits, a hyphen, one digit.
    const std::string id = s.trackingId;
    // 2 letters + 1 hyphen + 8 digits + 1 hyphen + 1 digit = 13 characters. Asserting the length
    // first keeps the indexes below in range.
    ASSERT_EQ(id.size(), 13u) << id;
    // The casts matter because the ctype functions are undefined for negative char values.
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(id[0])) &&
                std::isalpha(static_cast<unsigned char>(id[1])));
    EXPECT_EQ(id[2], '-');
    EXPECT_EQ(id[11], '-');
    for (size_t i : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[i])));
}

TEST_F(HostBridgeGameTest, AMissingHostMethodIsLoggedAndSkipped) {
    // Only the home-screen "true" method exists: the "false" call must not fall back to it.
    HostRegistry::getInstance().install(hostSettings().hostActivityClass, "mainScreenTrue", returnsActivity(),
                                        [this](auto&) { return received.push_back("true"), std::string(); });
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    demoClass::VESKPromotion_ShowMoreButton();
    demoClass::Open_Share_Sheet();
    EXPECT_TRUE(received.empty());
    // A call that finds no method leaves no host event either, so these events stand for calls
    // that were delivered, not for attempts.
    EXPECT_TRUE(hostCalls().empty());
    for (const char* method : {"mainScreenFalse", "showMore", "SaveImageAndroidJNI"})
        EXPECT_TRUE(harness.logged(std::string("Failed to find static method id of ") + method)) << method;
}

TEST_F(HostBridgeGameTest, AnalyticsGlueLogsCalledThenTheFailedLookup) {
    GoogleAnalytics::sendScreen("KOVRA_Phase8");
    GoogleAnalytics::setTrackerWithTrackingId(hostSettings().trackingId);
    std::vector<std::string> glue;
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix. Other log lines are left out.
    for (const auto& line : harness.logs())
        if (line.rfind("GoogleAnalyticsJni: ", 0) == 0) glue.push_back(line);
    // The full list is compared, so order and number count too. Only sendScreen writes "called";
    // the tracker call goes straight to its failed lookup.
    EXPECT_EQ(glue,
              (std::vector<std::string>{"GoogleAnalyticsJni: called",
                                        "GoogleAnalyticsJni: Failed to find static method of sendScreen",
                                        "GoogleAnalyticsJni: Failed to find static method "
                                        "of setTrackerWithTrackingId"}));
    EXPECT_TRUE(hostCalls().empty());

    // With the host method there, "called" still comes first and nothing fails.
    installAll();
    // This drops the earlier log lines as well. Without it the failures from the first half would
    // still be found by the search for "Failed".
    harness.clearRecords();
    GoogleAnalytics::sendScreen("KOVRA_Phase8");
    EXPECT_TRUE(harness.logged("GoogleAnalyticsJni: called"));
    EXPECT_FALSE(harness.logged("Failed"));
    EXPECT_EQ(received, std::vector<std::string>{"sendScreen(KOVRA_Phase8)"});
}

TEST_F(HostBridgeGameTest, TheShareCallbackOnlyLogs) {
    saveShareCallback();
    // The whole log is compared, so a second line would fail the test, and the empty event list
    // shows that the callback starts no sound, file or host call.
    EXPECT_EQ(harness.logs(), std::vector<std::string>{"Sharing Done"});
    EXPECT_TRUE(harness.events().empty());
}
