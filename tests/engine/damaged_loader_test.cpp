// Damaged files that once stopped the game, fed to the engine's loaders: each
// gives its loader's empty result and a log line naming the file.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/PlistGuard.h"
#include "engine/assets/TextureCache.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/PngCodec.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonJson.h"
#include "picture_fixtures.h"
#include "support/Reproducers.h"
#include "support/SparseFiles.h"
#include "support/TempDir.h"

using namespace engine;
using testsupport::binaryPlist;
using testsupport::FileSandbox;
using testsupport::kGiB;
using testsupport::LogCapture;
using testsupport::reproducer;
using testsupport::sparseFile;

namespace {

// Opens `levels` arrays, puts one string in the innermost and closes them all again: 2 gives an
// array in an array around "deep". The result is XML text; callers wanting the binary form pass it
// through binaryPlist().
std::string nestedArrays(int levels) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i) s += "<array>";
    s += "<string>deep</string>";
    for (int i = 0; i < levels; ++i) s += "</array>";
    return s + "</plist>";
}

// An XML list of one array holding `n` true values.
std::string manyTrues(uint64_t n) {
    // The array counts beside its values: n of them make n + 1 objects, so passing the object
    // limit itself as `n` is enough to be refused.
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (uint64_t i = 0; i < n; ++i) s += "<true/>";
    return s + "</array></plist>";
}

// Gives each test its own folders and log capture. Members are built in this order and destroyed
// in reverse, so the capture ends before the folders go.
class DamagedFiles : public ::testing::Test {
protected:
    FileSandbox files;
    LogCapture logs;
};

}  // namespace

// Each input must be turned down for its own reason. The empty map alone would not show that,
// since a file that merely fails to parse gives one too; the wording of the log line tells the
// cases apart.
TEST_F(DamagedFiles, PlistsThatAbortOrExplodeInThePlistLibraryAreRefused) {
    // `why` is a fragment of the expected log line. The size case holds nothing but spaces, one
    // byte over the bound, so it has to be stopped by its length and not by its contents. The
    // binary depth case needs just 300 levels, which is already past kMaxDepth.
    const struct {
        std::string name, bytes, why;
    } cases[] = {
        {"nul-key.bplist", reproducer("d1-plist-utf16-nul-key.bplist"), "NUL character in a key"},
        {"fuzzed-nul-key.bplist", reproducer("d1-fuzzer-crash-a933d90a.bplist"), "NUL character in a key"},
        {"shared-refs.bplist", reproducer("d6-bplist-shared-refs-40-levels.bplist"), "expands beyond"},
        {"deep.plist", nestedArrays(50000), "nested too deeply"},
        {"deep-binary.bplist", binaryPlist(nestedArrays(300)), "nested too deeply"},
        {"huge.plist", std::string(PlistLimits::kMaxFileBytes + 1, ' '), "too large"},
        {"many.plist", manyTrues(PlistLimits::kMaxExpandedObjects), "too many objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files.asset(c.name, c.bytes);
        // Drops the previous case's lines, so the count below belongs to this file alone.
        logs.clear();
        EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile(c.name).empty());
        EXPECT_EQ(logs.count({c.name, c.why}), 1);
    }
}

// The counterpart of the refusals: a file exactly at the depth limit loads in both encodings, so a
// check that is off by one fails here.
TEST_F(DamagedFiles, PlistsAtTheLimitsStillLoad) {
    // The root array counts as the first level.
    const std::string deepest = nestedArrays(PlistLimits::kMaxDepth);
    files.asset("deepest.plist", deepest);
    files.asset("deepest.bplist", binaryPlist(deepest));
    for (const char* name : {"deepest.plist", "deepest.bplist"}) {
        SCOPED_TRACE(name);
        Value root;
        // Stops the test on failure, because the walk below needs real nested arrays to step
        // through.
        ASSERT_TRUE(FileUtils::getInstance().loadPlist(name, root));
        const Value* v = &root;
        // The root is level 1, so kMaxDepth - 1 steps reach the innermost array. With a depth of 3
        // the loop runs for i = 1 and 2 and ends on the third array, whose first element is the
        // string.
        for (int i = 1; i < PlistLimits::kMaxDepth; ++i) v = &v->asValueVector().at(0);
        EXPECT_EQ(v->asValueVector().at(0).asString(), "deep");
    }
    // Shared values the writer folds into one object are fine in moderation.
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (int i = 0; i < 1000; ++i) xml += "<string>same</string>";
    files.asset("shared.bplist", binaryPlist(xml + "</array></plist>"));
    // All 1000 elements come back, although the binary file may hold their text once and refer to
    // it 1000 times.
    EXPECT_EQ(FileUtils::getInstance().getValueVectorFromFile("shared.bplist").size(), 1000u);
    EXPECT_TRUE(logs.lines().empty());
}

