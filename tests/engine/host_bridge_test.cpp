#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Device.h"
#include "engine/platform/HostRegistry.h"
#include "engine/platform/JniHelper.h"
#include "support/TempDir.h"

using namespace engine;
using testsupport::EventCapture;
using testsupport::LogCapture;

namespace {
constexpr const char* kActivity = "org/icetruck/game/AppActivity";
// JNI notation: the argument types stand in the brackets and the return type after them. This one
// takes a string and returns nothing; the next takes nothing and returns an activity object.
constexpr const char* kStringArg = "(Ljava/lang/String;)V";
constexpr const char* kReturnsActivity = "()Lorg/icetruck/game/AppActivity;";

class HostBridgeTest : public ::testing::Test {
protected:
    // Handlers capture locals of their test by reference, so they must not outlive it in the
    // shared registry.
    void TearDown() override { HostRegistry::getInstance().clear(); }
};
}  // namespace

TEST_F(HostBridgeTest, AMissingMethodIsLoggedWithItsClassAndNameAndNothingIsCalled) {
    // Both handlers raise this through a comma expression, which counts the call and then yields
    // the empty string as the result.
    int calls = 0;
    // Same method under another signature, and the same name in another class:
    // neither is the method asked for.
    HostRegistry::getInstance().install(kActivity, "showMore", kStringArg,
                                        [&](auto&) { return ++calls, ""; });
    HostRegistry::getInstance().install("other/Class", "hideMore", kReturnsActivity,
                                        [&](auto&) { return ++calls, ""; });
    EventCapture events;
    LogCapture logs;
    for (const char* method : {"showMore", "hideMore"}) {
        // A new info for each round, so nothing from the round before can be called by mistake.
        JniMethodInfo info;
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, kActivity, method, kReturnsActivity)) << method;
        // The log is not cleared between rounds; the method name in the search keeps the two
        // failures apart, so one line each is exact.
        EXPECT_EQ(logs.count({"Failed to find static method id of", method, kActivity}), 1) << method;
        // A caller that calls anyway reaches nothing.
        JniHelper::callStaticVoidMethod(info);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(events.of("host").empty());
}

TEST_F(HostBridgeTest, ACallReachesTheHandlerAndIsTraced) {
    std::vector<std::string> received;
    HostRegistry::getInstance().install(kActivity, "call_multilang", kStringArg, [&](const auto& args) {
        received = args;
        return std::string();
    });
    HostRegistry::getInstance().install(kActivity, "getInstance", kReturnsActivity,
                                        [](auto&) { return std::string("activity"); });
    EventCapture events;

    JniMethodInfo info;
    // The same info is used for both lookups; the second overwrites what the first filled in.
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kActivity, "call_multilang", kStringArg));
    JniHelper::callStaticVoidMethod(info, {"13"});
    EXPECT_EQ(received, std::vector<std::string>{"13"});

    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, kActivity, "getInstance", kReturnsActivity));
    // An object result is simply the string the handler returned.
    EXPECT_EQ(JniHelper::callStaticObjectMethod(info), "activity");

    auto host = events.of("host");
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[0].get("class").asString(), kActivity);
    EXPECT_EQ(host[0].get("method").asString(), "call_multilang");
    EXPECT_EQ(host[0].get("signature").asString(), kStringArg);
    EXPECT_EQ(host[0].get("arg").asString(), "13");
    EXPECT_EQ(host[1].get("method").asString(), "getInstance");
    // A call without arguments still carries the field, as an empty string and not as a null
    // value; the type check tells those two apart.
    EXPECT_EQ(host[1].get("arg").getType(), Value::Type::STRING);
    EXPECT_EQ(host[1].get("arg").asString(), "");
}

TEST_F(HostBridgeTest, UninstallRemovesEverySignatureOfTheMethodOnly) {
    auto& registry = HostRegistry::getInstance();
    // Only a placeholder to install: this test looks handlers up and calls none of them.
    auto none = [](auto&) { return std::string(); };
    registry.install(kActivity, "showMore", kReturnsActivity, none);
    registry.install(kActivity, "showMore", kStringArg, none);
    // Shares its beginning with the removed name, so removal by prefix would take it too and fail
    // the last check.
    registry.install(kActivity, "showMoreX", kStringArg, none);
    registry.uninstall(kActivity, "showMore");
    EXPECT_EQ(registry.find(kActivity, "showMore", kReturnsActivity), nullptr);
    EXPECT_EQ(registry.find(kActivity, "showMore", kStringArg), nullptr);
    EXPECT_NE(registry.find(kActivity, "showMoreX", kStringArg), nullptr);
}

TEST(Device, LanguageCodeComesFromTheLocaleUnlessSet) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // The language is what stands before the first underscore, dot or at sign, so pt_BR gives pt.
    // C, POSIX and an empty locale name no language and fall back to en.
    const Case cases[] = {{"fr_FR.UTF-8", "fr"}, {"pt_BR", "pt"},   {"sr@latin", "sr"}, {"de", "de"},
                          {"C", "en"},           {"C.UTF-8", "en"}, {"POSIX", "en"},    {"", "en"}};
    for (const auto& c : cases) EXPECT_EQ(Device::languageCodeFromLocale(c.locale), c.code) << c.locale;

    const char* saved = std::getenv("LANG");
    // Copied before setenv, which may invalidate the text getenv pointed to. Afterwards the old
    // pointer serves only to tell an unset variable from an empty one.
    std::string savedLang = saved ? saved : "";
    setenv("LANG", "hr_HR.UTF-8", 1);
    Device::useSystemLanguage();
    EXPECT_EQ(Device::getLanguageCode(), "hr");
    Device::setLanguageCode("");  // a host that gives no answer
    // An empty code counts as set and does not fall back to the locale; only useSystemLanguage
    // goes back to it.
    EXPECT_EQ(Device::getLanguageCode(), "");
    Device::setLanguageCode("th");
    EXPECT_EQ(Device::getLanguageCode(), "th");
    Device::useSystemLanguage();
    EXPECT_EQ(Device::getLanguageCode(), "hr");
    // The checks above do not leave the test when they fail, so the environment is restored either
    // way.
    if (saved)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
}
