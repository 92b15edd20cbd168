#pragma once

#include "api/errors/mervanta_error.h"

#include <system_error>

namespace mervanta {

// A facility of the desktop (the settings store standing in for the
// registry, the login start entry, the external updater, the HTTP client)
// failed; the message says what and why.
class PlatformError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("PlatformError"); }
};

// Runs `operation` of a system interface; a std::system_error that it
// throws is raised as a PlatformError with the same text.
template <typename Operation>
auto asPlatformError(Operation operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (const std::system_error& failure) {
        throw PlatformError(QString::fromLocal8Bit(failure.what()));
    }
}

} // namespace mervanta
