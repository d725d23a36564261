/*
 * Checks how FileUtils finds, reads and writes files, with real files in a temporary sandbox per
 * test. Lookups go through the asset folders and then the writable folder, reads turn into bytes,
 * strings or Value trees, and writes replace a file whole and may announce it as an event.
 * Failures are judged by the empty or false result together with the log lines, whose number
 * matters as much as their text. FileUtils and UserDefault are single instances shared by the
 * tests, so the sandbox is set up first, and a test that changes process-wide state such as the
 * sync call or a resource limit puts it back.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/RenderTexture.h"
#include "support/Reproducers.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

using namespace engine;
using testsupport::binaryPlist;
using testsupport::EventCapture;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

// One entry for each kind of value, plus a nested array and dict. The order and the values are
// tied to expectSampleContents(), and another test cuts this text at 300 bytes, so a change here
// touches both.
const char* kXmlPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>Girl</string>
    <key>count</key><integer>42</integer>
    <key>below</key><integer>-7</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2001-01-01T00:01:00Z</date>
    <key>blob</key><data>AAEC</data>
    <key>list</key><array><string>{64,32}</string><integer>3</integer></array>
    <key>inner</key><dict><key>k</key><string>v</string></dict>
</dict>
</plist>
)";

// Every plist type the loader converts, checked in one place for both encodings.
void expectSampleContents(const ValueMap& m) {
    // The exact count catches entries that were dropped or added; ASSERT leaves the function
    // before at() can throw on a map that came back empty.
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m.at("name").asString(), "Girl");
    // The type is checked beside the number, since a real or a string could convert to 42 as well.
    EXPECT_EQ(m.at("count").getType(), Value::Type::INTEGER);
    EXPECT_EQ(m.at("count").asInt(), 42);
    EXPECT_EQ(m.at("below").asInt(), -7);
    EXPECT_DOUBLE_EQ(m.at("ratio").asDouble(), 0.25);
    EXPECT_EQ(m.at("on").getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(m.at("on").asBool());
    EXPECT_FALSE(m.at("off").asBool());
    // 978307200 is the first second of 2001 in Unix time, and the sample's date is one minute
    // later.
    EXPECT_DOUBLE_EQ(m.at("when").asDouble(), 978307200.0 + 60.0);  // Unix seconds
    // The length is given because the data starts with a NUL byte; without it the expected string
    // would end there and be empty.
    EXPECT_EQ(m.at("blob").asString(), std::string("\x00\x01\x02", 3));
    const auto& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(PointFromString(list[0].asString()), Vec2(64, 32));
    EXPECT_EQ(list[1].asInt(), 3);
    EXPECT_EQ(m.at("inner").asValueMap().at("k").asString(), "v");
}

}  // namespace

// both.png exists in three places and must come from the asset folder, the first one searched. The
// other names exist in one place each and show that the search goes on to the added folder and
// then to the writable one.
TEST(FileUtils, ResolvesAssetFoldersInOrderThenTheWritableFolder) {
    FileSandbox box;
    box.write("more/both.png", "second");
    box.write("more/only_second.png", "x");
    box.asset("both.png", "first");
    box.write("writable/Image_Save_C.png", "saved");
    box.write("writable/both.png", "saved copy");
    auto& files = FileUtils::getInstance();
    files.addSearchPath(box.file("more"));

    // The path was added without a slash at its end and is kept with one, so a file name can be
    // appended directly.
    EXPECT_EQ(files.getSearchPaths().back(), box.file("more/"));
    EXPECT_EQ(files.getWritablePath(), box.writablePath());
    EXPECT_EQ(files.fullPathForFilename("both.png"), box.assetsPath() + "both.png");
    EXPECT_EQ(files.fullPathForFilename("only_second.png"), box.file("more/only_second.png"));
    EXPECT_EQ(files.fullPathForFilename("Image_Save_C.png"), box.writablePath() + "Image_Save_C.png");
    EXPECT_EQ(files.getStringFromFile("Image_Save_C.png"), "saved");
    EXPECT_EQ(files.fullPathForFilename("absent.png"), "");
    EXPECT_FALSE(files.isFileExist("absent.png"));
    // A folder is not a file.
    box.write("assets/sub/x.png", "x");
    EXPECT_EQ(files.fullPathForFilename("sub"), "");
    EXPECT_EQ(files.fullPathForFilename("sub/x.png"), box.assetsPath() + "sub/x.png");
}

// A path that was found once must not be handed out after its file is gone. The name is looked up,
// the asset deleted and a saved copy written, and the second lookup has to find the copy.
TEST(FileUtils, ALookupRemembersNoFileThatWentAway) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    std::string path = box.asset("gone.png", "x");
    ASSERT_EQ(files.fullPathForFilename("gone.png"), path);
    std::remove(path.c_str());
    box.write("writable/gone.png", "saved");
    EXPECT_EQ(files.fullPathForFilename("gone.png"), box.writablePath() + "gone.png");
}

TEST(FileUtils, NamesEscapingTheirFoldersAreRefusedWithALogLine) {
    FileSandbox box;
    box.asset("inside.png", "in");
    box.write("writable/saved.png", "saved");
    box.write("outside.png", "out");
    box.write("assets-evil/x.png", "evil");  // shares the asset folder's name as a prefix
    auto& files = FileUtils::getInstance();

    // Covers relative names that climb out, absolute paths outside the known folders, and an
    // absolute path that starts inside one but leaves it through "..". In "sub/../../outside.png"
    // the name goes down one level and up two, so it ends one level above the asset folder.
    const std::string refused[] = {
        "../outside.png",
        "sub/../../outside.png",
        "..",
        box.assetsPath() + "../outside.png",
        box.file("outside.png"),
        box.file("assets-evil/x.png"),
        "/etc/passwd",
    };
    for (const auto& name : refused) {
        LogCapture logs;
        EXPECT_EQ(files.fullPathForFilename(name), "") << name;
        EXPECT_EQ(logs.count({"refused", name}), 1) << name;
        // Reading is checked apart from looking up, with a fresh capture: it must say one thing
        // about the name, not a refusal followed by a second line for the missing data.
        logs.clear();
        EXPECT_TRUE(files.getDataFromFile(name).empty()) << name;
        EXPECT_EQ(logs.lines().size(), 1u) << name;
        EXPECT_EQ(logs.count({name}), 1) << name;
    }

    // Absolute paths inside the known folders are fine, and so are names that
    // merely contain dots.
    EXPECT_EQ(files.fullPathForFilename(box.assetsPath() + "inside.png"), box.assetsPath() + "inside.png");
    EXPECT_EQ(files.fullPathForFilename(box.writablePath() + "saved.png"), box.writablePath() + "saved.png");
    // The two dots are part of a file name here and not a path component of their own.
    box.asset("a..b.png", "dots");
    EXPECT_EQ(files.getStringFromFile("a..b.png"), "dots");
}

TEST(FileUtils, MissingFileGivesNoDataAndOneLineNamingIt) {
    FileSandbox box;
    LogCapture logs;
    EXPECT_TRUE(FileUtils::getInstance().getDataFromFile("nothere.png").empty());
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("nothere.png"), std::string::npos);
}

// What stands under a name that gives no data is said, the system's reason
// included: a folder is no missing file.
TEST(FileUtils, AFileThatCannotBeReadIsNamedForWhatWasFound) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    box.asset("whole.png", "png");
    auto cases = testsupport::makeNotReadableFiles(box.assetsPath(), ".png");
    // These two need no file on disk: one name leads to nothing and the other is refused before
    // anything is opened.
    cases.insert(cases.end(), {{"none.png", "file not found"}, {"../x.png", "refused"}});
    for (const auto& [name, said] : cases) {
        SCOPED_TRACE(name);
        LogCapture logs;
        EXPECT_TRUE(files.getDataFromFile(name).empty());
        EXPECT_EQ(logs.count({name, said}), 1) << ::testing::PrintToString(logs.lines());
        // Preset to a text that locate() has to replace, so a call that leaves `problem` untouched
        // is noticed, both on failure here and on success below.
        std::string problem = "unset";
        EXPECT_EQ(files.locate(name, problem), "");
        EXPECT_NE(problem.find(said), std::string::npos) << problem;
    }
    std::string problem = "unset";
    EXPECT_EQ(files.locate("whole.png", problem), box.assetsPath() + "whole.png");
    EXPECT_EQ(problem, "");
    LogCapture logs;
    {
        // While this lives the process can open no further file. The inner scope ends it before
        // the checks, which may need descriptors themselves.
        testsupport::NoFreeDescriptors noneLeft;
        EXPECT_EQ(files.locate("whole.png", problem), "");
        EXPECT_TRUE(files.getDataFromFile("whole.png").empty());
    }
    EXPECT_EQ(problem, "cannot be read (Too many open files)");
    // locate() reports through `problem` and getDataFromFile() through the log, so the two failed
    // calls leave one line and not two.
    EXPECT_EQ(logs.count({"whole.png", "cannot be read (Too many open files)"}), 1)
        << ::testing::PrintToString(logs.lines());
}

// Numbered names go on after the highest number in the folder, whatever its
// count of digits; names of another shape do not count.
TEST(FileUtils, TheNextNumberFollowsTheHighestOfAnyLength) {
    // `width` is the least number of digits, filled with zeros, and `lowest` is the number given
    // when no entry counts. In the second case only a-0007.png has the prefix, the digits and the
    // suffix, so 7 + 1 becomes "0008". In the third, 10 beats 9 although "9" sorts after "0010" as
    // text, and a width of 1 gives "11". The 24-digit number is too large for a 64-bit integer,
    // and it wins over 99 with a long run of zeros in front.
    const struct {
        std::vector<const char*> entries;
        size_t width;
        const char* next;
        unsigned lowest = 1;
    } cases[] = {
        {{}, 4, "0001"},
        {{"a-0007.png", "a-12x.png", "a-0050.jpg", "b-0099.png", "a-.png", "a.png"}, 4, "0008"},
        {{"a-9.png", "a-0010.png"}, 1, "11"},
        {{"a-999999999.png"}, 4, "1000000000"},
        {{"a-999999999.png", "a-1000000000.png"}, 4, "1000000001"},
        {{"a-0000000000000000000000099.png", "a-123456789012345678901234.png"},
         4,
         "123456789012345678901235"},
        {{}, 1, "2", 2},
        {{"a-5.png"}, 1, "6", 2},
    };
    for (const auto& c : cases) {
        testsupport::TempDir dir;
        for (const char* entry : c.entries) dir.write(entry, "");
        // Every case has a folder of its own, so the highest number can only come from its own
        // entries.
        EXPECT_EQ(FileUtils::nextNumberIn(dir.path(), "a-", ".png", c.width, c.lowest), c.next)
            << ::testing::PrintToString(c.entries);
    }
}

// The same sample goes through both encodings and must give equal contents, without a line in the
// log.
TEST(FileUtils, ReadsXmlAndBinaryPlists) {
    FileSandbox box;
    box.asset("sample.plist", kXmlPlist);
    box.asset("sample_bin.plist", binaryPlist(kXmlPlist));
    LogCapture logs;
    for (const char* name : {"sample.plist", "sample_bin.plist"}) {
        SCOPED_TRACE(name);
        expectSampleContents(FileUtils::getInstance().getValueMapFromFile(name));
    }
    box.asset("list.plist",
              R"(<plist version="1.0"><array><integer>1</integer><string>b</string></array></plist>)");
    // A list whose root is an array is read through the vector call; the map call refuses such a
    // file, as the next test shows.
    auto list = FileUtils::getInstance().getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asString(), "b");
    // A damaged file may carry a NUL byte inside a string: it reads up to it.
    box.asset("nul.plist",
              std::string(R"(<plist version="1.0"><array><string>a)") + '\0' + "b</string></array></plist>");
    auto nul = FileUtils::getInstance().getValueVectorFromFile("nul.plist");
    ASSERT_EQ(nul.size(), 1u);
    EXPECT_EQ(nul[0].asString(), "a");
    EXPECT_TRUE(logs.lines().empty());
}

// Whatever is wrong with a file, the caller gets an empty container and the log gets a single line
// naming it.
TEST(FileUtils, UnreadablePlistsGiveAnEmptyResultAndOneLogLine) {
    FileSandbox box;
    box.asset("empty.plist", "");
    // The cut falls inside the dict, after some complete entries. Those must not be returned as a
    // partial map.
    box.asset("truncated.plist", std::string(kXmlPlist).substr(0, 300));
    box.asset("text.plist", "this is not a property list");
    // Starts like a binary list but has no usable tables behind it. The escape \x03 ends before
    // "garbage" because g is no hexadecimal digit.
    box.asset("badbinary.plist", "bplist00\x01\x02\x03garbage");
    box.asset("scalar.plist", R"(<plist version="1.0"><string>alone</string></plist>)");
    box.asset("list.plist", R"(<plist version="1.0"><array><integer>1</integer></array></plist>)");
    box.asset("map.plist", R"(<plist version="1.0"><dict><key>a</key><integer>1</integer></dict></plist>)");
    auto& files = FileUtils::getInstance();

    // The last two are well-formed lists with the wrong root: a string and an array where a map is
    // asked for. They are failures too, not silently empty maps.
    const char* asMap[] = {"missing.plist",   "empty.plist",  "truncated.plist", "text.plist",
                           "badbinary.plist", "scalar.plist", "list.plist"};
    for (const char* name : asMap) {
        LogCapture logs;
        EXPECT_TRUE(files.getValueMapFromFile(name).empty()) << name;
        ASSERT_EQ(logs.lines().size(), 1u) << name;
        EXPECT_EQ(logs.count({name}), 1) << logs.lines()[0];
    }
    // The same rule from the other side: here the dict is the wrong root.
    for (const char* name : {"missing.plist", "empty.plist", "map.plist"}) {
        LogCapture logs;
        EXPECT_TRUE(files.getValueVectorFromFile(name).empty()) << name;
        ASSERT_EQ(logs.lines().size(), 1u) << name;
        EXPECT_EQ(logs.count({name}), 1) << logs.lines()[0];
    }
}

// Names for writing are stricter than names for reading: an absolute path in /tmp, a climb out of
// the folder and an empty name give no path, and a write under them fails.
TEST(FileUtils, WritableNamesMustStayInsideTheWritableFolder) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    EXPECT_EQ(files.writableFullPath("Image_Save.png"), box.writablePath() + "Image_Save.png");
    for (const std::string name : {"", "../x.png", "a/../../x.png", "/tmp/x.png"}) {
        LogCapture logs;
        EXPECT_EQ(files.writableFullPath(name), "") << name;
        EXPECT_FALSE(files.writeStringAtomically(name, "data")) << name;
        // Two calls were made with the bad name and the test leaves open how many lines they
        // share, so it asks for at least one.
        EXPECT_GE(logs.lines().size(), 1u) << name;
    }
    // An asset can be read by its full path but not removed by it; the file must still be there
    // with its contents.
    EXPECT_FALSE(files.removeFile(box.asset("keep.png", "asset")));
    EXPECT_EQ(box.read("assets/keep.png"), "asset");
}

// Both writes succeed and both are announced, the first that creates the file and the second that
// replaces it.
TEST(FileUtils, AtomicWriteReplacesTheFileAndAnnouncesIt) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    EventCapture events;
    ASSERT_TRUE(files.writeStringAtomically("Image_Save.png", "old"));
    ASSERT_TRUE(files.writeStringAtomically("Image_Save.png", "new contents"));
    EXPECT_EQ(box.read("writable/Image_Save.png"), "new contents");
    // The write goes through a temporary file that is renamed over the old one, so a leftover
    // would show up in this listing.
    EXPECT_EQ(box.list("writable"), std::vector<std::string>{"Image_Save.png"});  // no temp file left
    auto written = events.of("file");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].get("name").asString(), "Image_Save.png");

    EXPECT_TRUE(files.removeFile("Image_Save.png"));
    EXPECT_FALSE(files.isFileExist("Image_Save.png"));
}

TEST(FileUtils, PictureWritesAreWholeAtOnceAndOnlyTheWritableFolderAnnouncesThem) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    EventCapture events;
    const std::vector<unsigned char> bytes{'p', 'n', 'g'};
    ASSERT_TRUE(files.writeStringAtomically("Image_Save.png", "old"));
    // Writes raw bytes over the file from the line before. Durability::Visible asks for the new
    // contents to be in place under the name, not for a wait until they are on the disk.
    ASSERT_TRUE(files.writeFileAtomically("Image_Save.png", bytes, FileUtils::Notice::Announce,
                                          FileUtils::Durability::Visible));
    EXPECT_EQ(box.read("writable/Image_Save.png"), "png");
    EXPECT_EQ(box.list("writable"), std::vector<std::string>{"Image_Save.png"});
    // One event from the string write that set the file up and one from the picture.
    EXPECT_EQ(events.of("file").size(), 2u);

    // A replay's shot lands anywhere and is no event of the game.
    box.write("shots/a.png", "old");
    ASSERT_TRUE(files.writeFileAtPath(box.file("shots/a.png"), bytes, FileUtils::Durability::Visible));
    EXPECT_EQ(box.read("shots/a.png"), "png");
    EXPECT_EQ(box.list("shots"), std::vector<std::string>{"a.png"});
    // Still the two from before: writing by path replaced the shot without announcing it.
    EXPECT_EQ(events.of("file").size(), 2u);
}

namespace {
// Stands in for fsync while it lives, telling the file syncs from the
// folder syncs, or failing each one as a full disk would.
class SyncSpy {
public:
    // The replacement call captures nothing and finds the counters through spy(), so the pointer
    // and fail_ are set before the call is installed. There is one such pointer, so only one
    // SyncSpy may live at a time.
    explicit SyncSpy(bool fail = false) {
        spy() = this;
        fail_ = fail;
        previous_ = FileUtils::setSyncCall([](int fd) {
            struct stat st {};
            ::fstat(fd, &st);
            // The descriptor's own mode tells a folder from a file. The sync is counted before the
            // failure is decided, so failed ones are included.
            ++(S_ISDIR(st.st_mode) ? spy()->folders : spy()->files);
            if (!spy()->fail_) return 0;
            // The caller reads errno to name the reason; EIO shows up in the log as "Input/output
            // error".
            errno = EIO;
            return -1;
        });
    }
    ~SyncSpy() {
        // The earlier call goes back before the pointer is cleared. In the other order a sync in
        // between would reach the counters through a null pointer.
        FileUtils::setSyncCall(previous_);
        spy() = nullptr;
    }
    int files = 0, folders = 0;

private:
    // A static inside a function gives the callback its shared pointer without a separate
    // definition outside the class.
    static SyncSpy*& spy() {
        static SyncSpy* current = nullptr;
        return current;
    }
    bool fail_ = false;
    FileUtils::SyncCall previous_ = nullptr;
};
}  // namespace

// The settings store waits until file and folder are on the disk, and says
// so when they cannot be; a picture is on its way and the frame goes on.
TEST(FileUtils, TheSettingsStoreWaitsForTheDiskAndPicturesDoNot) {
    FileSandbox box;
    // The store outlives single tests, so it is read anew from this sandbox before anything is
    // set.
    UserDefault::reload();
    auto& store = *UserDefault::getInstance();
    {
        SyncSpy syncs;
        store.setIntegerForKey("MyMultiLanguageID", 3);
        ASSERT_TRUE(store.flush());
        // One sync for the contents and one for the folder entry.
        EXPECT_EQ(syncs.files, 1);
        EXPECT_EQ(syncs.folders, 1) << "the rename itself must survive a power cut";
    }
    {
        SyncSpy syncs;
        RenderTexture* picture = RenderTexture::create(4, 4);
        picture->beginWithClear(1, 0, 0, 1);
        picture->end();
        ASSERT_TRUE(picture->saveToFile("Image_Save.png"));
        ASSERT_TRUE(FileUtils::getInstance().writeFileAtPath(box.file("shot.png"), {'p'},
                                                             FileUtils::Durability::Visible));
        // Neither the saved picture nor the shot written by path may sync anything, file or
        // folder.
        EXPECT_EQ(syncs.files + syncs.folders, 0);
    }
    {
        // From here each sync fails, so the value 4 must not count as saved and flush() has to say
        // so.
        SyncSpy failing(true);
        LogCapture logs;
        store.setIntegerForKey("MyMultiLanguageID", 4);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(logs.count({"cannot write \"UserDefault.plist\"", "Input/output error"}), 1)
            << ::testing::PrintToString(logs.lines());
        // Both files come from the blocks above: the settings from the first flush and the picture
        // from the second block.
        EXPECT_EQ(box.list("writable"), (std::vector<std::string>{"Image_Save.png", "UserDefault.plist"}))
            << "no temporary file stays";
    }
    // Drops the 4 that is still held in memory. Reading the key again then shows what the file
    // really contains.
    UserDefault::reload();
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("MyMultiLanguageID"), 3)
        << "the last synced flush";
    UserDefault::reload();
}

// Makes a write fail partway through, after the old file is in place, and checks that neither the
// old contents nor the folder shows a trace of it.
TEST(FileUtils, FailedWriteKeepsTheOldFileWhole) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    ASSERT_TRUE(files.writeStringAtomically("UserDefault.plist", "old"));
    EventCapture events;
    LogCapture logs;

    // The kernel refuses to let the file grow past 16 bytes, root or not.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Just the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 16;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the code can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool written = files.writeStringAtomically("UserDefault.plist", std::string(4096, 'x'));
    // The limit holds for the whole process, test output included, so it is lifted before the
    // first expectation and the result is kept in a variable until then.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(box.read("writable/UserDefault.plist"), "old");
    EXPECT_EQ(box.list("writable"), std::vector<std::string>{"UserDefault.plist"});
    // A write that failed is not announced, so listeners do not take the old file for a new one.
    EXPECT_TRUE(events.of("file").empty());
    EXPECT_EQ(logs.count({"UserDefault.plist"}), 1);
}

TEST(FileUtils, WriteFailsWhenTheWritableFolderCannotExist) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    // A plain file stands where a parent folder would be needed, so the writable folder cannot be
    // created, whatever the user's rights.
    files.setWritablePath(box.write("plainfile", "x") + "/writable");
    LogCapture logs;
    EXPECT_FALSE(files.writeStringAtomically("Image_Save.png", "data"));
    EXPECT_EQ(logs.count({"Image_Save.png", box.file("plainfile/writable")}), 1);
    // Every later save fails the same way: the folder is named once, not per file.
    EXPECT_FALSE(files.writeStringAtomically("UserDefault.plist", "data"));
    EXPECT_FALSE(files.writeStringAtomically("Image_Save.png", "data"));
    // Three failures, two different names, one line.
    EXPECT_EQ(logs.lines().size(), 1u);
    // Once writes work again, the next failure is news and is logged.
    files.setWritablePath(box.writablePath());
    ASSERT_TRUE(files.writeStringAtomically("Image_Save.png", "data"));
    files.setWritablePath(box.file("plainfile/writable"));
    EXPECT_FALSE(files.writeStringAtomically("Image_Save.png", "data"));
    // The successful write in between ended the silence, so the same folder failing again adds a
    // second line.
    EXPECT_EQ(logs.lines().size(), 2u);
}

// Replacing a file by rename needs write permission on the folder, not on the file. With 0500 the
// folder can be read but not changed, and the old picture has to survive.
TEST(FileUtils, WriteFailsInAReadOnlyFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not stop writes";
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    ASSERT_TRUE(files.writeStringAtomically("Image_Save.png", "old"));
    ::chmod(box.writablePath().c_str(), 0500);
    EXPECT_FALSE(files.writeStringAtomically("Image_Save.png", "new"));
    ::chmod(box.writablePath().c_str(), 0700);
    // Read after the permissions are back, which the sandbox also needs to clear the folder.
    EXPECT_EQ(box.read("writable/Image_Save.png"), "old");
}

// Writes each supported kind of value, nested ones included, and reads the file back through the
// normal loader, so writer and reader are checked against each other.
TEST(FileUtils, WrittenValueMapReadsBackTheSame) {
    FileSandbox box;
    auto& files = FileUtils::getInstance();
    // The values are picked for their edges: a negative number, the largest 32-bit int, and text
    // with the characters that XML has to escape.
    ValueMap m{{"int", Value(-12)},
               {"big", Value(2147483647)},
               {"real", Value(2.5)},
               {"flag", Value(true)},
               {"text", Value("a <b> & \"c\"")},
               {"list", Value(ValueVector{Value(1), Value("two")})},
               {"map", Value(ValueMap{{"x", Value(1.5f)}})}};
    ASSERT_TRUE(files.writeValueMapToFile(m, "settings.plist"));
    ValueMap back = files.getValueMapFromFile("settings.plist");
    EXPECT_EQ(back.at("int").asInt(), -12);
    EXPECT_EQ(back.at("big").asInt(), 2147483647);
    EXPECT_EQ(back.at("real").asDouble(), 2.5);
    // A flag must come back as a boolean and not as the number 1.
    EXPECT_EQ(back.at("flag").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(back.at("text").asString(), "a <b> & \"c\"");
    EXPECT_EQ(back.at("list").asValueVector().at(1).asString(), "two");
    EXPECT_FLOAT_EQ(back.at("map").asValueMap().at("x").asFloat(), 1.5f);
}
