/*
 * Parses JSON text into JsonValue trees and writes trees back as compact text. The parser descends
 * recursively over one text with a single position that only moves forward, and the first
 * violation throws with the offset reached. Object members stay in the order in which they were
 * first set; find and set scan them one by one, and serializeTo writes them in that order. Large
 * integers can be stored as decimal strings by fromU64 and fromI64Exact, so that readers which
 * keep numbers as doubles do not round them.
 */
#include "json_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace localcore {

namespace {

// Bounds the recursion and so the stack a text can use. The outermost value has depth 0, so a
// value inside 64 nested arrays is still accepted and one inside 65 is refused.
constexpr int kMaxDepth = 64;
// 2^53 = 9007199254740992. A double holds every integer up to this magnitude exactly, but not 2^53
// + 1.
constexpr uint64_t kMaxExactInteger = uint64_t{1} << 53;

// Serves a single document and only views the text, so the characters must outlive it. The parse
// methods for objects, arrays, strings and numbers expect the position on the first character of
// their construct, which parseValue or the caller has already checked.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    JsonValue parseDocument()
    {
        JsonValue value = parseValue(0);
        skipSpace();
        // Only white space may follow the value: "1 2" fails here, while an empty text already
        // fails in parseValue.
        if (m_pos != m_text.size())
            fail("trailing characters");
        return value;
    }

private:
    [[noreturn]] void fail(const char* what)
    {
        throw std::runtime_error(std::string("malformed JSON: ") + what + " at offset " + std::to_string(m_pos));
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    // Moves on only after a full match. The position never passes the end of the text, so substr
    // cannot throw, and a remainder that is too short simply compares unequal.
    bool consume(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) == word) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    JsonValue parseValue(int depth)
    {
        if (depth > kMaxDepth)
            fail("nesting too deep");
        skipSpace();
        if (m_pos >= m_text.size())
            fail("unexpected end");
        const char c = m_text[m_pos];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"')
            return JsonValue(parseString());
        // Words match as prefixes. For "truex" this returns true, and the x left over is refused
        // by the enclosing array, object or document.
        if (consume("true"))
            return JsonValue(true);
        if (consume("false"))
            return JsonValue(false);
        if (consume("null"))
            return JsonValue();
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber();
        fail("unexpected character");
    }

