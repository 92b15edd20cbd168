#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace mervanta {

// Base of every failure the bindings raise. Failures cross co_await as C++
// exceptions; callers catch this type to handle any of them.
class MervantaError : public std::exception {
public:
    explicit MervantaError(QString message);

    // The failure's own text.
    const QString& message() const noexcept { return m_message; }

    // Name of the failure kind, used by the text form.
    virtual QString typeName() const { return QStringLiteral("MervantaError"); }

    // Text form where a failure is logged: the kind's name with the message in
    // parentheses, e.g. "CoreError(no network)".
    QString toString() const;

    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Text of any failure: the message of our own failures, what() of others.
QString failureText(const std::exception& failure);
QString failureText(std::exception_ptr failure);

} // namespace mervanta
