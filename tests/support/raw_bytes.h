#pragma once

#include "api/codec/codec.h"

#include <QByteArray>

namespace mervanta::test {

// Bytes written as they are (no count) and read as the whole rest of a reply.
struct RawBytes {
    QByteArray bytes;
    friend bool operator==(const RawBytes&, const RawBytes&) = default;
};

} // namespace mervanta::test

template <>
struct mervanta::Codec<mervanta::test::RawBytes> {
    static constexpr qsizetype minSize = 0;
    static mervanta::test::RawBytes read(ByteReader& r)
    {
        const auto rest = r.take(r.remaining());
        return {QByteArray(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size()))};
    }
    static void write(ArgumentBuffer& b, const mervanta::test::RawBytes& v) { b.appendBytes(v.bytes.constData(), v.bytes.size()); }
};
