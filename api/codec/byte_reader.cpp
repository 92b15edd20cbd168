/*
 * Reads little-endian numbers, length-prefixed bytes and strict UTF-8 from a buffer it does not
 * own. Every read goes through take, the one place that moves the position. Length-prefixed reads
 * call readByteCount first, which consumes the four count bytes and leaves the position at the
 * payload. Nothing rewinds, so calls must follow wire order, and a throw can leave the position
 * past a count or payload.
 */
#include "api/codec/byte_reader.h"

#include <algorithm>

#include "api/errors/decode_error.h"

#include <QtEndian>

namespace mervanta {

std::span<const uint8_t> ByteReader::take(qsizetype count)
{
    // Comparing with remaining() avoids a sum of position and count that could overflow. A count
    // of 0 passes even at the end, and a failed call leaves the position unmoved.
    if (count < 0 || count > remaining()) {
        throw DecodeError(QStringLiteral("Reply ends early: %1 bytes needed at offset %2, %3 remain")
                              .arg(count)
                              .arg(m_position)
                              .arg(remaining()));
    }
    std::span<const uint8_t> view(m_data + m_position, size_t(count));
    m_position += count;
    return view;
}

template <typename T>
T ByteReader::readLittleEndian()
{
    // The conversion works from a byte pointer, so values need no alignment: 01 02 00 00 reads as
    // 513.
    const auto bytes = take(sizeof(T));
    return qFromLittleEndian<T>(bytes.data());
}

uint8_t ByteReader::readU8()
{
    return take(1)[0];
}

bool ByteReader::readBool()
{
    return readU8() != 0;
}

int32_t ByteReader::readI32()
{
    return readLittleEndian<int32_t>();
}

uint32_t ByteReader::readU32()
{
    return readLittleEndian<uint32_t>();
}

int64_t ByteReader::readI64()
{
    return readLittleEndian<int64_t>();
}

uint64_t ByteReader::readU64()
{
    return readLittleEndian<uint64_t>();
}

qsizetype ByteReader::readByteCount()
{
    const int32_t count = readI32();
    if (count < 0) {
        // readI32 has already moved past the count, so minus 4 names where the count began.
        throw DecodeError(QStringLiteral("Negative byte count %1 at offset %2").arg(count).arg(m_position - 4));
    }
    if (count > remaining()) {
        throw DecodeError(QStringLiteral("Byte count %1 at offset %2 runs past the end (%3 remain)")
                              .arg(count)
                              .arg(m_position - 4)
                              .arg(remaining()));
    }
    return count;
}

QString ByteReader::readText()
{
    const qsizetype count = readByteCount();
    const auto bytes = take(count);
    if (!isValidUtf8(bytes.data(), count)) {
        throw DecodeError(QStringLiteral("Malformed UTF-8 in text at offset %1").arg(m_position - count));
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), count);
}

QString ByteReader::readTextPrefix(qsizetype maxBytes, bool* cut)
{
    const qsizetype count = readByteCount();
    // Takes the whole text, not just the prefix, so the next read starts after it.
    const auto bytes = take(count);
    qsizetype kept = count;
    if (count > maxBytes) {
        kept = std::max<qsizetype>(maxBytes, 0);
        // Back to the first byte of a character (continuation bytes are
        // 10xxxxxx).
        while (kept > 0 && (bytes[std::size_t(kept)] & 0xC0) == 0x80) {
            --kept;
        }
    }
    if (cut != nullptr) {
        *cut = kept < count;
    }
    if (!isValidUtf8(bytes.data(), kept)) {
        throw DecodeError(QStringLiteral("Malformed UTF-8 in text at offset %1").arg(m_position - count));
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), kept);
}

QByteArray ByteReader::readBytes()
{
    const qsizetype count = readByteCount();
    const auto bytes = take(count);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), count);
}

std::span<const uint8_t> ByteReader::readBytesView()
{
    return take(readByteCount());
}

qsizetype ByteReader::readListCount(qsizetype minItemSize)
{
    const int32_t count = readI32();
    if (count <= 0) {
        return 0;
    }
    // Items of no wire size still count one byte here, so a hostile count
    // can never make the reader build billions of empty items.
    const qsizetype perItem = minItemSize > 0 ? minItemSize : 1;
    // Dividing avoids overflow in count * perItem. With 10 bytes left and 4 per item, 10 / 4 = 2,
    // so a count of 3 fails.
    if (count > remaining() / perItem) {
        throw DecodeError(QStringLiteral("List count %1 at offset %2 runs past the end (%3 bytes remain)")
                              .arg(count)
                              .arg(m_position - 4)
                              .arg(remaining()));
    }
    return count;
}

bool ByteReader::isValidUtf8(const uint8_t* s, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        qsizetype extra;
        uint32_t cp;
        uint32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            // A stray continuation byte (80 to BF) or F8 to FF cannot start a character.
            return false;
        }
        // Keeps s[i + k] inside the buffer: a three-byte lead with two bytes left gives 2 <= 2 and
        // fails.
        if (n - i <= extra) {
            return false;
        }
        for (qsizetype k = 1; k <= extra; ++k) {
            const uint8_t cc = s[i + k];
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // C0 80 decodes to 0, below its minimum 0x80, so it is overlong; ED A0 80 decodes to the
        // surrogate 0xD800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace mervanta