// Calls plistProblem() directly on bytes with one field broken at a time. It answers nullptr for
// data it accepts and a message for data it refuses.
TEST_F(DamagedFiles, GuardRefusesMalformedBinaryTables) {
    const std::string good =
        binaryPlist("<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>");
    // The unbroken list has to pass first; otherwise the refusals below could come from something
    // other than the byte that was changed.
    ASSERT_EQ(plistProblem(reinterpret_cast<const unsigned char*>(good.data()), good.size()), nullptr);
    // The bytes are a copy that is gone when the lambda returns, so the message handed back must
    // not point into them.
    auto problem = [](std::string bytes) {
        return plistProblem(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    // A binary list ends in a 32-byte trailer whose last two fields are 8-byte big-endian numbers:
    // the root's index, then the offset table's position. The byte 9 from the end is therefore the
    // lowest of the index. It becomes 127, while this list has three objects: the dict, its key
    // and its value.
    std::string badTop = good;
    badTop[badTop.size() - 9] = '\x7f';  // root index beyond the object count
    // The last byte of the file is the lowest of the table's position. Position 1 lies within the
    // 8 bytes of "bplist00".
    std::string badOffset = good;
    badOffset[badOffset.size() - 1] = '\x01';  // offset table inside the header
    // The 8-byte header is followed by the root's marker at index 8 and its single reference at
    // index 9. Object 0 is the root, so writing 0 there replaces the inner array with a cycle.
    std::string selfRef = binaryPlist("<plist version=\"1.0\"><array><array/></array></plist>");
    // The root array's one reference, just after its marker, points at itself.
    selfRef[9] = '\x00';
    // Twenty bytes are fewer than the trailer alone takes.
    EXPECT_NE(problem(good.substr(0, 20)), nullptr);
    EXPECT_NE(problem(badTop), nullptr);
    EXPECT_NE(problem(badOffset), nullptr);
    EXPECT_STREQ(problem(selfRef), "binary property list refers to itself");
}

// Follows one settings file through a whole round: damaged on disk, set aside, defaults served, a
// new value saved and read back.
TEST_F(DamagedFiles, ADamagedSettingsFileIsSetAsideAndTheGameStartsWithDefaults) {
    const std::pair<std::string, std::string> cases[] = {
        {"a NUL key", reproducer("d1-plist-utf16-nul-key.bplist")},
        {"shared references", reproducer("d6-bplist-shared-refs-40-levels.bplist")},
        {"50,000 nested arrays", nestedArrays(50000)},
        {"20,000 nested arrays", nestedArrays(20000)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Each case's set-aside file under the first name, the last case's gone.
        std::filesystem::remove(files.writablePath() + "UserDefault.plist.corrupt");
        files.write("writable/UserDefault.plist", bytes);
        logs.clear();
        UserDefault::reload();
        // The fallback 7 differs from the 3 stored below, so getting 7 shows that the key was
        // absent and not left over from an earlier case.
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("MyMultiLanguageID", 7), 7);
        EXPECT_EQ(logs.count({"UserDefault.plist is damaged; set aside"}), 1);
        // The damaged file keeps its exact bytes under the new name.
        EXPECT_EQ(files.read("writable/UserDefault.plist.corrupt"), bytes);
        UserDefault::getInstance()->setIntegerForKey("MyMultiLanguageID", 3);
        ASSERT_TRUE(UserDefault::getInstance()->flush());
        EXPECT_LT(files.read("writable/UserDefault.plist").size(), 1000u) << "the damage is not written back";
        UserDefault::reload();
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("MyMultiLanguageID"), 3);
    }
    // The store is one instance for the whole process, so the test ends on a reload and not on the
    // instance it worked with.
    UserDefault::reload();
}

// A gigabyte read whole ran out of memory under a modest limit (and the
// settings file was never set aside): every loader with a size bound refuses
// a larger file from its size on the file system, reading none of it.
TEST_F(DamagedFiles, FilesBeyondTheirLoadersBoundAreRefusedUnread) {
    using spine::Atlas;
    using spine::SkeletonJson;
    // Sparse files report a length of a gigabyte without occupying that much disk.
    for (const char* name : {"huge.plist", "huge-particle.plist", "huge.png", "huge.json", "huge.atlas"})
        sparseFile(files.assetsPath() + name, kGiB);
    sparseFile(files.writablePath() + UserDefault::kFileName, kGiB);
    // Declared outside the lambda because the reader that owns the skeleton's error text is gone
    // before the checks below run.
    std::string atlasError, skeletonError;
    // Every loader runs inside one measurement, so a single one that reads its file whole pushes
    // the peak over the limit checked below.
    const long grown = testsupport::peakMemoryGrowth([&] {
        EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("huge.plist").empty());
        RefPtr<ParticleSystemQuad> particle(ParticleSystemQuad::create("huge-particle.plist"));
        RefPtr<Image> image(Image::create());
        EXPECT_FALSE(image->initWithImageFile("huge.png"));
        EXPECT_EQ(TextureCache::getInstance()->addImage("huge.png"), nullptr);
        EXPECT_EQ(Atlas::createFromFile("huge.atlas", &atlasError), nullptr);
        // The skeleton reader needs an atlas to be constructed; this small one comes from text, so
        // it reads no file of its own.
        std::unique_ptr<Atlas> atlas = Atlas::createFromText("page.png\nsize: 4,4\n", "");
        SkeletonJson reader(atlas.get());
        EXPECT_EQ(reader.readSkeletonDataFile("huge.json"), nullptr);
        skeletonError = reader.getError();
        UserDefault::reload();
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("MyMultiLanguageID", 7), 7);
    });
    // 64L << 20 is 64 MiB, a sixteenth of one of these files, which leaves room for ordinary
    // allocations.
    EXPECT_LT(grown, 64L << 20) << "a refused file is not read into memory";
    for (const char* name : {"huge.plist", "huge-particle.plist"})
        EXPECT_EQ(logs.count({name, "too large"}), 1);
    EXPECT_EQ(logs.count({"huge.png", "too large"}), 2) << "the picture and the texture";
    EXPECT_NE(atlasError.find("too large"), std::string::npos) << atlasError;
    EXPECT_NE(skeletonError.find("too large"), std::string::npos) << skeletonError;
    // The settings file is set aside as damaged, so the next start is clean.
    EXPECT_EQ(logs.count({"UserDefault.plist", "too large"}), 1);
    EXPECT_EQ(logs.count({"UserDefault.plist is damaged; set aside"}), 1);
    // The full length under the new name shows that the file was moved as it stood and not cut or
    // rewritten.
    EXPECT_EQ(std::filesystem::file_size(files.writablePath() + "UserDefault.plist.corrupt"), kGiB);
    EXPECT_FALSE(std::filesystem::exists(files.writablePath() + UserDefault::kFileName));
    UserDefault::reload();
    TextureCache::getInstance()->removeAllTextures();
}

