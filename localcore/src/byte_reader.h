#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace localcore {

// Reads values of the call codec (little-endian, no padding) from a byte range
// it does not own. Every read checks the bytes that remain first and throws
// DecodeError instead of reading past the end; counts are never used to
// allocate before they have been checked against the remaining bytes.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : m_data(bytes.data()), m_length(bytes.size()) {}

    bool readBool();
    uint8_t readU8();
    int32_t readI32();
    uint32_t readU32();
    int64_t readI64();
    uint64_t readU64();
    double readF64();
    std::string readText();
    // A text as readText checks it, left where it lies: valid as long as the
    // bytes read are.
    std::string_view readTextView();
    std::vector<uint8_t> readBytes();
    // 16 bytes in textual order, written as bytes (count 16 first).
    std::array<uint8_t, 16> readUuid();
    // Microseconds since 1970-01-01T00:00:00 UTC.
    int64_t readDateTime() { return readI64(); }
    // Enumeration index; throws when it is outside [0, count).
    int32_t readEnum(int32_t count);
    // Union tag; throws when it names no variant.
    int32_t readUnionTag(int32_t variants);
    // Presence byte of an option.
    bool readOptionPresent() { return readBool(); }
    // Presence byte, then the text when present.
    std::optional<std::string> readOptionalText()
    {
        if (!readOptionPresent())
            return std::nullopt;
        return readText();
    }
    // Count of a list whose items take at least minItemSize bytes each. A
    // negative count gives 0 (an empty list); a count whose items cannot fit
    // in the remaining bytes fails, so no caller reserves memory for it.
    size_t readListCount(size_t minItemSize);
    // The next count bytes as they are.
    std::span<const uint8_t> readRaw(size_t count) { return {take(count), count}; }
    // The sink of a stream call: a text holding the port number in decimal.
    int64_t readSinkPort();

    size_t remaining() const { return m_length - m_position; }
    size_t position() const { return m_position; }
    bool atEnd() const { return m_position == m_length; }
    // Throws when bytes are left (arguments with trailing bytes are refused).
    void requireEnd() const;

    static bool isValidUtf8(std::string_view text);

private:
    const uint8_t* take(size_t count);
    size_t readByteCount();

    const uint8_t* m_data;
    size_t m_length;
    size_t m_position = 0;
};

} // namespace localcore
