#pragma once

#include "api/codec/codec.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdlib>
#include <initializer_list>
#include <span>
#include <stdexcept>

namespace mervanta::test {

// Writes and reads values with the bindings' codec outside any call: a plain
// malloc allocator stands in for the core library's byte vectors.
class WireCodec {
public:
    template <typename T>
    static QByteArray encode(const T& value)
    {
        ArgumentBuffer buffer(allocator());
        write(buffer, value);
        const auto handed = buffer.handOver();
        QByteArray bytes(reinterpret_cast<const char*>(handed.data), handed.length);
        std::free(handed.data);
        return bytes;
    }

    // Decodes one T that must take exactly all the bytes.
    template <typename T>
    static T decode(const QByteArray& bytes)
    {
        ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        T value = read<T>(reader);
        if (reader.remaining() != 0) {
            throw std::runtime_error(std::to_string(reader.remaining()) + " bytes left after decoding");
        }
        return value;
    }

    // Bytes from hexadecimal parts; blanks inside a part are skipped.
    static QByteArray hex(std::initializer_list<QByteArrayView> parts)
    {
        QByteArray text;
        for (const QByteArrayView part : parts) {
            text += part.toByteArray();
        }
        return QByteArray::fromHex(text);
    }

private:
    static ByteVectorAllocator allocator()
    {
        return {[](int32_t capacity) { return static_cast<uint8_t*>(std::malloc(size_t(capacity))); },
                [](uint8_t* data, int32_t, int32_t capacity) {
                    return static_cast<uint8_t*>(std::realloc(data, size_t(capacity)));
                }};
    }
};

// The bytes as the span the codec's readers take.
inline std::span<const uint8_t> span(const QByteArray& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

} // namespace mervanta::test