// The bound is inclusive: 4 bytes pass a bound of 4 and 5 do not. A bound of 0 means no bytes, not
// no limit; that is what kNoSizeLimit is for.
TEST_F(DamagedFiles, AFileAtItsBoundIsReadAndOneByteMoreIsNot) {
    const struct {
        size_t bound;
        uintmax_t size;
        bool read;
    } cases[] = {
        {4, 4, true}, {4, 5, false}, {0, 0, true}, {0, 1, false}, {FileUtils::kNoSizeLimit, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bound) + " " + std::to_string(c.size));
        files.asset("sized.bin", std::string(c.size, 'x'));
        logs.clear();
        // An empty file gives size 0 whether it was read or refused, so for a bound of 0 and a
        // size of 0 the log count below is what decides.
        EXPECT_EQ(FileUtils::getInstance().getDataFromFile("sized.bin", c.bound).size(),
                  c.read ? c.size : 0u);
        EXPECT_EQ(logs.count({"sized.bin", "too large"}), c.read ? 0 : 1);
    }
}

// Pictures and textures (decoded later, sized from the header now) alike.
TEST_F(DamagedFiles, PngSizeIsCheckedFromTheHeaderBeforeDecoding) {
    files.asset("huge.png", reproducer("d7-png-16384x16384-header.png"));
    files.asset("widest.png", pictures::solidPng(kMaxPngSide, 1, {255, 0, 0, 255}));
    // One pixel too wide but a single row high: the limit holds for each side, not for the number
    // of pixels.
    files.asset("too-wide.png", pictures::solidPng(kMaxPngSide + 1, 1, {255, 0, 0, 255}));
    RefPtr<Image> image(Image::create());
    EXPECT_TRUE(image->initWithImageFile("widest.png"));
    EXPECT_EQ(image->getWidth(), static_cast<int>(kMaxPngSide));
    ASSERT_NE(TextureCache::getInstance()->addImage("widest.png"), nullptr);
    for (const char* name : {"huge.png", "too-wide.png"}) {
        SCOPED_TRACE(name);
        // The same Image was filled from widest.png above, so the check for no data also shows
        // that a refusal drops the earlier picture.
        logs.clear();
        EXPECT_FALSE(image->initWithImageFile(name));
        EXPECT_EQ(image->getDataLen(), 0u) << "a refused picture keeps no pixels";
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
        // One line comes from the picture and one from the texture, both refusing the same file.
        EXPECT_EQ(logs.count({name, "larger than 4096 x 4096"}), 2);
    }
    TextureCache::getInstance()->removeAllTextures();
}

