// Particle systems from particle-designer plists: emission counts, the
// system's life, random draws, embedded pictures and bad files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>

#include "engine/platform/Random.h"
#include "engine/render/Canvas.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "picture_fixtures.h"
#include "support/TempDir.h"

using namespace engine;
using namespace pictures;
using testsupport::FileSandbox;
using testsupport::LogCapture;

namespace {

using Fields = std::map<std::string, std::string>;

// A plist of real-valued fields (strings for the texture keys).
std::string plist(const Fields& fields) {
    std::string body;
    for (const auto& [key, value] : fields) {
        // Only the two texture keys are written as strings. Values go in unescaped, so they must
        // not contain markup characters; file names and base64 text are fine.
        const bool isText = key == "textureFileName" || key == "textureImageData";
        body += "<key>" + key + "</key>" +
                (isText ? "<string>" + value + "</string>" : "<real>" + value + "</real>");
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>";
}

// 100 particles living 2 s each: 50 per second, endless, white dots.
Fields steadyFountain() {
    // The rate is not a field of its own: it follows from maxParticles over particleLifespan, so a
    // test changing either one changes the rate. With speed 0 and equal sizes, particles stay put
    // and keep their size unless a test adds motion.
    return {{"maxParticles", "100"},
            {"duration", "-1"},
            {"particleLifespan", "2"},
            {"emitterType", "0"},
            {"speed", "0"},
            {"startParticleSize", "4"},
            {"finishParticleSize", "4"},
            {"startColorRed", "1"},
            {"startColorGreen", "1"},
            {"startColorBlue", "1"},
            {"startColorAlpha", "1"},
            {"finishColorRed", "1"},
            {"finishColorGreen", "1"},
            {"finishColorBlue", "1"},
            {"finishColorAlpha", "1"},
            {"blendFuncSource", "1"},
            {"blendFuncDestination", "771"},
            {"textureFileName", "dot.png"}};
}

std::string base64(const std::string& in) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    // Taken as unsigned char, because a negative char would spread its sign bits over the buffer.
    for (unsigned char c : in) {
        // Old bits run off the top of the unsigned buffer, which does no harm: only the lowest
        // bits, not yet written out, are read.
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) out += alphabet[(buffer >> (bits -= 6)) & 63];
    }
    // Left-over bits are filled up with zeros to a last digit, then the text is padded to a
    // multiple of four. The single byte 65 gives 16, or Q, with two bits left; these become 16
    // again, so the result is QQ==.
    if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

std::string gzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible output, so one call with Z_FINISH can complete the
    // stream and no loop is needed.
    std::string out(deflateBound(&z, in.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer down to the bytes really written; total_out has to be read before
    // deflateEnd.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Puts a system built from a set of fields into a running scene and advances it frame by frame.
// The random source is global, so it is seeded before each test and handed back to the system
// afterwards.
class ParticleTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        files.asset("dot.png", solidPng(4, 4, WHITE));
        setRandomSeed(7);
    }
    void TearDown() override {
        useSystemRandom();
        PictureTest::TearDown();
    }
    // The plist has to be written before create reads it. Every run uses the same file name and
    // replaces the running scene, so tests that run twice reset the director in between.
    ParticleSystemQuad* run(const Fields& fields) {
        files.asset("burst.plist", plist(fields));
        ParticleSystemQuad* system = ParticleSystemQuad::create("burst.plist");
        Scene* scene = Scene::create();
        scene->addChild(system);
        Director::getInstance()->runWithScene(scene);
        return system;
    }
    // Fixed frames of 1/60 s make counts depend on the number of steps and not on the clock: 60
    // steps are one second.
    static void step(int frames) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    }
    FileSandbox files;
    LogCapture logs;
};

}  // namespace

