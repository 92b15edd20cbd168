#pragma once

// Reader and writer of unions: an i32 tag, the variant's index in
// declaration order, then that variant's fields.
//
//   struct Shape {
//       struct Circle { int32_t radius; auto fields() ...; };
//       using Dot = FieldlessVariant<1>;
//       using Variants = std::variant<Circle, Dot>;   // in tag order
//       Variants value;
//   };
//
// Each variant is a record (a fields() member, see codec.h); a variant
// without fields is the tag alone. Variants nested in the union carry no
// default member initialisers: the compiler cannot use them while the union
// is still being defined, and the variant would count as not default
// constructible. Value-initialise them instead (Circle{}, Circle{5}). A tag that names no variant fails the
// decode with an unimplemented-variant error whose message is empty.

#include "api/codec/codec.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace mervanta {

// A variant without fields: the tag alone on the wire. Tag keeps the
// fieldless variants of one union distinct types.
template <int Tag>
struct FieldlessVariant {
    auto fields() { return std::tie(); }
    auto fields() const { return std::tie(); }
    friend bool operator==(const FieldlessVariant&, const FieldlessVariant&) = default;
};

namespace codec_detail {
template <typename V>
struct IsVariant : std::false_type {
};
template <typename... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {
};
} // namespace codec_detail

template <typename T>
concept CodecUnion
    = std::is_default_constructible_v<T> && codec_detail::IsVariant<typename T::Variants>::value && std::is_same_v
    < std::remove_cvref_t<decltype(std::declval<T&>().value)>,
typename T::Variants > ;

template <CodecUnion T>
struct Codec<T> {
    using Variants = typename T::Variants;
    static constexpr qsizetype minSize = 4;

    static T read(ByteReader& r)
    {
        const int32_t tag = readUnionTag(r, int32_t(std::variant_size_v<Variants>));
        T result;
        result.value = readVariant(r, std::size_t(tag), std::make_index_sequence<std::variant_size_v<Variants>>{});
        return result;
    }

    static void write(ArgumentBuffer& b, const T& v)
    {
        writeUnionTag(b, int32_t(v.value.index()));
        std::visit([&b](const auto& variant) { Codec<std::remove_cvref_t<decltype(variant)>>::write(b, variant); },
                   v.value);
    }

private:
    template <std::size_t... I>
    static Variants readVariant(ByteReader& r, std::size_t tag, std::index_sequence<I...>)
    {
        using Reader = Variants (*)(ByteReader&);
        static constexpr std::array<Reader, sizeof...(I)> readers = {[](ByteReader& rr) {
            return Variants(std::in_place_index<I>, Codec<std::variant_alternative_t<I, Variants>>::read(rr));
        }...};
        return readers[tag](r);
    }
};

} // namespace mervanta
