#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace mervanta {

// Describes an enumeration that crosses as its i32 index. Specialise with
//   static constexpr const char* typeName;
//   static constexpr std::array<const char*, N> names; // in index order
// The enumerators must be numbered 0..N-1 in declaration order.
template <typename E>
struct EnumTraits;

template <typename E>
concept CodecEnum = requires {
    EnumTraits<E>::typeName;
    EnumTraits<E>::names.size();
};

// Text form of an enumeration value: "TypeName.valueName".
template <CodecEnum E>
QString enumText(E value)
{
    const auto index = static_cast<std::size_t>(value);
    const auto& names = EnumTraits<E>::names;
    const QString name = index < names.size() ? QString::fromLatin1(names[index]) : QString::number(index);
    return QString::fromLatin1(EnumTraits<E>::typeName) + QLatin1Char('.') + name;
}

} // namespace mervanta