TEST_F(ParticleTest, EmitsMaxParticlesOverLifespanPerSecond) {
    ParticleSystemQuad* system = run(steadyFountain());
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50.f);
    // One second at 50 per second gives 50, and the next brings it to the cap of 100 just as the
    // oldest reach the end of their 2 s.
    step(60);
    EXPECT_EQ(system->getParticleCount(), 50);
    step(60);
    EXPECT_EQ(system->getParticleCount(), 100);
    step(120);
    // Deaths and births balance just under the cap: a full system does not
    // save up emission time.
    EXPECT_GE(system->getParticleCount(), 97);
    EXPECT_LE(system->getParticleCount(), 100);
    EXPECT_TRUE(system->isActive());
}

TEST_F(ParticleTest, AFiniteSystemStopsEmittingAndCanRemoveItselfWhenDone) {
    Fields f = steadyFountain();
    f["duration"] = "0.5";
    f["particleLifespan"] = "1";
    f["maxParticles"] = "60";  // 60 per second
    ParticleSystemQuad* system = run(f);
    system->setAutoRemoveOnFinish(true);
    // Fetched now, since the system may be destroyed once it removes itself and must not be
    // touched after that.
    Node* parent = system->getParent();
    // 45 frames are 0.75 s: emission ended at 0.5 s with 60 * 0.5 = 30 births, and none has yet
    // lived its 1 s. After 60 more, at 1.75 s, even the last born has died.
    step(45);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 30);
    step(60);
    EXPECT_EQ(parent->getChildrenCount(), 0u) << "gone once the last particle died";
}

TEST_F(ParticleTest, StopAndResetControlEmission) {
    ParticleSystemQuad* system = run(steadyFountain());
    step(30);
    // Stopping ends the births only; particles already out live on to their own end.
    system->stopSystem();
    const int left = system->getParticleCount();
    step(30);
    EXPECT_EQ(system->getParticleCount(), left) << "no births, and none has lived 2 s yet";
    system->resetSystem();
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_TRUE(system->isActive());
    step(60);
    // A full second's worth from nothing, so neither the earlier particles nor time from before
    // the reset are carried over.
    EXPECT_EQ(system->getParticleCount(), 50);
}

TEST_F(ParticleTest, AFinishedSystemThatStaysStartsAgainWhenReset) {
    Fields f = steadyFountain();
    f["duration"] = "0.5";
    f["particleLifespan"] = "1";
    f["maxParticles"] = "60";
    ParticleSystemQuad* system = run(f);
    // Two seconds cover the 0.5 s of emission and the last particle's 1 s. Without auto-removal
    // the system stays in the scene, inactive and empty.
    step(120);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0);
    // A second of idling before the reset must not be saved up as emission time, or more than 60 *
    // 0.5 = 30 would be out after the next half second.
    step(60);
    system->resetSystem();
    step(30);
    EXPECT_EQ(system->getParticleCount(), 30);
}

TEST_F(ParticleTest, MotionFollowsGravityAndRadiusModes) {
    Fields gravity = steadyFountain();
    gravity["gravityy"] = "-100";
    gravity["maxParticles"] = "8";
    // 8 over 4 s is a rate of 2 per second, so two are out after 60 frames.
    gravity["particleLifespan"] = "4";  // one every 0.5 s, none dies
    ParticleSystemQuad* falling = run(gravity);
    step(60);
    ASSERT_EQ(falling->getParticleCount(), 2);
    // The first has fallen for 0.5 s and one frame: g t^2 / 2 = 13 and a bit
    // more from the frame-by-frame integration.
    EXPECT_NEAR(falling->getParticlePositions().front().y, -13.5f, 1.f);
    // Nothing moves it sideways, as the speed is 0 and only the vertical gravity is set, so the
    // comparison can be exact.
    EXPECT_EQ(falling->getParticlePositions().front().x, 0.f);

    // Takes down the first scene before the second run; the falling system is not used past here.
    Director::getInstance()->reset();
    Fields radius = steadyFountain();
    radius["emitterType"] = "1";
    // With equal radii the distance from the centre stays at 50 while the angle turns, so the
    // check holds for each particle whatever its age or angle.
    radius["maxRadius"] = "50";
    radius["minRadius"] = "50";
    radius["rotatePerSecond"] = "90";
    ParticleSystemQuad* circling = run(radius);
    step(30);
    for (const Vec2& p : circling->getParticlePositions()) EXPECT_NEAR(p.length(), 50.f, 0.01f);
}

