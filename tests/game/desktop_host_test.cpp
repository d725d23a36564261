#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Console.h"
#include "HostApp.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/HostRegistry.h"
#include "engine/platform/JniHelper.h"
#include "engine/testing/Harness.h"
#include "frame/Globals.h"
#include "host/HostSettings.h"
#include "host/demoClass.h"
#include "menus/Mainscreen.h"
#include "start/GameApplication.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::testing;

namespace {

// The writable folder in `dir`, and so the gallery beside it.
HarnessOptions writableIn(const testsupport::TempDir& dir) {
    HarnessOptions o;
    o.writableDir = dir.file("writable");
    return o;
}

// A phone's gallery keeps every picture: each save is a new numbered file
// beside the writable folder, after the highest number there, and the old
// ones stay as they were.
TEST(DesktopHost, TheGalleryKeepsEveryPictureUnderANewNumberAndRefusesOtherPaths) {
    testsupport::TempDir dir;
    Harness h(writableIn(dir));
    std::vector<std::string> kept;
    DesktopHostHooks hooks;
    hooks.onPictureKept = [&](const std::string& path) { kept.push_back(path); };
    installDesktopHost(h.writablePath(), std::move(hooks));
    dir.write("gallery/Image_Save-0007.png", "an older picture");
    for (const char* other :
         {"Image_Save-12x.png", "Image_Save-0050.jpg", "Other-0099.png", "Image_Save.png"})
        dir.write(std::string("gallery/") + other, "not numbered as ours");
    dir.write("secret.txt", "not for the gallery");

    dir.write("writable/Image_Save.png", "the dress-up");
    demoClass::saveToGallry("Image_Save.png");
    dir.write("writable/Image_Save.png", "the ice cream");
    demoClass::saveToGallry("Image_Save.png");
    EXPECT_EQ(dir.read("gallery/Image_Save-0007.png"), "an older picture");
    EXPECT_EQ(dir.read("gallery/Image_Save-0008.png"), "the dress-up");
    EXPECT_EQ(dir.read("gallery/Image_Save-0009.png"), "the ice cream");
    EXPECT_EQ(dir.read("gallery/Image_Save.png"), "not numbered as ours");
    EXPECT_TRUE(h.logged("Host: saved Image_Save.png to the gallery as Image_Save-0009.png"));
    EXPECT_EQ(kept, (std::vector<std::string>{dir.file("gallery/Image_Save-0008.png"),
                                              dir.file("gallery/Image_Save-0009.png")}));
    // The host side still hands over the one name.
    auto host = h.eventsOf("host");
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[1].get("arg").asString(), "Image_Save.png");

