#pragma once

#include "api/codec/codec.h"

#include <QHashFunctions>

#include <optional>
#include <type_traits>

namespace mervanta {

template <CodecRecord T>
size_t recordHash(const T& record, size_t seed = 0);

namespace record_hash_detail {
template <typename T>
size_t fieldHash(const T& value)
{
    // Qt's overloads for plain values live in the global namespace; naming
    // them here keeps them visible when a mervanta::qHash overload (Uid) is
    // declared before this is instantiated.
    using ::qHash;
    if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (CodecRecord<T>) {
        return recordHash(value);
    } else {
        return qHash(value);
    }
}

template <typename T>
size_t fieldHash(const std::optional<T>& value)
{
    // Absent and present values hash apart even when the value's own hash is 0.
    return value.has_value() ? fieldHash(*value) ^ size_t(0x5bd1e995) : size_t(0);
}
} // namespace record_hash_detail

// Hash over every field of a record (fields() in wire order), for records
// whose equality compares all fields.
template <CodecRecord T>
size_t recordHash(const T& record, size_t seed)
{
    std::apply(
        [&seed](const auto&... field) {
            ((seed ^= record_hash_detail::fieldHash(field) + size_t(0x9e3779b9) + (seed << 6) + (seed >> 2)), ...);
        },
        record.fields());
    return seed;
}

} // namespace mervanta
