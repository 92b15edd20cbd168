#pragma once

#include "api/handles/handle.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace mervanta::test {

// Argument bytes written by hand, little-endian, for comparing with what the
// core library receives:
//   QByteArray expected = WireArgs().handle(phone).boolean(true);
class WireArgs {
public:
    // A handle passed to the core library: its address alone.
    template <CoreHandleType H>
    WireArgs& handle(const H& h)
    {
        return u64(h.address());
    }
    WireArgs& u8(uint8_t v) { return raw(&v, 1); }
    WireArgs& boolean(bool v) { return u8(v ? 1 : 0); }
    WireArgs& i32(int32_t v) { return little(v); }
    WireArgs& u32(uint32_t v) { return little(v); }
    WireArgs& i64(int64_t v) { return little(v); }
    WireArgs& u64(uint64_t v) { return little(v); }
    // An i32 byte count, then the UTF-8.
    WireArgs& text(const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        i32(int32_t(utf8.size()));
        m_bytes += utf8;
        return *this;
    }
    // Bytes given in hexadecimal (blanks are skipped).
    WireArgs& hex(const char* v)
    {
        m_bytes += QByteArray::fromHex(v);
        return *this;
    }
    WireArgs& bytes(const QByteArray& v)
    {
        m_bytes += v;
        return *this;
    }
    operator QByteArray() const { return m_bytes; }

private:
    template <typename T>
    WireArgs& little(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        return raw(b, sizeof(T));
    }
    WireArgs& raw(const void* data, qsizetype n)
    {
        m_bytes.append(static_cast<const char*>(data), n);
        return *this;
    }
    QByteArray m_bytes;
};

} // namespace mervanta::test
