#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A channel call that its handler answered with an error: a short code the
// caller can act on ("bad_args", "icon_failed", …) and a message for people.
class ChannelCallError : public MervantaError {
public:
    ChannelCallError(QString code, QString message) : MervantaError(std::move(message)), m_code(std::move(code)) {}

    const QString& code() const noexcept { return m_code; }
    QString typeName() const override { return QStringLiteral("ChannelCallError"); }

private:
    QString m_code;
};

} // namespace mervanta
