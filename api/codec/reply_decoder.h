#pragma once

#include "api/codec/byte_reader.h"
#include "api/codec/codec.h"
#include "api/errors/core_error.h"

#include <QString>

#include <cstdint>
#include <span>
#include <type_traits>

namespace mervanta {

// Marks an operation without an error decoder: an error reply then raises a
// GenericError carrying the whole reply.
struct NoErrorDecoder {};

// The core error of streams crosses as its message text.
template <>
struct Codec<CoreError> {
    static constexpr qsizetype minSize = 4;
    static CoreError read(ByteReader& r) { return CoreError(r.readText()); }
};

// Turns one reply message (action byte, then payload) into a value or a
// failure: 0 success, 1 error value, 2 stream closed, 3 panic text; any other
// action is unsupported. Bytes after the decoded value are ignored.
class ReplyDecoder {
public:
    template <typename R, typename ErrorT = NoErrorDecoder, typename Decoder>
    static R decode(std::span<const uint8_t> reply, Decoder&& decodeValue)
    {
        ByteReader reader(reply);
        return decodeFrom<R, ErrorT>(reader, std::forward<Decoder>(decodeValue));
    }

    template <typename R, typename ErrorT = NoErrorDecoder>
    static R decode(std::span<const uint8_t> reply)
    {
        return decode<R, ErrorT>(reply, [](ByteReader& r) { return Codec<R>::read(r); });
    }

    // As decode, for a reply message kept in `reply`: a value that keeps
    // part of the reply shares its bytes.
    template <typename R, typename ErrorT = NoErrorDecoder>
    static R decodeKept(const QByteArray& reply)
    {
        ByteReader reader(reinterpret_cast<const uint8_t*>(reply.constData()), reply.size());
        reader.setReply(&reply);
        return decodeFrom<R, ErrorT>(reader, [](ByteReader& r) { return Codec<R>::read(r); });
    }

    // "[1, 2, 3]": the text form of a byte array.
    static QString bytesText(std::span<const uint8_t> bytes);

    [[noreturn]] static void throwGenericError(std::span<const uint8_t> reply);
    // Actions 2, 3 and unsupported ones.
    [[noreturn]] static void throwFailure(uint8_t action, ByteReader& reader);

private:
    template <typename R, typename ErrorT, typename Decoder>
    static R decodeFrom(ByteReader& reader, Decoder&& decodeValue)
    {
        const std::span<const uint8_t> reply(reader.data(), size_t(reader.remaining()));
        const uint8_t action = reader.readU8();
        if (action == 0) {
            return decodeValue(reader);
        }
        if (action == 1) {
            if constexpr (std::is_same_v<ErrorT, NoErrorDecoder>) {
                throwGenericError(reply);
            } else {
                throw Codec<ErrorT>::read(reader);
            }
        }
        throwFailure(action, reader);
    }
};

} // namespace mervanta
