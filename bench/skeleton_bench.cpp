/*
 * Times skeleton animation on a made-up character, so no asset files are needed. Two functions
 * write the character's atlas and JSON as text, and Fixture parses them into data that the nodes
 * then share. The benchmarks measure updating five animated nodes, parsing the text, and building
 * a node from parsed data. Nodes are made from a plain pointer to the fixture's data, so they have
 * to be gone before the fixture is.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/sched/Director.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace engine;
using namespace engine::spine;

namespace {

constexpr int kBones = 20;
constexpr int kCharacters = 5;

// A character of the game's size: a root with four limbs of five bones, a
// region on every bone, and a 2 s animation that turns and moves every bone
// along Bezier curves and fades one slot.
std::string characterAtlas() {
    // Regions are laid side by side in 12 pixel steps: part19 starts at x = 228. A second row
    // would begin at i = 20, where x wraps to 0 and y becomes 12.
    std::string atlas = "\nbench.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (int i = 0; i < kBones; ++i)
        atlas += "part" + std::to_string(i) + "\n  rotate: false\n  xy: " + std::to_string(i * 12 % 240) +
                 ", " + std::to_string(i / 20 * 12) +
                 "\n  size: 12, 12\n  orig: 12, 12\n  offset: 0, 0\n  index: -1\n";
    return atlas;
}

std::string characterJson() {
    std::string bones = R"({"name": "b0"})", slots, skin, timelines;
    for (int i = 1; i < kBones; ++i) {
        // Bones 1, 6, 11 and 16 hang from b0 and the others from the bone before them, so 7 hangs
        // from 6. The last chain is 16 to 19. Parents come before their children in the list.
        int parent = (i - 1) % 5 == 0 ? 0 : i - 1;  // four chains hanging from the root
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(parent) +
                 R"(", "x": 12, "rotation": )" + std::to_string(i * 17 % 90) + R"(, "length": 12})";
    }
    for (int i = 0; i < kBones; ++i) {
        // Empty for the first element, since JSON allows no stray comma.
        std::string n = std::to_string(i), sep = i ? ", " : "";
        slots +=
            sep + R"({"name": "s)" + n + R"(", "bone": "b)" + n + R"(", "attachment": "part)" + n + R"("})";
        // An offset of 6 centres the 12 wide region on a bone of length 12.
        skin += sep + R"("s)" + n + R"(": {"part)" + n + R"(": {"x": 6, "width": 12, "height": 12}})";
        // Both timelines return to their starting values at 2 s, so the bones loop without a jump.
        // Each rotate curve shapes the stretch up to the next key, so the last key has none.
        timelines += sep + R"("b)" + n +
                     R"(": {"rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]},)" +
                     R"({"time": 1, "angle": 30, "curve": [0.25, 0, 0.75, 1]}, {"time": 2, "angle": 0}],)" +
                     R"("translate": [{"time": 0}, {"time": 1, "x": 3, "y": 2}, {"time": 2}]})";
    }
    return R"({"skeleton": {"spine": "3.7.94"}, "bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": {"default": {)" + skin + R"(}}, "animations": {"Idle": {"bones": {)" + timelines +
           R"(}, "slots": {"s3": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 2, "color": "ffffff80"}]}}}}})";
}

struct Fixture {
    Fixture() : atlas(Atlas::createFromText(characterAtlas(), "")) {
        SkeletonJson reader(atlas.get());
        data = reader.readSkeletonData(characterJson());
        if (!data) throw std::runtime_error(reader.getError());
    }
    // Declared before data so that it is built first and destroyed last; the parsed attachments
    // refer to its regions.
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

void BM_FiveCharactersOneFrame(benchmark::State& state) {
    Director::getInstance()->reset();
    Fixture f;
    std::vector<RefPtr<SkeletonAnimation>> characters;
    for (int i = 0; i < kCharacters; ++i) {
        characters.emplace_back(SkeletonAnimation::createWithData(f.data.get()));
        characters.back()->setAnimation(1, "Idle", true);
        // Start times run from 0 to 1.48 s, all within the 2 s loop.
        characters.back()->update(0.37f * i);  // out of step with each other
    }
    AutoreleasePool::getInstance().clear();
    for (auto _ : state) {
        for (auto& c : characters) c->update(1.f / 60.f);
        benchmark::DoNotOptimize(characters.back()->findBone("b19")->getWorldX());
    }
    // The nodes go before f leaves scope, because they animate from its data.
    characters.clear();
    Director::getInstance()->reset();
}
BENCHMARK(BM_FiveCharactersOneFrame);

// What a scene pays for a character the first time (parse) and afterwards,
// when the parsed data is reused (node from data).
void BM_ParseCharacter(benchmark::State& state) {
    const std::string atlasText = characterAtlas(), json = characterJson();
    for (auto _ : state) {
        auto atlas = Atlas::createFromText(atlasText, "");
        SkeletonJson reader(atlas.get());
        // The parsed data comes back as an owning pointer and dies with this statement, so freeing
        // it is part of the measured time.
        benchmark::DoNotOptimize(reader.readSkeletonData(json));
    }
}
BENCHMARK(BM_ParseCharacter);

void BM_NodeFromParsedData(benchmark::State& state) {
    Director::getInstance()->reset();
    Fixture f;
    for (auto _ : state) {
        RefPtr<SkeletonAnimation> node(SkeletonAnimation::createWithData(f.data.get()));
        // Drops the pool's reference inside the loop. The RefPtr then holds the node until the
        // iteration ends, so its destruction is timed too and nodes don't pile up.
        AutoreleasePool::getInstance().clear();
        benchmark::DoNotOptimize(node.get());
    }
    Director::getInstance()->reset();
}
BENCHMARK(BM_NodeFromParsedData);

}  // namespace
