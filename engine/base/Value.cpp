/*
 * Implements a tagged value: type_ says which member holds the data, and the conversions switch on
 * it, falling back to zero, false or an empty result. Floats and doubles share d_, while vectors
 * and maps sit behind owning pointers and are copied in depth. The parsers at the end read text
 * pairs into points and sizes.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

const Value Value::Null;

Value::Value(ValueVector v) : type_(Type::VECTOR), vec_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v))) {}
Value::~Value() = default;

Value::Value(const Value& o) : type_(o.type_), b_(o.b_), i_(o.i_), d_(o.d_), s_(o.s_) {
    if (o.vec_) vec_ = std::make_unique<ValueVector>(*o.vec_);
    if (o.map_) map_ = std::make_unique<ValueMap>(*o.map_);
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Copy before touching this value: the source may be an element of its own vector or map,
        // which the assignment destroys.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

bool Value::asBool() const {
    switch (type_) {
        case Type::BOOLEAN: return b_;
        case Type::INTEGER: return i_ != 0;
        case Type::FLOAT:
        case Type::DOUBLE: return d_ != 0.0;
        // The words are case-sensitive. Other strings are true if they start with a nonzero
        // number: "0.5" and "2x" are true, "yes" and "0" are false.
        case Type::STRING: return s_ == "true" || s_ == "YES" || std::atof(s_.c_str()) != 0.0;
        default: return false;
    }
}

namespace {
// Numbers beyond int (a damaged file) read as the nearest int, not a wrapped
// or undefined one.
int saturated(double v) {
    // clamp would let NaN through, and casting NaN to int is undefined.
    if (std::isnan(v)) return 0;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2, while 3e9 is held at 2147483647.
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
int saturated(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
}  // namespace

int Value::asInt() const {
    switch (type_) {
        case Type::BOOLEAN: return b_ ? 1 : 0;
        case Type::INTEGER: return saturated(i_);
        case Type::FLOAT:
        case Type::DOUBLE: return saturated(d_);
        // Reads the leading integer and ignores the rest: "3.7" gives 3, "12abc" gives 12, "abc"
        // gives 0.
        case Type::STRING: return saturated(std::strtoll(s_.c_str(), nullptr, 10));
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
        case Type::BOOLEAN: return b_ ? 1.0 : 0.0;
        case Type::INTEGER: return static_cast<double>(i_);
        case Type::FLOAT:
        case Type::DOUBLE: return d_;
        case Type::STRING: return std::strtod(s_.c_str(), nullptr);
        default: return 0.0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

std::string Value::asString() const {
    char buf[64];
    switch (type_) {
        case Type::BOOLEAN: return b_ ? "true" : "false";
        case Type::INTEGER: std::snprintf(buf, sizeof buf, "%lld", i_); return buf;
        case Type::FLOAT:
        // Seven digits hide the rounding of a float: 0.1f widened to double is slightly above 0.1
        // but prints as "0.1".
        case Type::DOUBLE: std::snprintf(buf, sizeof buf, "%.7g", d_); return buf;
        case Type::STRING: return s_;
        default: return "";
    }
}

namespace {
ValueVector& emptyVector() {
    static ValueVector v;
    v.clear();
    return v;
}
ValueMap& emptyMap() {
    static ValueMap m;
    m.clear();
    return m;
}
}  // namespace

const ValueVector& Value::asValueVector() const { return vec_ ? *vec_ : emptyVector(); }
const ValueMap& Value::asValueMap() const { return map_ ? *map_ : emptyMap(); }
ValueVector& Value::asValueVector() {
    // Asking for a mutable vector converts the value: a string "abc" is lost and an empty vector
    // takes its place, ready to be filled.
    if (!vec_) { *this = Value(ValueVector{}); }
    return *vec_;
}
ValueMap& Value::asValueMap() {
    if (!map_) { *this = Value(ValueMap{}); }
    return *map_;
}

bool Value::operator==(const Value& o) const {
    // Nothing is converted for a comparison: integer 1 differs from double 1.0, and a FLOAT from a
    // DOUBLE holding the same number.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BOOLEAN: return b_ == o.b_;
        case Type::INTEGER: return i_ == o.i_;
        case Type::FLOAT:
        case Type::DOUBLE: return d_ == o.d_;
        case Type::STRING: return s_ == o.s_;
        case Type::VECTOR: return *vec_ == *o.vec_;
        case Type::MAP: return *map_ == *o.map_;
    }
    return false;
}

namespace {
bool parsePair(const std::string& text, float& a, float& b) {
    auto open = text.find('{');
    // Each search starts at the previous match, so the order must be brace, comma, brace. In "{
    // 10, 20 }" they are at 0, 4 and 9, which leaves " 10" and " 20 "; strtof skips the leading
    // space and stops at the trailing one.
    auto comma = text.find(',', open == std::string::npos ? 0 : open);
    auto close = text.find('}', comma == std::string::npos ? 0 : comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos) return false;
    std::string first = text.substr(open + 1, comma - open - 1);
    std::string second = text.substr(comma + 1, close - comma - 1);
    char* end = nullptr;
    a = std::strtof(first.c_str(), &end);
    // An end pointer that hasn't moved means no number was found.
    if (end == first.c_str()) return false;
    b = std::strtof(second.c_str(), &end);
    return end != second.c_str();
}
}  // namespace

Vec2 PointFromString(const std::string& text) {
    float a = 0, b = 0;
    if (!parsePair(text, a, b)) return Vec2::ZERO;
    return {a, b};
}

Size SizeFromString(const std::string& text) {
    float a = 0, b = 0;
    if (!parsePair(text, a, b)) return Size::ZERO;
    return {a, b};
}

}  // namespace engine
