#pragma once

#include "api/codec/codec.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <tuple>

namespace mervanta {

// Identifier of a user, a contact or a group. On the wire it is exactly its
// UUID. Two values are equal when their UUIDs are; the hash is the UUID's.
// The one text form of an identifier is the core library's (toString), so
// keys and route paths built from it match the core's own.
class Uid {
public:
    Uid() = default;
    explicit Uid(const QUuid& value) : m_value(value) {}

    const QUuid& value() const { return m_value; }

    // The identifier written in text, or nothing when the text is no
    // identifier (core call 235).
    static std::optional<Uid> parse(const QString& text);
    // The text form of this identifier (core call 236).
    QString toString() const;

    friend bool operator==(const Uid& a, const Uid& b) { return a.m_value == b.m_value; }

    auto fields() { return std::tie(m_value); }
    auto fields() const { return std::tie(m_value); }

private:
    QUuid m_value;
};

inline size_t qHash(const Uid& uid, size_t seed = 0) noexcept
{
    return qHash(uid.value(), seed);
}

} // namespace mervanta

template <>
struct std::hash<mervanta::Uid> {
    std::size_t operator()(const mervanta::Uid& uid) const noexcept { return qHash(uid.value()); }
};
