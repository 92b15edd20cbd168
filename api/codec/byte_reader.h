#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

namespace mervanta {

// Cursor over the bytes of one reply message. Every read checks the bytes
// that remain first and fails with a DecodeError instead of reading past the
// end; nothing is allocated from a count before the count has been checked.
class ByteReader {
public:
    ByteReader(const uint8_t* data, qsizetype size) : m_data(data), m_size(size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : m_data(bytes.data()), m_size(qsizetype(bytes.size())) {}

    qsizetype position() const { return m_position; }
    // The first byte the reader reads.
    const uint8_t* data() const { return m_data; }
    // The reply message whose bytes the reader reads, when it has one:
    // values that keep part of a reply share its bytes instead of copying.
    const QByteArray* reply() const { return m_reply; }
    void setReply(const QByteArray* reply) { m_reply = reply; }
    qsizetype remaining() const { return m_size - m_position; }

    uint8_t readU8();
    bool readBool();
    int32_t readI32();
    uint32_t readU32();
    int64_t readI64();
    uint64_t readU64();
    // i32 count, then that many bytes of strict UTF-8.
    QString readText();
    // A text as readText reads it, of which only the first at most
    // `maxBytes` bytes (ending on a whole character) are checked and
    // converted; the rest is passed over unread. Whether it was cut goes to
    // `cut`.
    QString readTextPrefix(qsizetype maxBytes, bool* cut);
    // i32 count, then that many raw bytes.
    QByteArray readBytes();
    // The same as a view into the reply, without a copy.
    std::span<const uint8_t> readBytesView();

    // A list count: negative counts give 0; a count of items of at least
    // minItemSize bytes each that cannot fit into the rest fails.
    qsizetype readListCount(qsizetype minItemSize);

    // Takes exactly count bytes (checked) and returns a view of them.
    std::span<const uint8_t> take(qsizetype count);

    // True when the bytes are well-formed UTF-8 (no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    static bool isValidUtf8(const uint8_t* bytes, qsizetype count);

private:
    template <typename T>
    T readLittleEndian();
    qsizetype readByteCount();

    const uint8_t* m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    const QByteArray* m_reply = nullptr;
};

} // namespace mervanta
