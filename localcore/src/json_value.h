#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace localcore {

// A small JSON value for the test-control channel: requests are parsed into
// it and answers are written from it. Objects keep their members in insertion
// order. Integers that fit in 64 bits stay integers; other numbers are doubles.
class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : m_type(Type::Bool), m_bool(value) {}
    JsonValue(int value) : m_type(Type::Integer), m_int(value) {}
    JsonValue(int64_t value) : m_type(Type::Integer), m_int(value) {}
    JsonValue(double value) : m_type(Type::Double), m_double(value) {}
    JsonValue(const char* value) : m_type(Type::String), m_string(value) {}
    JsonValue(std::string value) : m_type(Type::String), m_string(std::move(value)) {}

    static JsonValue array() { JsonValue v; v.m_type = Type::Array; return v; }
    static JsonValue object() { JsonValue v; v.m_type = Type::Object; return v; }
    // An unsigned 64-bit number: a JSON number up to 2^53, above that a string
    // of its decimal digits so that readers lose no precision.
    static JsonValue fromU64(uint64_t value);
    static JsonValue fromI64Exact(int64_t value);

    // Throws std::runtime_error with a short reason on malformed input.
    static JsonValue parse(std::string_view text);
    std::string serialize() const;

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isInteger() const { return m_type == Type::Integer; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }
    bool asBool() const { return m_bool; }
    int64_t asInteger() const { return m_int; }
    double asDouble() const { return m_type == Type::Integer ? static_cast<double>(m_int) : m_double; }
    const std::string& asString() const { return m_string; }
    const std::vector<JsonValue>& items() const { return m_items; }
    const std::vector<Member>& members() const { return m_members; }

    // Member lookup; nullptr when absent or when this is not an object.
    const JsonValue* find(std::string_view key) const;

    JsonValue& push(JsonValue value);
    JsonValue& set(std::string key, JsonValue value);

private:
    void serializeTo(std::string& out) const;

    Type m_type = Type::Null;
    bool m_bool = false;
    int64_t m_int = 0;
    double m_double = 0;
    std::string m_string;
    std::vector<JsonValue> m_items;
    std::vector<Member> m_members;
};

} // namespace localcore
