/*
 * Checks the skeleton cache and its bookkeeping in the UserDefault store against small skeleton
 * files on disk. A build looks up the atlas name: a hit shares the parsed SkeletonData and logs a
 * line, while a miss parses the files, takes the next slot and writes its keys. Live entries last
 * until clearForNewRun and the store is kept in a file, so each test begins with clearForNewRun
 * and then reset to reach a known state. The last tests cover the kit helpers that build through
 * this cache and read animation lengths.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/UserDefault.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "kit/SkeletonDataCache.h"
#include "kit/SpriteKit.h"
#include "kit_skeleton_files.h"
#include "kit_stage.h"

using namespace engine;
using namespace engine::spine;
using kittest::KitStage;

namespace {

// The blanks at both ends belong to the logged text; hits() compares whole lines, so losing one
// would make every count zero.
constexpr const char* kHit = " Created From Cache Animations ";

class SkeletonCacheTest : public ::testing::Test {
protected:
    SkeletonCacheTest() : stage({files.path()}) {}

    // Each test is a fresh run: an empty store and start-up's reset.
    void SetUp() override {
        SkeletonDataCache::clearForNewRun();
        SkeletonDataCache::reset();
        stage.harness.clearRecords();
    }
    // Entries would otherwise carry over into whatever test runs next in the same process.
    void TearDown() override { SkeletonDataCache::clearForNewRun(); }

    SkeletonAnimation* build(const std::string& json, const std::string& atlas, float scale = 1.f) {
        SkeletonAnimation* node = SkeletonDataCache::createSkeletonAnimation(json, atlas, scale);
        EXPECT_NE(node, nullptr);
        stage.layer->addChild(node);
        return node;
    }
    int hits(const std::string& atlas) const {
        int n = 0;
        // Adds 1 for each line equal to the name plus kHit. Whole-line equality keeps a hit on
        // sub/kit.atlas out of the count for kit.atlas.
        for (const auto& line : stage.harness.logs()) n += line == atlas + kHit;
        return n;
    }
    static UserDefault& store() { return *UserDefault::getInstance(); }
    // Reads the bone's x from the shared data, not from the posed node, so it shows the scale the
    // JSON was parsed with: 120 at 1.0, 96 at 0.8. Without a Hand bone it gives -1.
    static float handX(const SkeletonAnimation* node) {
        const BoneData* hand = node->getSkeletonData()->findBone("Hand");
        return hand ? hand->x : -1.f;
    }

    // Must stay above stage: members are constructed in this order, and the constructor passes
    // files.path() to stage. They are destroyed in reverse, so the files object outlives the
    // stage.
    kittest::SkeletonFiles files;
    KitStage stage;
};

}  // namespace

TEST_F(SkeletonCacheTest, EachAtlasIsParsedOnceAndItsBookkeepingWritten) {
    SkeletonAnimation* first = build("kit.json", "kit.atlas");
    ASSERT_TRUE(first->isLoaded());
    EXPECT_EQ(hits("kit.atlas"), 0);
    SkeletonAnimation* second = build("kit.json", "kit.atlas");
    SkeletonAnimation* third = build("kit.json", "kit.atlas");
    EXPECT_EQ(hits("kit.atlas"), 2);
    EXPECT_EQ(second->getSkeletonData(), first->getSkeletonData());
    EXPECT_EQ(third->getSkeletonData(), first->getSkeletonData());
    EXPECT_EQ(SkeletonDataCache::find("kit.atlas"), first->getSkeletonData());

    // The same file named with its folder is another entry.
    SkeletonAnimation* viaFolder = build("kit.json", "sub/kit.atlas");
    EXPECT_NE(viaFolder->getSkeletonData(), first->getSkeletonData());

    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_kit.atlas"));
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_sub/kit.atlas"));
    // Slots count from 1 and SpineIndex holds the next free one, so two entries leave it at 3.
    // Entered names are stored in order under the keys 1000, 1001 and so on, and SpineResetData
    // holds the next unused key, here 1002.
    EXPECT_EQ(store().getIntegerForKey("SpineDataIndexNumber_kit.atlas"), 1);
    EXPECT_EQ(store().getIntegerForKey("SpineDataIndexNumber_sub/kit.atlas"), 2);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 3);
    EXPECT_EQ(store().getStringForKey("1000"), "kit.atlas");
    EXPECT_EQ(store().getStringForKey("1001"), "sub/kit.atlas");
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1002);
    // Written through at once: a fresh read of the settings file has them.
    UserDefault::reload();
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1002);
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_kit.atlas"));
}

TEST_F(SkeletonCacheTest, TheFirstBuildOfAnAtlasFixesItsJsonAndScale) {
    SkeletonAnimation* dressUp = build("kit.json", "kit.atlas", 1.0f);
    // The cache key is the atlas name alone, so neither the other JSON nor the other scale causes
    // a new parse.
    SkeletonAnimation* finale = build("other.json", "kit.atlas", 0.8f);
    EXPECT_EQ(handX(dressUp), 120.f);
    EXPECT_EQ(handX(finale), 120.f) << "data scale 1.0, not 0.8";
    EXPECT_EQ(finale->findBone("OtherHand"), nullptr) << "the first JSON's skeleton";

    // In the next run the other order wins.
    SkeletonDataCache::clearForNewRun();
    SkeletonDataCache::reset();
    // The finale build above logged a hit; with the records emptied, the zero below speaks for the
    // new run alone.
    stage.harness.clearRecords();
    SkeletonAnimation* finaleFirst = build("kit.json", "kit.atlas", 0.8f);
    EXPECT_EQ(hits("kit.atlas"), 0) << "parsed again after a restart";
    EXPECT_FLOAT_EQ(handX(finaleFirst), 96.f);
    EXPECT_FLOAT_EQ(handX(build("kit.json", "kit.atlas", 1.0f)), 96.f);
    EXPECT_EQ(store().getIntegerForKey("SpineDataIndexNumber_kit.atlas"), 1) << "slots start again at 1";
}

TEST_F(SkeletonCacheTest, AStoredFlagWithoutALiveEntryIsAMiss) {
    // As a run killed after the flag write leaves it, or one whose reset never ran.
    store().setBoolForKey("SpineDataFlag_kit.atlas", true);
    // Slot 5 holds nothing live in this run. The build must go by SpineIndex instead: it takes
    // slot 7, overwrites the 5 and moves SpineIndex on to 8.
    store().setIntegerForKey("SpineDataIndexNumber_kit.atlas", 5);
    store().setIntegerForKey("SpineIndex", 7);
    SkeletonAnimation* node = build("kit.json", "kit.atlas");
    EXPECT_TRUE(node->isLoaded());
    EXPECT_EQ(hits("kit.atlas"), 0);
    EXPECT_EQ(store().getIntegerForKey("SpineDataIndexNumber_kit.atlas"), 7);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 8);
    EXPECT_EQ(build("kit.json", "kit.atlas")->getSkeletonData(), node->getSkeletonData());
    EXPECT_EQ(hits("kit.atlas"), 1);

    // A slot key pointing at another atlas's live entry is no hit either.
    SkeletonAnimation* other = build("kit.json", "sub/kit.atlas");
    // This atlas went into slot 8; now its key names slot 7, where kit.atlas lives. A live entry
    // in the slot is not enough for a hit, or the build would return the wrong skeleton.
    store().setIntegerForKey("SpineDataIndexNumber_sub/kit.atlas", 7);
    SkeletonAnimation* again = build("kit.json", "sub/kit.atlas");
    EXPECT_EQ(hits("sub/kit.atlas"), 0);
    EXPECT_NE(again->getSkeletonData(), node->getSkeletonData());
    EXPECT_NE(again->getSkeletonData(), other->getSkeletonData());
}

TEST_F(SkeletonCacheTest, UnreadableFilesGiveAnEmptyNodeAndAreNotEntered) {
    struct Case {
        const char* json;
        const char* atlas;
        const char* logLine;
    };
    for (const Case& c : {Case{"kit.json", "missing.atlas", "Error reading atlas file."},
                          Case{"missing.json", "kit.atlas", "missing.json"},
                          Case{"broken.json", "kit.atlas", "broken.json"}}) {
        stage.harness.clearRecords();
        SkeletonAnimation* node = build(c.json, c.atlas);
        EXPECT_FALSE(node->isLoaded()) << c.json;
        EXPECT_TRUE(stage.harness.logged(c.logLine)) << c.json;
        EXPECT_FALSE(store().getBoolForKey(std::string("SpineDataFlag_") + c.atlas)) << c.json;
        EXPECT_EQ(SkeletonDataCache::find(c.atlas), nullptr) << c.json;
        stage.harness.frame();  // an empty node runs and draws nothing
    }
    // The three failed builds took no slot, so the next one is still slot 1.
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    // Once readable, the atlas is entered on its next build.
    EXPECT_TRUE(build("kit.json", "kit.atlas")->isLoaded());
    EXPECT_EQ(store().getIntegerForKey("SpineDataIndexNumber_kit.atlas"), 1);
}

TEST_F(SkeletonCacheTest, TheResetClearsTheFlagsOfEveryEnteredNameAndTheEmptyOne) {
    for (const char* name : {"Main.atlas", "Boy.atlas", "1.atlas", ""})
        store().setBoolForKey(std::string("SpineDataFlag_") + name, true);
    store().setStringForKey("1000", "Main.atlas");
    store().setStringForKey("1001", "Boy.atlas");
    store().setStringForKey("1002", "1.atlas");
    // One past the last name key: the reset has the names under 1000 to 1002 to go through.
    store().setIntegerForKey("SpineResetData", 1003);
    store().setIntegerForKey("SpineIndex", 4);
    store().setBoolForKey("SpineDataFlag_Girl_Run.atlas", true);  // never entered: left alone
    SkeletonDataCache::reset();
    UserDefault::reload();  // every write flushed
    // The default of true makes a missing key fail the check, so passing means false was really
    // stored.
    for (const char* name : {"Main.atlas", "Boy.atlas", "1.atlas", ""})
        EXPECT_FALSE(store().getBoolForKey(std::string("SpineDataFlag_") + name, true)) << '"' << name << '"';
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_Girl_Run.atlas"));
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_FALSE(store().getBoolForKey("IsAppOpenFirsTime_Spine", true));
}

TEST_F(SkeletonCacheTest, OnAFirstLaunchTheResetClearsNothing) {
    // SetUp's reset has already stored IsAppOpenFirsTime_Spine, so the settings file has to be
    // deleted and read again to get back to a first launch.
    UserDefault::getInstance()->flush();
    stage.harness.clearRecords();
    // A store with no keys at all, as on a first launch.
    const std::string file = stage.harness.writablePath() + "/" + UserDefault::kFileName;
    std::remove(file.c_str());
    UserDefault::reload();
    SkeletonDataCache::reset();
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_", true)) << "not even the empty name's flag is written";
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_FALSE(store().getBoolForKey("IsAppOpenFirsTime_Spine", true));
}

TEST_F(SkeletonCacheTest, AFullSlotStoreNeverOverflows) {
    // Slots start at 1, so with a kSlotCount of 200 the loop fills slots 1 to 199 and SpineIndex
    // ends at 200, which means full.
    for (int i = 1; i < SkeletonDataCache::kSlotCount; ++i) {
        const std::string atlas = "many/" + std::to_string(i) + ".atlas";
        files.write(atlas, kittest::SkeletonFiles::atlasText());
        ASSERT_TRUE(build("kit.json", atlas)->isLoaded()) << atlas;
    }
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), SkeletonDataCache::kSlotCount);
    files.write("many/extra.atlas", kittest::SkeletonFiles::atlasText());
    SkeletonAnimation* extra = build("kit.json", "many/extra.atlas");
    EXPECT_TRUE(extra->isLoaded()) << "still a working node";
    EXPECT_EQ(SkeletonDataCache::find("many/extra.atlas"), nullptr);
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_many/extra.atlas"));
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), SkeletonDataCache::kSlotCount);
    // The 199 entered names use the keys 1000 to 1198, which leaves 1199 as the next; the refused
    // atlas added none.
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000 + SkeletonDataCache::kSlotCount - 1);
    EXPECT_TRUE(stage.harness.logged("all 199 slots taken"));
    stage.harness.frame();
}

TEST_F(SkeletonCacheTest, TheKitFactoryBuildsAtDataScaleOneAndScalesTheNode) {
    SkeletonAnimation* boy =
        createSkeletonAnimation(stage.layer, "kit.json", "kit.atlas", 0.5f, Vec2(-105, -30), 3);
    ASSERT_NE(boy, nullptr);
    // The 0.5 is put on the node only. Had it gone into the parse, the cached data would hold 60
    // and later builds of this atlas would get the halved skeleton too.
    EXPECT_EQ(handX(boy), 120.f);
    EXPECT_EQ(boy->getScaleX(), 0.5f);
    EXPECT_EQ(boy->getScaleY(), 0.5f);
    EXPECT_EQ(boy->getPosition(), Vec2(-105, -30));
    EXPECT_EQ(boy->getParent(), stage.layer);
    EXPECT_EQ(boy->getLocalZOrder(), 3);
    createSkeletonAnimation(stage.layer, "kit.json", "kit.atlas", 1.0f, Vec2::ZERO, 0);
    EXPECT_EQ(hits("kit.atlas"), 1) << "through the cache";
}

TEST_F(SkeletonCacheTest, AnimationLengthsAreFoundByExactNameFirstInDataOrder) {
    SkeletonAnimation* node = build("kit.json", "kit.atlas");
    EXPECT_FLOAT_EQ(GetAnimationDuration(node, "Idle"), 1.5f);
    EXPECT_FLOAT_EQ(GetAnimationDuration(node, "Wave"), 1.0f);
    // Case and blanks count, and a name that is not found gives 0.
    EXPECT_EQ(GetAnimationDuration(node, "idle"), 0.f);
    EXPECT_EQ(GetAnimationDuration(node, "Idle "), 0.f);
    EXPECT_EQ(GetAnimationDuration(node, "Run"), 0.f);
    // A node whose files failed to load, and no node at all, both give 0 rather than an error.
    EXPECT_EQ(GetAnimationDuration(build("missing.json", "kit2.atlas"), "Idle"), 0.f);
    EXPECT_EQ(GetAnimationDuration(nullptr, "Idle"), 0.f);

    // Two of one name (JSON objects cannot hold them; data built by hand can).
    SkeletonData twice;
    twice.addAnimation(std::make_unique<Animation>("Dance", std::vector<Timeline>{}, 2.0f));
    twice.addAnimation(std::make_unique<Animation>("Dance", std::vector<Timeline>{}, 4.0f));
    EXPECT_FLOAT_EQ(GetAnimationDuration(SkeletonAnimation::createWithData(&twice), "Dance"), 2.0f);
    stage.harness.frame();  // the node goes with the frame, before its data
}
