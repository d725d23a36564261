#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "engine/assets/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

using namespace engine;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {
// Every test starts from its own writable folder and a store read from it.
class UserDefaultTest : public ::testing::Test {
protected:
    // The sandbox member is already built when SetUp() runs, so the reloaded store looks into this
    // test's folder.
    void SetUp() override { UserDefault::reload(); }
    // Runs while the sandbox still exists and drops this test's values from memory, so that they
    // can't leak into the next test.
    void TearDown() override { UserDefault::reload(); }
    // Asks for the instance on every call, so no test holds a reference across a reload().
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
    // A third has no exact decimal form, so it comes back equal only if it is written with a
    // double's full precision.
    store().setDoubleForKey("d", 1.0 / 3.0);
    store().setStringForKey("1000", "Main.atlas");
    store().setStringForKey("SpineDataFlag_ui/Main.atlas", "keys may hold any text");
    ASSERT_TRUE(store().flush());
    // rfind() with position 0 can match only at the very start, so this says that the file begins
    // with the XML declaration.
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

    // Captures the first read after the kill: the stray temporary file must be passed over without
    // a message.
    LogCapture logs;
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 4);
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_Boy.atlas"));
    EXPECT_TRUE(logs.lines().empty());
    store().setIntegerForKey("SpineIndex", 6);
    ASSERT_TRUE(store().flush());
    UserDefault::reload();
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 6);
}

// Every damaged file is kept under a name of its own, the first under the
// plain one, and the line names where it went.
TEST_F(UserDefaultTest, EachCorruptFileIsSetAsideUnderANewNameAndTheStoreStartsEmpty) {
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>SpineIndex</key><integ";
    const std::pair<std::string, const char*> cases[] = {
        {damaged, "UserDefault.plist.corrupt"},
        {std::string(), "UserDefault.plist.corrupt-2"},
        {"<plist><array/></plist>", "UserDefault.plist.corrupt-3"},
    };
    for (const auto& [contents, aside] : cases) {
        SCOPED_TRACE(aside);
        box.write("writable/UserDefault.plist", contents);
        UserDefault::reload();
        LogCapture logs;
        EXPECT_EQ(store().getIntegerForKey("SpineIndex", -1), -1);
        EXPECT_EQ(logs.count({"UserDefault.plist is damaged; set aside as " + box.writablePath() + aside}), 1)
            << ::testing::PrintToString(logs.lines());
        EXPECT_EQ(box.read(std::string("writable/") + aside), contents);

        store().setIntegerForKey("SpineIndex", 1);
        ASSERT_TRUE(store().flush());
        UserDefault::reload();
        EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    }
    EXPECT_EQ(box.read("writable/UserDefault.plist.corrupt"), damaged) << "the first is never replaced";

    // Numbers go on after the highest one there, however many digits it has.
    box.write("writable/UserDefault.plist.corrupt-99999999999999999999", "an old one");
    box.write("writable/UserDefault.plist", "damaged again");
    LogCapture logs;
    UserDefault::reload();
    EXPECT_EQ(store().getIntegerForKey("SpineIndex", -1), -1);
    EXPECT_EQ(box.read("writable/UserDefault.plist.corrupt-100000000000000000000"), "damaged again");
    EXPECT_EQ(box.read("writable/UserDefault.plist.corrupt-99999999999999999999"), "an old one");
}

// Never opened when it is not a regular file: a FIFO would hold the start-up
// until something wrote to it, and /dev/zero would feed zeros for ever. What
// stands there, or why it cannot be read, is said.
TEST_F(UserDefaultTest, ASettingsFileThatCannotBeReadIsNamedForWhatItIsAndSetAside) {
    namespace fs = std::filesystem;
    const std::string path = box.writablePath() + UserDefault::kFileName;
    const struct {
        const char* said;
        std::function<void()> make;
    } cases[] = {
        {"is not a regular file (a folder)", [&] { fs::create_directories(path + "/inside"); }},
        {"is not a regular file (a device)", [&] { fs::create_symlink("/dev/zero", path); }},
        {"is not a regular file (a FIFO)", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"cannot be read (Too many levels of symbolic links)", [&] { testsupport::loopingLink(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove_all(box.writablePath() + "UserDefault.plist.corrupt");
        c.make();
        LogCapture logs;
        UserDefault::reload();
        EXPECT_EQ(store().getIntegerForKey("SpineIndex", -1), -1);
        EXPECT_EQ(logs.count({std::string("UserDefault.plist ") + c.said + "; set aside as"}), 1)
            << ::testing::PrintToString(logs.lines());
        EXPECT_EQ(logs.count({"not found"}), 0);
        EXPECT_TRUE(fs::exists(fs::symlink_status(box.writablePath() + "UserDefault.plist.corrupt")));
        store().setIntegerForKey("SpineIndex", 2);
        ASSERT_TRUE(store().flush());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        fs::remove(path);
    }

    // A whole file the process cannot open now is not called damaged. (The
    // plain set-aside name is free, so that nothing there asks for a file:
    // the sanitizers' checks open some of their own.)
    fs::remove_all(box.writablePath() + "UserDefault.plist.corrupt");
    box.write("writable/UserDefault.plist", "<plist><dict/></plist>");
    LogCapture logs;
    {
        testsupport::NoFreeDescriptors noneLeft;
        UserDefault::reload();
        EXPECT_EQ(store().getIntegerForKey("SpineIndex", -1), -1);
    }
    EXPECT_EQ(logs.count({"UserDefault.plist cannot be read (Too many open files); set aside as"}), 1)
        << ::testing::PrintToString(logs.lines());
    EXPECT_EQ(logs.count({"damaged"}), 0);
}

TEST_F(UserDefaultTest, AFailedFlushReportsItAndKeepsTheChangeForTheNextOne) {
    store().setStringForKey("key", "v1");
    ASSERT_TRUE(store().flush());
    std::string writable = box.writablePath();
    // A path below a plain file can never be a folder, so the flush has nowhere to write.
    FileUtils::getInstance().setWritablePath(box.write("plainfile", "x") + "/sub");
    store().setStringForKey("key", "v2");
    LogCapture logs;
    EXPECT_FALSE(store().flush());
    FileUtils::getInstance().setWritablePath(writable);
    // Nothing is set again before this second flush, so v2 reaches the file only if the failed one
    // left the change marked as unsaved.
    ASSERT_TRUE(store().flush());
    UserDefault::reload();
    EXPECT_EQ(store().getStringForKey("key"), "v2");
}
