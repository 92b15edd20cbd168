#pragma once

// Text forms of values for logs and diagnostics.
//
//   union value:       "Union.variant(field: value, field: value)"
//   variant w/o fields: "Union.variant()"
//   enumeration value: "Enumeration.value"
//   named record:      "Record(field: value, ...)"
//
// A union names itself with `typeName` and its variants with `variantNames`
// (tag order); a record, and each variant of a union, lists `fieldNames` in
// the order of fields(). A record without names prints its fields alone,
// joined by ", " (so a one-field identifier prints as its value).

#include "api/codec/codec.h"
#include "api/codec/union_codec.h"
#include "api/handles/handle.h"
#include "api/handles/handle_kind.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>

namespace mervanta {

class PrintedForm {
public:
    template <typename T>
    static QString of(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_integral_v<T>) {
            return QString::number(value);
        } else if constexpr (std::is_same_v<T, QString>) {
            return value;
        } else if constexpr (std::is_same_v<T, QByteArray>) {
            QStringList bytes;
            for (const char byte : value) {
                bytes << QString::number(uint8_t(byte));
            }
            return QLatin1Char('[') + bytes.join(QLatin1String(", ")) + QLatin1Char(']');
        } else if constexpr (std::is_same_v<T, QUuid>) {
            return value.toString(QUuid::WithoutBraces);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return value.toString(Qt::ISODateWithMs);
        } else if constexpr (CodecEnum<T>) {
            return enumText(value);
        } else if constexpr (CoreHandleType<T>) {
            return QString::fromLatin1(handleKindInfo(T::kind).typeName);
        } else if constexpr (IsOptional<T>::value) {
            return value.has_value() ? of(*value) : QStringLiteral("null");
        } else if constexpr (IsList<T>::value) {
            QStringList items;
            for (const auto& item : value) {
                items << of(item);
            }
            return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
        } else if constexpr (CodecUnion<T>) {
            return std::visit(
                [](const auto& variant) {
                    using V = std::remove_cvref_t<decltype(variant)>;
                    constexpr std::size_t index = variantIndex<V, typename T::Variants>();
                    return QString::fromLatin1(T::typeName) + QLatin1Char('.')
                        + QString::fromLatin1(T::variantNames[index]) + QLatin1Char('(') + namedFields(variant)
                        + QLatin1Char(')');
                },
                value.value);
        } else if constexpr (requires { T::typeName; }) {
            return QString::fromLatin1(T::typeName) + QLatin1Char('(') + namedFields(value) + QLatin1Char(')');
        } else {
            static_assert(CodecRecord<T>, "no printed form for this type");
            return namedFields(value);
        }
    }

private:
    template <typename T>
    struct IsOptional : std::false_type {
    };
    template <typename T>
    struct IsOptional<std::optional<T>> : std::true_type {
    };
    template <typename T>
    struct IsList : std::false_type {
    };
    template <typename T>
    struct IsList<QList<T>> : std::true_type {
    };

    template <typename V, typename Variants, std::size_t I = 0>
    static constexpr std::size_t variantIndex()
    {
        if constexpr (std::is_same_v<std::variant_alternative_t<I, Variants>, V>) {
            return I;
        } else {
            return variantIndex<V, Variants, I + 1>();
        }
    }

    // "name: value, name: value", or the values alone for a record without
    // field names.
    template <typename R>
    static QString namedFields(const R& record)
    {
        QStringList parts;
        std::apply([&parts](const auto&... field) { (parts.append(of(field)), ...); }, record.fields());
        if constexpr (requires { R::fieldNames; }) {
            static_assert(std::tuple_size_v<decltype(record.fields())> == R::fieldNames.size());
            for (qsizetype i = 0; i < parts.size(); ++i) {
                parts[i] = QString::fromLatin1(R::fieldNames[std::size_t(i)]) + QLatin1String(": ") + parts[i];
            }
        }
        return parts.join(QLatin1String(", "));
    }
};

} // namespace mervanta
