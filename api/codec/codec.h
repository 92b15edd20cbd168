#pragma once

// Readers and writers of every value that crosses to the core library.
//
//   T value = read<T>(reader);   // consume one T from a reply
//   write(buffer, value);        // append one T to an argument buffer
//
// Codec<T> is specialised per type; compositions (std::optional, QList,
// std::pair, std::tuple, enumerations with EnumTraits, records with a
// fields() member returning std::tie(...) of their fields in wire order)
// call the codecs of their parts, so a family type needs only its field list.

#include "api/codec/argument_buffer.h"
#include "api/codec/byte_reader.h"
#include "api/codec/done.h"
#include "api/codec/enum_traits.h"
#include "api/codec/unit.h"
#include "api/errors/decode_error.h"
#include "api/errors/unimplemented_variant_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <QtEndian>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mervanta {

template <typename T>
struct Codec;

template <typename T>
T read(ByteReader& reader)
{
    return Codec<T>::read(reader);
}

template <typename T>
void write(ArgumentBuffer& buffer, const T& value)
{
    Codec<T>::write(buffer, value);
}

// Fewest bytes one value of T takes on the wire (bounds list counts).
template <typename T>
inline constexpr qsizetype minWireSize = Codec<T>::minSize;

namespace codec_detail {
template <typename T>
void writeLittleEndian(ArgumentBuffer& buffer, T value)
{
    uchar bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    buffer.appendBytes(bytes, sizeof(T));
}

inline void writeCount(ArgumentBuffer& buffer, qsizetype count)
{
    // Counts are the unsigned 32-bit value of the length.
    writeLittleEndian<uint32_t>(buffer, uint32_t(count));
}
} // namespace codec_detail

// Writes a union tag (i32 variant index).
inline void writeUnionTag(ArgumentBuffer& buffer, int32_t tag)
{
    codec_detail::writeLittleEndian<int32_t>(buffer, tag);
}

// Reads a union tag; a tag that names none of variantCount variants fails
// with an unimplemented-variant error whose message is empty.
inline int32_t readUnionTag(ByteReader& reader, int32_t variantCount)
{
    const int32_t tag = reader.readI32();
    if (tag < 0 || tag >= variantCount) {
        throw UnimplementedVariantError(QString());
    }
    return tag;
}

template <>
struct Codec<bool> {
    static constexpr qsizetype minSize = 1;
    static bool read(ByteReader& r) { return r.readBool(); }
    static void write(ArgumentBuffer& b, bool v) { b.appendByte(v ? 1 : 0); }
};

template <>
struct Codec<int32_t> {
    static constexpr qsizetype minSize = 4;
    static int32_t read(ByteReader& r) { return r.readI32(); }
    static void write(ArgumentBuffer& b, int32_t v) { codec_detail::writeLittleEndian(b, v); }
};

template <>
struct Codec<uint32_t> {
    static constexpr qsizetype minSize = 4;
    static uint32_t read(ByteReader& r) { return r.readU32(); }
    static void write(ArgumentBuffer& b, uint32_t v) { codec_detail::writeLittleEndian(b, v); }
};

template <>
struct Codec<int64_t> {
    static constexpr qsizetype minSize = 8;
    static int64_t read(ByteReader& r) { return r.readI64(); }
    static void write(ArgumentBuffer& b, int64_t v) { codec_detail::writeLittleEndian(b, v); }
};

template <>
struct Codec<uint64_t> {
    static constexpr qsizetype minSize = 8;
    static uint64_t read(ByteReader& r) { return r.readU64(); }
    static void write(ArgumentBuffer& b, uint64_t v) { codec_detail::writeLittleEndian(b, v); }
};

template <>
struct Codec<QString> {
    static constexpr qsizetype minSize = 4;
    static QString read(ByteReader& r) { return r.readText(); }
    static void write(ArgumentBuffer& b, const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        codec_detail::writeCount(b, utf8.size());
        b.appendBytes(utf8.constData(), utf8.size());
    }
};

template <>
struct Codec<QByteArray> {
    static constexpr qsizetype minSize = 4;
    static QByteArray read(ByteReader& r) { return r.readBytes(); }
    static void write(ArgumentBuffer& b, const QByteArray& v)
    {
        codec_detail::writeCount(b, v.size());
        b.appendBytes(v.constData(), v.size());
    }
};

// UUID: written as bytes (count 16, then the 16 bytes in textual order).
template <>
struct Codec<QUuid> {
    static constexpr qsizetype minSize = 4;
    static QUuid read(ByteReader& r)
    {
        const std::span<const uint8_t> bytes = r.readBytesView();
        if (bytes.size() < 16) {
            throw DecodeError(QStringLiteral("UUID of %1 bytes; 16 needed").arg(bytes.size()));
        }
        return QUuid::fromRfc4122(QByteArrayView(bytes.data(), 16));
    }
    static void write(ArgumentBuffer& b, const QUuid& v) { Codec<QByteArray>::write(b, v.toRfc4122()); }
};

// Exact date-time: microseconds since the Unix epoch.
using MicrosecondTime = std::chrono::sys_time<std::chrono::microseconds>;

template <>
struct Codec<MicrosecondTime> {
    static constexpr qsizetype minSize = 8;
    static MicrosecondTime read(ByteReader& r) { return MicrosecondTime(std::chrono::microseconds(r.readI64())); }
    static void write(ArgumentBuffer& b, MicrosecondTime v)
    {
        codec_detail::writeLittleEndian<int64_t>(b, v.time_since_epoch().count());
    }
};

