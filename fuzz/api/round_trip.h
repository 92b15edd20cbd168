#pragma once

// Decodes a value from fuzzer input and writes it back: decoding may fail,
// but only with the bindings' own failures (callers catch MervantaError); a
// value that decodes writes bytes that decode to the same value and write
// the same bytes again. Anything else aborts, which the fuzzer reports.

#include "api/codec/codec.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace mervanta::fuzz {

class RoundTrip {
public:
    template <typename T>
    static void check(const uint8_t* data, size_t size)
    {
        ByteReader reader(data, qsizetype(size));
        const T value = read<T>(reader);
        const QByteArray written = encode(value);
        ByteReader again(reinterpret_cast<const uint8_t*>(written.constData()), written.size());
        const T reread = read<T>(again);
        if (!(reread == value) || again.remaining() != 0 || encode(reread) != written) {
            std::abort();
        }
    }

private:
    template <typename T>
    static QByteArray encode(const T& value)
    {
        ArgumentBuffer buffer(ByteVectorAllocator{
            [](int32_t capacity) { return static_cast<uint8_t*>(std::malloc(size_t(capacity))); },
            [](uint8_t* data, int32_t, int32_t capacity) {
                return static_cast<uint8_t*>(std::realloc(data, size_t(capacity)));
            }});
        write(buffer, value);
        const auto handed = buffer.handOver();
        QByteArray bytes(reinterpret_cast<const char*>(handed.data), handed.length);
        std::free(handed.data);
        return bytes;
    }
};

} // namespace mervanta::fuzz
