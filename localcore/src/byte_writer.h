#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

namespace localcore {

// Appends values of the call codec (little-endian, no padding) to a growing
// byte vector. Replies, stream items and error payloads are built with it.
class ByteWriter {
public:
    ByteWriter() = default;

    void writeBool(bool value) { m_bytes.push_back(value ? 1 : 0); }
    void writeU8(uint8_t value) { m_bytes.push_back(value); }
    void writeI32(int32_t value) { writeLittleEndian(static_cast<uint32_t>(value), 4); }
    void writeU32(uint32_t value) { writeLittleEndian(value, 4); }
    void writeI64(int64_t value) { writeLittleEndian(static_cast<uint64_t>(value), 8); }
    void writeU64(uint64_t value) { writeLittleEndian(value, 8); }
    void writeF64(double value);
    void writeText(std::string_view text);
    void writeBytes(std::span<const uint8_t> bytes);
    void writeUuid(const std::array<uint8_t, 16>& uuid) { writeBytes(uuid); }
    void writeDateTime(int64_t microsecondsSinceEpoch) { writeI64(microsecondsSinceEpoch); }
    void writeEnum(int32_t index) { writeI32(index); }
    void writeUnionTag(int32_t tag) { writeI32(tag); }
    void writeListCount(size_t count) { writeU32(static_cast<uint32_t>(count)); }
    void writeOptionPresent(bool present) { writeBool(present); }
    // Presence byte, then the text when present.
    void writeOptionalText(const std::optional<std::string>& text)
    {
        writeOptionPresent(text.has_value());
        if (text)
            writeText(*text);
    }
    // A handle as the reader of a reply expects it: address, then size hint.
    void writeHandle(const void* address, int32_t sizeHint);
    void writeRaw(std::span<const uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }

    // Room for `size` bytes in all, so writing a large value copies it once.
    void reserve(size_t size) { m_bytes.reserve(size); }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // Makes room for `more` bytes after those written.
    void reserveMore(size_t more) { m_bytes.reserve(m_bytes.size() + more); }
    std::vector<uint8_t> take() { return std::move(m_bytes); }
    size_t size() const { return m_bytes.size(); }
    void clear() { m_bytes.clear(); }

private:
    void writeLittleEndian(uint64_t value, size_t width);

    std::vector<uint8_t> m_bytes;
};

} // namespace localcore
