/*
 * Derives the fingerprint and the log text from whichever protection variant is held; the log text
 * builds on fingerprint().
 */
#include "api/calls/call_secure_state.h"

namespace mervanta {

std::optional<QString> CallSecureState::fingerprint() const
{
    if (const auto* suiteb = std::get_if<Suiteb>(&value)) {
        return suiteb->fingerprint;
    }
    if (const auto* renewed = std::get_if<SuitebNewCertificate>(&value)) {
        return renewed->fingerprint;
    }
    return std::nullopt;
}

QString CallSecureState::logText() const
{
    const std::optional<QString> print = fingerprint();
    if (!print) {
        return QStringLiteral("SRTP");
    }
    const QString bracketed = QLatin1Char('[') + *print + QLatin1String("] ");
    // Only the variant decides the prefix: fingerprint "ab12" becomes "[ab12] " or "NEW [ab12] ".
    return std::holds_alternative<SuitebNewCertificate>(value) ? QLatin1String("NEW ") + bracketed : bracketed;
}

} // namespace mervanta
