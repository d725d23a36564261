#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "engine/assets/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

using namespace engine;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {
// Every test starts from its own writable folder and a store read from it.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override { UserDefault::reload(); }
    void TearDown() override { UserDefault::reload(); }
    UserDefault& store() { return *UserDefault::getInstance(); }

    FileSandbox box;
};
}  // namespace

TEST_F(UserDefaultTest, FlushedValuesSurviveAReload) {
    EXPECT_FALSE(store().getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 0);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex", 5), 5);
    EXPECT_EQ(store().getStringForKey("1000", "none"), "none");

    store().setBoolForKey("IsLocalAppLanguage", true);
    store().setIntegerForKey("MyMultiLanguageID", 19);
    store().setIntegerForKey("negative", -3);
    store().setFloatForKey("f", 0.8f);
    store().setDoubleForKey("d", 1.0 / 3.0);
    store().setStringForKey("1000", "Main.atlas");
    store().setStringForKey("SpineDataFlag_ui/Main.atlas", "keys may hold any text");
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(box.read("writable/UserDefault.plist").rfind("<?xml", 0), 0u);

    UserDefault::reload();
    EXPECT_TRUE(store().getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID"), 19);
    EXPECT_EQ(store().getIntegerForKey("negative"), -3);
    EXPECT_FLOAT_EQ(store().getFloatForKey("f"), 0.8f);
    EXPECT_DOUBLE_EQ(store().getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_EQ(store().getStringForKey("1000"), "Main.atlas");
    EXPECT_EQ(store().getStringForKey("SpineDataFlag_ui/Main.atlas"), "keys may hold any text");
    // A stored value wins over the caller's default, whatever the default.
    EXPECT_TRUE(store().getBoolForKey("IsLocalAppLanguage", false));
    EXPECT_EQ(store().getIntegerForKey("MyMultiLanguageID", 7), 19);
}

TEST_F(UserDefaultTest, ChangesNotFlushedAreLostAtAKillAndFlushedOnesAreNot) {
    store().setIntegerForKey("SpineIndex", 4);
    ASSERT_TRUE(store().flush());
    store().setIntegerForKey("SpineIndex", 5);
    store().setBoolForKey("SpineDataFlag_Boy.atlas", true);
    // A kill during the next flush leaves a partial temporary file beside the
    // store; the store itself is only ever replaced by a rename.
    box.write("writable/.UserDefault.plist.k1ll3d", "<?xml version=\"1.0\"?><plist><dict><key>Spine");
    UserDefault::reload();  // the process is gone: nothing since the last flush was written

    LogCapture logs;
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 4);
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_Boy.atlas"));
    EXPECT_TRUE(logs.lines().empty());
    store().setIntegerForKey("SpineIndex", 6);
    ASSERT_TRUE(store().flush());
    UserDefault::reload();
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 6);
}

TEST_F(UserDefaultTest, ACorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>SpineIndex</key><integ";
    for (const std::string& contents : {damaged, std::string(), std::string("<plist><array/></plist>")}) {
        SCOPED_TRACE(contents);
        box.write("writable/UserDefault.plist", contents);
        UserDefault::reload();
        LogCapture logs;
        EXPECT_EQ(store().getIntegerForKey("SpineIndex", -1), -1);
        EXPECT_EQ(logs.count({"UserDefault.plist", "set aside"}), 1);
        EXPECT_EQ(box.read("writable/UserDefault.plist.corrupt"), contents);

        store().setIntegerForKey("SpineIndex", 1);
        ASSERT_TRUE(store().flush());
        UserDefault::reload();
        EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    }
}

// Never opened: a FIFO would hold the start-up until something wrote to it,
// and /dev/zero would feed zeros for ever.
TEST_F(UserDefaultTest, ASettingsPathThatIsNotAFileIsNamedForWhatItIsAndSetAside) {
    namespace fs = std::filesystem;
    const std::string path = box.writablePath() + UserDefault::kFileName;
    const struct {
        const char* kind;
        std::function<void()> make;
    } cases[] = {
        {"a folder", [&] { fs::create_directories(path + "/inside"); }},
        {"a device", [&] { fs::create_symlink("/dev/zero", path); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(box.writablePath() + "UserDefault.plist.corrupt");
        c.make();
        LogCapture logs;
        UserDefault::reload();
        EXPECT_EQ(store().getIntegerForKey("SpineIndex", -1), -1);
        EXPECT_EQ(logs.count({"UserDefault.plist is not a regular file", c.kind, "set aside"}), 1);
        EXPECT_EQ(logs.count({"not found"}), 0);
        EXPECT_TRUE(fs::exists(fs::symlink_status(box.writablePath() + "UserDefault.plist.corrupt")));
        store().setIntegerForKey("SpineIndex", 2);
        ASSERT_TRUE(store().flush());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        fs::remove(path);
    }
}

TEST_F(UserDefaultTest, AFailedFlushReportsItAndKeepsTheChangeForTheNextOne) {
    store().setStringForKey("key", "v1");
    ASSERT_TRUE(store().flush());
    std::string writable = box.writablePath();
    FileUtils::getInstance().setWritablePath(box.write("plainfile", "x") + "/sub");
    store().setStringForKey("key", "v2");
    LogCapture logs;
    EXPECT_FALSE(store().flush());
    FileUtils::getInstance().setWritablePath(writable);
    ASSERT_TRUE(store().flush());
    UserDefault::reload();
    EXPECT_EQ(store().getStringForKey("key"), "v2");
}
