/*
 * Checks the base layer the engine rests on: reference counting with the autorelease pool,
 * rectangle hit tests, loose value conversions, point parsing and logging. The tests are
 * independent of one another but touch process-wide state, namely the pool, the count of live
 * objects and the log settings, so each one puts back what it changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"

using namespace engine;

namespace {
// Counts its live instances, which lets a test see when release() or the pool really destroys an
// object.
struct Counted : Ref {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
}  // namespace

TEST(Ref, AutoreleasedObjectDiesWithThePoolUnlessRetained) {
    auto* kept = new Counted;
    auto* dropped = new Counted;
    kept->autorelease();
    dropped->autorelease();
    // Must come before the pool is cleared. `kept` goes from 1 to 2 here, back to 1 on clear() and
    // to 0 on release(); `dropped` goes from 1 to 0 on clear().
    kept->retain();
    EXPECT_EQ(Counted::alive, 2);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Rect, EdgesAreInsideAndEmptyRectsHoldNothing) {
    // Origin and size, not two corners: the far edges are 10 + 30 = 40 and 20 + 40 = 60.
    Rect r(10, 20, 30, 40);
    EXPECT_TRUE(r.containsPoint({10, 20}));
    EXPECT_TRUE(r.containsPoint({40, 60}));
    EXPECT_FALSE(r.containsPoint({40.01f, 60}));
    EXPECT_FALSE(r.containsPoint({9.99f, 30}));
    // With inclusive edges alone, an empty rectangle would contain its own corner; one zero side
    // is enough to rule that out.
    EXPECT_FALSE(Rect(5, 5, 0, 0).containsPoint({5, 5}));
    EXPECT_FALSE(Rect(5, 5, 10, 0).containsPoint({6, 5}));
}

TEST(Value, LooseConversions) {
    struct Case {
        Value v;
        int i;
        double d;
        bool b;
        std::string s;
    };
    // Fractions are cut, so "2.5" gives 2, and text that is no number gives 0 and false.
    const Case cases[] = {
        {Value("12"), 12, 12.0, true, "12"},
        {Value("2.5"), 2, 2.5, true, "2.5"},
        {Value(7), 7, 7.0, true, "7"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(0.0), 0, 0.0, false, "0"},
        {Value("abc"), 0, 0.0, false, "abc"},
        {Value(), 0, 0.0, false, ""},
        // Beyond int (a damaged plist or settings file): the nearest int.
        {Value(1e20), INT_MAX, 1e20, true, "1e+20"},
        {Value(-3e9), INT_MIN, -3e9, true, "-3e+09"},
        {Value("99999999999"), INT_MAX, 99999999999.0, true, "99999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.asInt(), c.i) << c.s;
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d) << c.s;
        EXPECT_EQ(c.v.asBool(), c.b) << c.s;
        EXPECT_EQ(c.v.asString(), c.s);
    }
    // NaN has no nearest int, and a plain cast of it would be undefined behaviour, so 0 is
    // expected.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

TEST(Value, ContainersCopyDeeply) {
    ValueMap inner{{"k", Value(3)}};
    Value a(ValueVector{Value(inner), Value("x")});
    Value b = a;
    b.asValueVector()[0].asValueMap()["k"] = Value(4);
    EXPECT_EQ(a.asValueVector()[0].asValueMap().at("k").asInt(), 3);
    EXPECT_EQ(b.asValueVector()[0].asValueMap().at("k").asInt(), 4);
    // Asking a number for its map yields an empty one instead of failing.
    EXPECT_TRUE(Value(5).asValueMap().empty());
}

TEST(Value, PointParsing) {
    EXPECT_EQ(PointFromString("{3,4}"), Vec2(3, 4));
    // Spaces and exponents are accepted, but without the braces the result is zero.
    EXPECT_EQ(PointFromString("{ -1.5 , 2e1 }"), Vec2(-1.5f, 20.f));
    EXPECT_EQ(PointFromString("3,4"), Vec2::ZERO);
    EXPECT_EQ(PointFromString(""), Vec2::ZERO);
}

TEST(Log, SinksSeeEveryLine) {
    std::vector<std::string> lines;
    setLogToStderr(false);
    // The sink holds `lines` by reference, so it has to be removed before that vector goes away.
    int id = addLogSink([&](const std::string& l, LogLevel) { lines.push_back(l); });
    log("Vec2(POSX*%.0f,POSY*%.0f)", 384.0, 512.0);
    removeLogSink(id);
    log("after");
    setLogToStderr(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Vec2(POSX*384,POSY*512)");
}

// Control characters become \xNN, each of their bytes, and nothing else: text in
// another script keeps its UTF-8 bytes, and a printable backslash stays.
TEST(Log, PrintableEscapesControlBytesAndKeepsUtf8) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x9b"
    // joined to "31m" would be read as one number. The text with a zero byte needs its length
    // given, or it would end at "a".
    const struct {
        std::string text, shown;
    } cases[] = {
        {"0.5 down \x1b[31mRED", "0.5 down \\x1b[31mRED"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\nnext\r", "tab\\x09here\\x0anext\\x0d"},
        {"\x1f\x20\x7e\x7f", "\\x1f ~\\x7f"},
        // The C1 controls as UTF-8 (U+0080..U+009F): a UTF-8 terminal takes
        // U+009B for the escape sequence introducer; U+00A0 is text.
        {"\xc2\x9b"
         "31mRED \xc2\x85 \xc2\x80\xc2\x9f \xc2\xa0",
         "\\xc2\\x9b31mRED \\xc2\\x85 \\xc2\\x80\\xc2\\x9f \xc2\xa0"},
        {"gl\xc3\xa4"
         "ce \xe2\x98\x83 C:\\x",
         "gl\xc3\xa4"
         "ce \xe2\x98\x83 C:\\x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}
