#pragma once

#include "messaging_abi.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

namespace mervanta {

// Owned deep copy of a native message object that the core library posted:
// null, bool, int32, int64, double, text, array, typed bytes or port.
class NativeValue {
public:
    struct Port {
        int64_t id;
        friend bool operator==(Port, Port) = default;
    };
    using List = QList<NativeValue>;

    NativeValue() = default;
    NativeValue(bool v) : m_value(v) {}
    NativeValue(int32_t v) : m_value(v) {}
    NativeValue(int64_t v) : m_value(v) {}
    NativeValue(double v) : m_value(v) {}
    NativeValue(QString v) : m_value(std::move(v)) {}
    NativeValue(List v) : m_value(std::move(v)) {}
    NativeValue(QByteArray v) : m_value(std::move(v)) {}
    NativeValue(Port v) : m_value(v) {}

    // Deep-copies the object; the caller keeps what it passed.
    static NativeValue fromNative(const MessagingNativeObject* object);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isBool() const { return std::holds_alternative<bool>(m_value); }
    bool isInteger() const { return std::holds_alternative<int32_t>(m_value) || std::holds_alternative<int64_t>(m_value); }
    bool isString() const { return std::holds_alternative<QString>(m_value); }
    bool isList() const { return std::holds_alternative<List>(m_value); }
    bool isBytes() const { return std::holds_alternative<QByteArray>(m_value); }

    // Accessors of one kind; they assume the kind was checked.
    int64_t toInteger() const;
    const QString& string() const { return std::get<QString>(m_value); }
    const List& list() const { return std::get<List>(m_value); }
    const QByteArray& bytes() const { return std::get<QByteArray>(m_value); }

    // Text form: lists as "[a, b]", texts as they are, bytes as "[1, 2]".
    QString toString() const;

    friend bool operator==(const NativeValue&, const NativeValue&) = default;

private:
    std::variant<std::monostate, bool, int32_t, int64_t, double, QString, List, QByteArray, Port> m_value;
};

} // namespace mervanta
