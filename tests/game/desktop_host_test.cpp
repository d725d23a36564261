/*
 * Drives the game's calls to its host platform through the desktop host and checks what comes
 * back. Calls made through demoClass are recorded by the harness as "host" events and log lines,
 * and the tests read those, the files on disk or a callback. The harness is built first because
 * the host is installed with its writable path; tests that run the game then reset the globals
 * before booting it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HostApp.h"
#include "engine/platform/HostRegistry.h"
#include "engine/platform/JniHelper.h"
#include "engine/testing/Harness.h"
#include "frame/GameApplication.h"
#include "frame/Globals.h"
#include "host/HostSettings.h"
#include "host/demoClass.h"
#include "menus/Mainscreen.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::testing;

namespace {

TEST(DesktopHost, GallerySaveCopiesBesideTheWritableFolderAndRefusesOtherPaths) {
    testsupport::TempDir dir;
    HarnessOptions o;
    // The writable folder is a subfolder, so the gallery beside it and secret.txt above it both
    // stay inside the temporary directory.
    o.writableDir = dir.file("writable");
    Harness h(o);
    installDesktopHost(h.writablePath());
    dir.write("writable/Image_Save.png", "picture");
    dir.write("secret.txt", "not for the gallery");
    demoClass::saveToGallry("Image_Save.png");
    EXPECT_EQ(dir.read("gallery/Image_Save.png"), "picture");
    // The file does exist at that path, so only the refusal keeps it out of the gallery.
    demoClass::saveToGallry("../secret.txt");
    EXPECT_FALSE(std::filesystem::exists(dir.file("gallery/secret.txt")));
    EXPECT_TRUE(h.logged("refused"));
    demoClass::saveToGallry("missing.png");
    EXPECT_TRUE(h.logged("could not save missing.png"));
}

TEST(DesktopHost, TheShareSheetAnswersWithTheSharingCallback) {
    Harness h;
    installDesktopHost(h.writablePath());
    demoClass::Open_Share_Sheet();
    auto host = h.eventsOf("host");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].get("class").asString(), hostSettings().jniBridgeClass);
    EXPECT_EQ(host[0].get("method").asString(), "SaveImageAndroidJNI");
    EXPECT_EQ(host[0].get("arg").asString(), "Image_Save.png");
    EXPECT_TRUE(h.logged("share sheet for Image_Save.png"));
    EXPECT_TRUE(h.logged("Sharing Done"));
}

TEST(DesktopHost, EveryCallTheGameMakesFindsItsMethod) {
    Harness h;
    installDesktopHost(h.writablePath());
    ResetGlobals();
    GameApplication app;
    h.boot(app);
    h.step(5.0);  // splash and the menu's intro: promotion calls, analytics
    demoClass::getInstance();
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    EXPECT_FALSE(h.logged("Failed to find"));
    // Shows that calls were really made; without any, the check above would pass for nothing.
    EXPECT_GE(h.eventsOf("host").size(), 8u);
}

TEST(DesktopHost, TheMenuBackKeyAsksTheDesktopToCloseItsWindow) {
    Harness h;
    int exitRequests = 0;
    // The callback only counts, so the back key's request can be seen without ending the test.
    installDesktopHost(h.writablePath(), [&] { ++exitRequests; });
    ResetGlobals();
    GameApplication app;
    h.boot(app);
    h.step(8.0);  // the menu, its back key armed
    ASSERT_NE(h.layer<Mainscreen>(), nullptr);
    EXPECT_EQ(exitRequests, 0);
    h.key();
    EXPECT_EQ(exitRequests, 1);
    EXPECT_TRUE(h.logged("Host: getInstance"));
}

}  // namespace