// Date-time as QDateTime: its instant, whatever its zone; read back in UTC.
// QDateTime keeps milliseconds, so microseconds are rounded towards the past.
template <>
struct Codec<QDateTime> {
    static constexpr qsizetype minSize = 8;
    static QDateTime read(ByteReader& r)
    {
        const int64_t micros = r.readI64();
        int64_t millis = micros / 1000;
        if (micros % 1000 < 0) {
            --millis;
        }
        return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC);
    }
    // Instants beyond the microsecond range are written as its nearest end
    // (the earliest ones come back from reading that end, rounded down).
    static void write(ArgumentBuffer& b, const QDateTime& v)
    {
        constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
        constexpr int64_t highest = std::numeric_limits<int64_t>::max();
        const int64_t millis = v.toMSecsSinceEpoch();
        const int64_t micros = millis < lowest / 1000 ? lowest : millis > highest / 1000 ? highest : millis * 1000;
        codec_detail::writeLittleEndian<int64_t>(b, micros);
    }
};

// Duration: microseconds.
template <>
struct Codec<std::chrono::microseconds> {
    static constexpr qsizetype minSize = 8;
    static std::chrono::microseconds read(ByteReader& r) { return std::chrono::microseconds(r.readI64()); }
    static void write(ArgumentBuffer& b, std::chrono::microseconds v)
    {
        codec_detail::writeLittleEndian<int64_t>(b, v.count());
    }
};

template <>
struct Codec<Unit> {
    static constexpr qsizetype minSize = 0;
    static Unit read(ByteReader&) { return {}; }
    static void write(ArgumentBuffer&, Unit) {}
};

template <>
struct Codec<Done> {
    static constexpr qsizetype minSize = 0;
    static Done read(ByteReader&) { return {}; }
    static void write(ArgumentBuffer&, Done) {}
};

template <typename T>
struct Codec<std::optional<T>> {
    static constexpr qsizetype minSize = 1;
    static std::optional<T> read(ByteReader& r)
    {
        if (!r.readBool()) {
            return std::nullopt;
        }
        return Codec<T>::read(r);
    }
    static void write(ArgumentBuffer& b, const std::optional<T>& v)
    {
        b.appendByte(v.has_value() ? 1 : 0);
        if (v.has_value()) {
            Codec<T>::write(b, *v);
        }
    }
};

template <typename T>
struct Codec<QList<T>> {
    static constexpr qsizetype minSize = 4;
    static QList<T> read(ByteReader& r)
    {
        const qsizetype count = r.readListCount(Codec<T>::minSize);
        QList<T> items;
        items.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            items.append(Codec<T>::read(r));
        }
        return items;
    }
    static void write(ArgumentBuffer& b, const QList<T>& v)
    {
        codec_detail::writeCount(b, v.size());
        for (const T& item : v) {
            Codec<T>::write(b, item);
        }
    }
};

template <typename A, typename B>
struct Codec<std::pair<A, B>> {
    static constexpr qsizetype minSize = Codec<A>::minSize + Codec<B>::minSize;
    static std::pair<A, B> read(ByteReader& r)
    {
        A first = Codec<A>::read(r);
        B second = Codec<B>::read(r);
        return {std::move(first), std::move(second)};
    }
    static void write(ArgumentBuffer& b, const std::pair<A, B>& v)
    {
        Codec<A>::write(b, v.first);
        Codec<B>::write(b, v.second);
    }
};

template <typename... Ts>
struct Codec<std::tuple<Ts...>> {
    static constexpr qsizetype minSize = (qsizetype(0) + ... + Codec<Ts>::minSize);
    static std::tuple<Ts...> read(ByteReader& r)
    {
        // Braced initialisation evaluates the components left to right.
        return std::tuple<Ts...>{Codec<Ts>::read(r)...};
    }
    static void write(ArgumentBuffer& b, const std::tuple<Ts...>& v)
    {
        std::apply([&b](const Ts&... parts) { (Codec<Ts>::write(b, parts), ...); }, v);
    }
};

template <CodecEnum E>
struct Codec<E> {
    static constexpr qsizetype minSize = 4;
    static E read(ByteReader& r)
    {
        const int32_t index = r.readI32();
        if (index < 0 || std::size_t(index) >= EnumTraits<E>::names.size()) {
            throw DecodeError(QStringLiteral("Index %1 is no value of %2")
                                  .arg(index)
                                  .arg(QString::fromLatin1(EnumTraits<E>::typeName)));
        }
        return static_cast<E>(index);
    }
    static void write(ArgumentBuffer& b, E v) { codec_detail::writeLittleEndian<int32_t>(b, int32_t(v)); }
};

// A record lists its fields in wire order:
//   auto fields() { return std::tie(a, b, c); }
//   auto fields() const { return std::tie(a, b, c); }
template <typename T>
concept CodecRecord = std::is_default_constructible_v<T> && requires(T& t, const T& c) {
    t.fields();
    c.fields();
};

namespace codec_detail {
template <typename Tuple>
struct TupleMinSize;
template <typename... Ts>
struct TupleMinSize<std::tuple<Ts&...>> {
    static constexpr qsizetype value = (qsizetype(0) + ... + Codec<std::remove_cvref_t<Ts>>::minSize);
};
} // namespace codec_detail

template <CodecRecord T>
struct Codec<T> {
    static constexpr qsizetype minSize = codec_detail::TupleMinSize<decltype(std::declval<T&>().fields())>::value;
    static T read(ByteReader& r)
    {
        T value;
        std::apply([&r](auto&... field) { ((field = Codec<std::remove_cvref_t<decltype(field)>>::read(r)), ...); },
                   value.fields());
        return value;
    }
    static void write(ArgumentBuffer& b, const T& value)
    {
        std::apply([&b](const auto&... field) { (Codec<std::remove_cvref_t<decltype(field)>>::write(b, field), ...); },
                   value.fields());
    }
};

} // namespace mervanta