// Each file carries one number that does not fit where it is used. The system is still created,
// runs with a default in that place, and the log line quotes the number from the file.
TEST_F(DamagedFiles, ParticleNumbersBeyondIntAreReadWithoutUndefinedConversions) {
    files.asset("emitter.plist", reproducer("d8-particle-emittertype-1e20.plist"));
    files.asset("src.plist", reproducer("d8-particle-blendsrc-negative.plist"));
    files.asset("dst.plist", reproducer("d8-particle-blenddst-5e9.plist"));
    RefPtr<ParticleSystemQuad> emitter(ParticleSystemQuad::create("emitter.plist"));
    EXPECT_EQ(emitter->getEmitterMode(), ParticleSystemQuad::Mode::GRAVITY);
    EXPECT_EQ(logs.count({"emitter.plist", "emitterType 1e+20 is neither 0", "gravity used"}), 1);
    RefPtr<ParticleSystemQuad> src(ParticleSystemQuad::create("src.plist"));
    // The bad source factor becomes ONE, giving the pair ONE and ONE_MINUS_SRC_ALPHA.
    EXPECT_EQ(src->getBlendFunc(), (BlendFunc{BlendFunc::ONE, BlendFunc::ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(logs.count({"src.plist", "blendFuncSource -5 is not a blend factor"}), 1);
    RefPtr<ParticleSystemQuad> dst(ParticleSystemQuad::create("dst.plist"));
    EXPECT_EQ(dst->getBlendFunc().dst, BlendFunc::ONE_MINUS_SRC_ALPHA);
    // The file's value, not the whole number it saturates to.
    EXPECT_EQ(logs.count({"dst.plist", "blendFuncDestination 5e+09 is not a blend factor"}), 1);
    for (ParticleSystemQuad* p : {emitter.get(), src.get(), dst.get()}) EXPECT_TRUE(p->isActive());
    // A scene makes a system at every burst: each file's fault is said once.
    RefPtr<ParticleSystemQuad>(ParticleSystemQuad::create("missing.plist"));
    // Taken after all four files have been reported once. The 3 bursts of 4 files below make 12
    // more systems and must leave this number unchanged. Just the lines with this prefix are
    // compared, so what other code logs about the files does not matter.
    const int said = logs.count({"ParticleSystemQuad: "});
    EXPECT_EQ(logs.count({"ParticleSystemQuad: \"missing.plist\" could not be read"}), 1);
    for (int burst = 0; burst < 3; ++burst)
        for (const char* name : {"emitter.plist", "src.plist", "dst.plist", "missing.plist"})
            RefPtr<ParticleSystemQuad>(ParticleSystemQuad::create(name));
    EXPECT_EQ(logs.count({"ParticleSystemQuad: "}), said);
}