    demoClass::saveToGallry("../secret.txt");
    EXPECT_FALSE(std::filesystem::exists(dir.file("gallery/secret-0001.txt")));
    EXPECT_TRUE(h.logged("refused"));
    demoClass::saveToGallry("missing.png");
    EXPECT_TRUE(h.logged("could not save missing.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("gallery/missing-0001.png")));
    EXPECT_EQ(kept.size(), 2u);
}

// Whatever the number of digits of the highest picture, the next one follows
// it: a number past nine digits is not passed over (the save after it would
// meet a taken name every time).
TEST(DesktopHost, GalleryNumbersOfAnyLengthAreFollowed) {
    testsupport::TempDir dir;
    Harness h(writableIn(dir));
    installDesktopHost(h.writablePath());
    dir.write("gallery/Image_Save-999999999.png", "the last with nine digits");
    dir.write("writable/Image_Save.png", "the dress-up");
    demoClass::saveToGallry("Image_Save.png");
    demoClass::saveToGallry("Image_Save.png");
    EXPECT_EQ(dir.read("gallery/Image_Save-1000000000.png"), "the dress-up");
    EXPECT_EQ(dir.read("gallery/Image_Save-1000000001.png"), "the dress-up");
    EXPECT_FALSE(h.logged("could not save"));
}

// The gallery is beside the writable folder however its name is spelt: a
// trailing slash (as a shell completes a folder's name) or dot does not
// move it inside, and the closing line names the same folder.
TEST(DesktopHost, TheGalleryIsBesideTheWritableFolderHoweverItIsSpelt) {
    for (const char* suffix : {"", "/", "//", "/.", "/./"}) {
        testsupport::TempDir dir;
        HarnessOptions o;
        o.writableDir = dir.file("writable") + suffix;
        Harness h(o);
        installDesktopHost(h.writablePath());
        dir.write("writable/Image_Save.png", "the dress-up");
        demoClass::saveToGallry("Image_Save.png");
        EXPECT_EQ(dir.list("gallery"), std::vector<std::string>{"Image_Save-0001.png"}) << suffix;
        EXPECT_FALSE(std::filesystem::exists(dir.file("writable/gallery"))) << suffix;
        EXPECT_EQ(std::filesystem::path(galleryFolderFor(o.writableDir)),
                  std::filesystem::path(dir.file("gallery")))
            << suffix;
    }
}

// A run ended mid-copy (here by the file-size limit's signal, as a kill or a
// power cut would end it) leaves no picture under a gallery name: the copy
// takes its name only once whole. The next start clears what it left aside.
TEST(DesktopHost, ACopyCutShortLeavesNoPictureInTheGalleryAndTheNextStartClearsIt) {
    testsupport::TempDir dir;
    Harness h(writableIn(dir));
    installDesktopHost(h.writablePath());
    const std::string picture(1 << 20, 'p');
    dir.write("writable/Image_Save.png", picture);
    std::filesystem::create_directories(dir.file("gallery"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit half{picture.size() / 2, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &half);
        demoClass::saveToGallry("Image_Save.png");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        << "the copy was not cut short: " << status;
    const std::vector<std::string> left = dir.list("gallery");
    ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
    EXPECT_TRUE(FileUtils::isTemporaryName(left[0])) << left[0];

    h.clearRecords();
    installDesktopHost(h.writablePath());  // the next start
    EXPECT_TRUE(h.logged("Host: removed 1 unfinished copy from the gallery"));
    EXPECT_TRUE(dir.list("gallery").empty());
    demoClass::saveToGallry("Image_Save.png");
    EXPECT_EQ(dir.list("gallery"), std::vector<std::string>{"Image_Save-0001.png"});
    EXPECT_EQ(dir.read("gallery/Image_Save-0001.png"), picture);
}

// The console shows warnings and errors and leaves the commentary to the
// trace; the program's own lines show whatever their level, and --verbose
// shows everything.
TEST(DesktopHost, TheConsoleShowsWarningsErrorsAndTheProgramsOwnLines) {
    const struct {
        const char* line;
        LogLevel level;
        bool quiet, verbose;
    } cases[] = {
        {"Image: cannot load \"Default.png\": file not found", LogLevel::Error, true, true},
        {"Node::addChild: child already has a parent", LogLevel::Warning, true, true},
        {"level failed", LogLevel::Commentary, false, true},
        {"Host: saved Image_Save.png to the gallery as Image_Save-0001.png", LogLevel::Commentary, false,
         true},
        {"icetruck: stopped by signal 2 at 1.000 s of game time", LogLevel::Commentary, true, true},
        {"window: cannot open a 768 x 1024 window (no display)", LogLevel::Error, true, true},
        {"audio: no audio device; playing silently", LogLevel::Commentary, true, true},
        // The program's prefix counts at the start of a line only.
        {"Phase_8: icetruck: ", LogLevel::Commentary, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(consoleShows(c.line, c.level, false), c.quiet) << c.line;
        EXPECT_EQ(consoleShows(c.line, c.level, true), c.verbose) << c.line;
    }
}

TEST(DesktopHost, TheShareSheetAnswersWithTheSharingCallback) {
    Harness h;
    std::vector<std::string> offered;
    DesktopHostHooks hooks;
    hooks.onShareSheet = [&offered](const std::string& path) { offered.push_back(path); };
    installDesktopHost(h.writablePath(), std::move(hooks));
    demoClass::Open_Share_Sheet();
    auto host = h.eventsOf("host");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].get("class").asString(), hostSettings().jniBridgeClass);
    EXPECT_EQ(host[0].get("method").asString(), "SaveImageAndroidJNI");
    EXPECT_EQ(host[0].get("arg").asString(), "Image_Save.png");
    EXPECT_TRUE(h.logged("share sheet for Image_Save.png"));
    EXPECT_TRUE(h.logged("Sharing Done"));
    EXPECT_EQ(offered, std::vector<std::string>{h.writablePath() + "/Image_Save.png"})
        << "the program hears where the picture to share is";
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
    DesktopHostHooks hooks;
    hooks.onExitRequest = [&] { ++exitRequests; };
    installDesktopHost(h.writablePath(), std::move(hooks));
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
