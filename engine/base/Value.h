#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A dynamically typed value as read from property lists. Conversions follow
// the usual loose rules: a string "12" reads as int 12, a bool reads as 0/1,
// anything that cannot convert gives 0, false or "".
class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v) : type_(Type::BOOLEAN), b_(v) {}
    explicit Value(int v) : type_(Type::INTEGER), i_(v) {}
    explicit Value(float v) : type_(Type::FLOAT), d_(v) {}
    explicit Value(double v) : type_(Type::DOUBLE), d_(v) {}
    explicit Value(const char* v) : type_(Type::STRING), s_(v ? v : "") {}
    explicit Value(std::string v) : type_(Type::STRING), s_(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Empty containers for values of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;

    static const Value Null;

private:
    Type type_ = Type::NONE;
    bool b_ = false;
    long long i_ = 0;
    double d_ = 0.0;
    std::string s_;
    std::unique_ptr<ValueVector> vec_;
    std::unique_ptr<ValueMap> map_;
};

// Parses "{x,y}" (spaces allowed); anything else gives (0, 0).
Vec2 PointFromString(const std::string& text);
// Parses "{w,h}".
Size SizeFromString(const std::string& text);

}  // namespace engine