TEST_F(ParticleTest, TheSameRandomSequenceGivesTheSameBurst) {
    Fields f = steadyFountain();
    f["speed"] = "100";
    f["angleVariance"] = "180";
    f["sourcePositionVariancex"] = "20";
    // Plays the same burst from scratch. The sequence is set again each time, before the system
    // draws from it, so both runs begin at the same first value.
    auto positions = [&] {
        Director::getInstance()->reset();
        setRandomSequence({1u, 4000000000u, 123456789u, 987654321u, 42u});
        ParticleSystemQuad* system = run(f);
        step(20);
        return system->getParticlePositions();
    };
    const std::vector<Vec2> first = positions();
    // Guards the two indexed reads below. At 50 per second, 20 frames give about 16 particles.
    ASSERT_GT(first.size(), 2u);
    // Without differing draws, the equality of the two runs would prove nothing about the random
    // source.
    EXPECT_NE(first[0], first[1]) << "draws differ between particles";
    EXPECT_EQ(positions(), first);
}

TEST_F(ParticleTest, EmbeddedGzippedPictureIsUsedWhenTheFileIsMissing) {
    Fields f = steadyFountain();
    f["textureFileName"] = "embedded_star.png";
    // Wrapped in the order the loader must undo: PNG bytes, gzip around them, base64 outside.
    f["textureImageData"] = base64(gzip(solidPng(8, 8, {255, 0, 0, 255})));
    f["startParticleSize"] = f["finishParticleSize"] = "8";
    ParticleSystemQuad* system = run(f);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getContentSize(), Size(8, 8));
    // The named file was not put in the sandbox, yet its absence is not reported, because the
    // embedded picture takes its place.
    EXPECT_EQ(logs.count({"embedded_star.png"}), 0);
    system->setPosition(10, 10);
    step(10);
    Canvas canvas(20, 20);
    drawTree(canvas, system->getParent());
    // Particles of size 8 resting at (10, 10) cover about 6 to 14 both ways, so the middle is red
    // and (1, 1) stays untouched.
    EXPECT_EQ(at(canvas, 10, 10), RED);
    EXPECT_EQ(at(canvas, 1, 1), CLEAR);
}

TEST_F(ParticleTest, BadFilesGiveAnEmptySystemAndALogLineNamingThem) {
    // Three ways to be bad besides not existing: markup that breaks off, a well-formed plist
    // lacking the needed fields, and a particle count far too large to accept.
    files.asset("garbage.plist", "<plist><dict><key>maxParticles</key>");
    files.asset("wrong.plist", plist({{"speed", "3"}}));
    Fields huge = steadyFountain();
    huge["maxParticles"] = "1000000000";
    files.asset("huge.plist", plist(huge));
    for (const char* name : {"missing.plist", "garbage.plist", "wrong.plist", "huge.plist"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the count further down belongs to this file alone.
        logs.clear();
        ParticleSystemQuad* system = ParticleSystemQuad::create(name);
        ASSERT_NE(system, nullptr);
        Scene* scene = Scene::create();
        scene->addChild(system);
        Director::getInstance()->runWithScene(scene);
        step(30);
        EXPECT_EQ(system->getParticleCount(), 0);
        EXPECT_FALSE(system->isActive());
        EXPECT_GE(logs.count({name}), 1);
        // Leaves no scene running for the next name, or for the run after the loop.
        Director::getInstance()->reset();
    }
    // A missing picture with no embedded data is milder than a bad plist: it is logged, but
    // particles are still emitted.
    Fields noPicture = steadyFountain();
    noPicture["textureFileName"] = "nowhere.png";
    logs.clear();
    ParticleSystemQuad* blind = run(noPicture);
    step(30);
    EXPECT_GT(blind->getParticleCount(), 0) << "it still runs";
    EXPECT_GE(logs.count({"nowhere.png"}), 1);
}