    JsonValue parseObject(int depth)
    {
        ++m_pos;
        JsonValue object = JsonValue::object();
        skipSpace();
        // The empty object is handled before the loop, because the loop demands a name at the
        // start and after each comma; that also refuses a trailing comma.
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return object;
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                fail("expected member name");
            std::string key = parseString();
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                fail("expected ':'");
            ++m_pos;
            // A repeated name replaces the earlier value but keeps its place: {"a":1,"b":2,"a":3}
            // gives a = 3, then b = 2.
            object.set(std::move(key), parseValue(depth + 1));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return object;
            }
            fail("expected ',' or '}'");
        }
    }

    JsonValue parseArray(int depth)
    {
        ++m_pos;
        JsonValue array = JsonValue::array();
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return array;
        }
        for (;;) {
            // After a comma a value must follow, so "[1,]" fails in parseValue on the closing
            // bracket.
            array.push(parseValue(depth + 1));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return array;
            }
            fail("expected ',' or ']'");
        }
    }

    uint32_t parseHex4()
    {
        // The position is at most the text's size, so the subtraction cannot wrap around.
        if (m_text.size() - m_pos < 4)
            fail("short \\u escape");
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_pos++];
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                value |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                value |= static_cast<uint32_t>(h - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return value;
    }

    // Spreads a code point over one to four bytes. 0x20AC takes the three-byte branch and gives E2
    // 82 AC. The caller must keep surrogates out, as parseString does.
    static void appendUtf8(std::string& out, uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string parseString()
    {
        ++m_pos; // opening quote
        std::string out;
        for (;;) {
            if (m_pos >= m_text.size())
                fail("unterminated string");
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and look like control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                fail("unterminated escape");
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp = parseHex4();
                // Characters above 0xFFFF come as two escapes, a high and then a low surrogate,
                // and either one alone is refused.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!consume("\\u"))
                        fail("lone surrogate");
                    const uint32_t low = parseHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("lone surrogate");
                    // Each half carries ten bits. For D83D and DE00 this is 0x10000 + (0x3D << 10)
                    // + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("lone surrogate");
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("unknown escape");
            }
        }
    }

    JsonValue parseNumber()
    {
        const size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        // The loop only gathers characters that can occur in a number; whether they form one is
        // decided by from_chars, which must use them all. "1-2" is gathered whole and then fails,
        // because the conversion stops at the second sign.
        bool integral = true;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c >= '0' && c <= '9') {
                ++m_pos;
            } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
                integral = false;
                ++m_pos;
            } else {
                break;
            }
        }
        const char* begin = m_text.data() + start;
        const char* end = m_text.data() + m_pos;
        if (integral) {
            int64_t value = 0;
            const auto [ptr, ec] = std::from_chars(begin, end, value);
            // An integer outside the int64_t range is not an error but falls through to the double
            // below: 9223372036854775808 becomes 2^63 as a double.
            if (ec == std::errc() && ptr == end)
                return JsonValue(value);
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        // Also refuses numbers beyond the range of a double, such as 1e999.
        if (ec != std::errc() || ptr != end)
            fail("bad number");
        return JsonValue(value);
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

void escapeString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

JsonValue JsonValue::fromU64(uint64_t value)
{
    // 9007199254740992 stays a number, while 9007199254740993 becomes a string.
    if (value <= kMaxExactInteger)
        return JsonValue(static_cast<int64_t>(value));
    return JsonValue(std::to_string(value));
}

JsonValue JsonValue::fromI64Exact(int64_t value)
{
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and negating
    // it as signed would overflow; here it gives 2^63.
    const uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (magnitude <= kMaxExactInteger)
        return JsonValue(value);
    return JsonValue(std::to_string(value));
}

JsonValue JsonValue::parse(std::string_view text)
{
    return Parser(text).parseDocument();
}

// The result points into this value, so use it before members are added.
const JsonValue* JsonValue::find(std::string_view key) const
{
    for (const auto& [name, value] : m_members)
        if (name == key)
            return &value;
    return nullptr;
}

JsonValue& JsonValue::push(JsonValue value)
{
    m_items.push_back(std::move(value));
    // Lets the caller fill the stored item in place; treat the reference as good only until the
    // next push.
    return m_items.back();
}

// Keeps names unique by scanning all members first, so the cost of building an object grows with
// the square of its size.
JsonValue& JsonValue::set(std::string key, JsonValue value)
{
    for (auto& [name, existing] : m_members) {
        if (name == key) {
            existing = std::move(value);
            return existing;
        }
    }
    m_members.emplace_back(std::move(key), std::move(value));
    return m_members.back().second;
}

std::string JsonValue::serialize() const
{
    std::string out;
    serializeTo(out);
    return out;
}

void JsonValue::serializeTo(std::string& out) const
{
    switch (m_type) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += m_bool ? "true" : "false"; break;
    case Type::Integer: out += std::to_string(m_int); break;
    case Type::Double: {
        // JSON has no form for infinity or NaN, so they are written as null and read back as null.
        if (!std::isfinite(m_double)) {
            out += "null";
            break;
        }
        char buffer[32];
        // Writes the shortest text that reads back as the same double. 1.0 becomes "1", so parsing
        // it again yields an Integer.
        const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, m_double);
        out.append(buffer, ec == std::errc() ? ptr : buffer);
        break;
    }
    case Type::String: escapeString(out, m_string); break;
    case Type::Array: {
        out += '[';
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i)
                out += ',';
            m_items[i].serializeTo(out);
        }
        out += ']';
        break;
    }
    case Type::Object: {
        out += '{';
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (i)
                out += ',';
            escapeString(out, m_members[i].first);
            out += ':';
            m_members[i].second.serializeTo(out);
        }
        out += '}';
        break;
    }
    }
}

} // namespace localcore
