/*
 * Holds the codec writes that need more than one step, all appending to the same vector. Text and
 * byte strings put a four-byte count before their content, and a double travels as its 64-bit
 * pattern.
 */
#include "byte_writer.h"

#include <cstring>

namespace localcore {

// The width must not exceed 8, the size of the local buffer. The value 300 at width 4 becomes 2C
// 01 00 00.
void ByteWriter::writeLittleEndian(uint64_t value, size_t width)
{
    uint8_t bytes[8];
    for (size_t i = 0; i < width; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    m_bytes.insert(m_bytes.end(), bytes, bytes + width);
}

void ByteWriter::writeF64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU64(bits);
}

void ByteWriter::writeText(std::string_view text)
{
    writeU32(static_cast<uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void ByteWriter::writeBytes(std::span<const uint8_t> bytes)
{
    writeU32(static_cast<uint32_t>(bytes.size()));
    writeRaw(bytes);
}

void ByteWriter::writeHandle(const void* address, int32_t sizeHint)
{
    writeU64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)));
    writeI32(sizeHint);
}

} // namespace localcore
