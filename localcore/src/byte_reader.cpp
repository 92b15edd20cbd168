/*
 * Decodes call arguments from a borrowed byte range and throws DecodeError on malformed input. The
 * reads all end in take, the one place that checks the bytes left and advances the position.
 * Variable-length values first read a signed 32-bit count, check it and then take that many bytes,
 * while the enumeration, tag, list and port readers add range or syntax checks. Values must be
 * read in the order they were written, and requireEnd finishes the sequence by refusing leftovers.
 */
#include "byte_reader.h"

#include "decode_error.h"

#include <charconv>
#include <cstring>

namespace localcore {

namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 300. The work is done in the unsigned type and
// the last cast brings back the sign: FF FF FF FF read as int32_t is -1.
template <typename T>
T loadLittleEndian(const uint8_t* p)
{
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return static_cast<T>(value);
}

} // namespace

const uint8_t* ByteReader::take(size_t count)
{
    // Comparing with the bytes left avoids adding count to the position, a sum that could wrap for
    // a huge count. A refused read leaves the position unchanged.
    if (count > remaining())
        throw DecodeError("read of " + std::to_string(count) + " bytes at offset " + std::to_string(m_position) +
                          " runs past the end (" + std::to_string(m_length) + " bytes)");
    const uint8_t* p = m_data + m_position;
    m_position += count;
    return p;
}

bool ByteReader::readBool()
{
    return *take(1) != 0;
}

uint8_t ByteReader::readU8()
{
    return *take(1);
}

int32_t ByteReader::readI32()
{
    return loadLittleEndian<int32_t>(take(4));
}

uint32_t ByteReader::readU32()
{
    return loadLittleEndian<uint32_t>(take(4));
}

int64_t ByteReader::readI64()
{
    return loadLittleEndian<int64_t>(take(8));
}

uint64_t ByteReader::readU64()
{
    return loadLittleEndian<uint64_t>(take(8));
}

double ByteReader::readF64()
{
    const uint64_t bits = readU64();
    double value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The returned count is never more than the bytes left, so callers can take or allocate that much.
// The four bytes of the count itself are consumed even when it is refused.
size_t ByteReader::readByteCount()
{
    const int32_t count = readI32();
    if (count < 0)
        throw DecodeError("negative byte count " + std::to_string(count));
    if (static_cast<size_t>(count) > remaining())
        throw DecodeError("byte count " + std::to_string(count) + " runs past the end (" +
                          std::to_string(remaining()) + " bytes left)");
    return static_cast<size_t>(count);
}

std::string ByteReader::readText()
{
    return std::string(readTextView());
}

std::string_view ByteReader::readTextView()
{
    const size_t count = readByteCount();
    const std::string_view text(reinterpret_cast<const char*>(take(count)), count);
    if (!isValidUtf8(text))
        throw DecodeError("malformed UTF-8 in text");
    return text;
}

std::vector<uint8_t> ByteReader::readBytes()
{
    const size_t count = readByteCount();
    const uint8_t* p = take(count);
    return std::vector<uint8_t>(p, p + count);
}

std::array<uint8_t, 16> ByteReader::readUuid()
{
    const size_t count = readByteCount();
    // The destination is a fixed array of 16 bytes, so any other count is refused before the copy.
    if (count != 16)
        throw DecodeError("a UUID has 16 bytes, not " + std::to_string(count));
    const uint8_t* p = take(count);
    std::array<uint8_t, 16> uuid{};
    std::memcpy(uuid.data(), p, 16);
    return uuid;
}

int32_t ByteReader::readEnum(int32_t count)
{
    const int32_t index = readI32();
    if (index < 0 || index >= count)
        throw DecodeError("enumeration index " + std::to_string(index) + " out of range");
    return index;
}

int32_t ByteReader::readUnionTag(int32_t variants)
{
    const int32_t tag = readI32();
    if (tag < 0 || tag >= variants)
        throw DecodeError("union tag " + std::to_string(tag) + " names no variant (" + std::to_string(variants) +
                          " variants)");
    return tag;
}

void ByteReader::requireEnd() const
{
    if (!atEnd())
        throw DecodeError("trailing bytes after the last argument: " + std::to_string(remaining()));
}

size_t ByteReader::readListCount(size_t minItemSize)
{
    const int32_t count = readI32();
    if (count <= 0)
        return 0;
    const size_t n = static_cast<size_t>(count);
    // Dividing the bytes left avoids the overflow that n * minItemSize could run into. With 20
    // bytes left and items of at least 8, 20 / 8 = 2, so a count of 3 is refused. A minItemSize of
    // 0 turns the check off.
    if (minItemSize > 0 && n > remaining() / minItemSize)
        throw DecodeError("list count " + std::to_string(count) + " runs past the end (" +
                          std::to_string(remaining()) + " bytes left)");
    return n;
}

int64_t ByteReader::readSinkPort()
{
    const std::string text = readText();
    int64_t port = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, port);
    // from_chars stops at the first character that does not fit without reporting an error, so
    // "12x" parses as 12 and is refused only because ptr falls short of the end. A number too
    // large for int64_t sets ec.
    if (text.empty() || ec != std::errc() || ptr != end)
        throw DecodeError("stream sink \"" + text + "\" is not a port number");
    return port;
}

// Handles one code point per round: the lead byte fixes how many continuation bytes follow, and
// each of those adds six bits to cp. E2 82 AC starts with 0x2, becomes 0x82 and ends as 0x20AC.
// Empty text is valid.
bool ByteReader::isValidUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2; that is
        // why the overlong test below has no case for extra == 1.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence takes extra + 1 bytes with its lead, so exactly extra bytes left is already
        // too few.
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are malformed.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace localcore
