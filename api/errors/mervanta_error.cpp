/*
 * Builds failure texts, both for the bindings' own errors and for foreign exceptions.
 */
#include "api/errors/mervanta_error.h"

namespace mervanta {

// m_utf8 reads m_message, not the moved-from parameter; this relies on m_message being declared
// first.
MervantaError::MervantaError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString MervantaError::toString() const
{
    return typeName() + QLatin1Char('(') + m_message + QLatin1Char(')');
}

QString failureText(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const MervantaError*>(&failure)) {
        return own->message();
    }
    return QString::fromUtf8(failure.what());
}

QString failureText(std::exception_ptr failure)
{
    // Rethrowing a null exception_ptr is undefined, so null yields an empty string.
    if (!failure) {
        return {};
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace mervanta
