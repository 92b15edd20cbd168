#include "app/mail/engine/mail_compose_link.h"

#include "app/core/log_service.h"
#include "app/mail/engine/mail_typography.h"

namespace mervanta {

MailComposeLink::MailComposeLink(QObject* parent) : QObject(parent), m_body(mailPlainBody(QString())) {}

void MailComposeLink::emitEdit(const MailComposeEdit& edit)
{
    if (m_editsClosed)
        return;
    emit edited(edit);
}

void MailComposeLink::setError(std::optional<MailComposeError> error)
{
    if (m_closed || error == m_error)
        return;
    m_error = error;
    emit changed();
}

void MailComposeLink::log(const QString& action, const QString& error)
{
    OrderedJsonMap details;
    details.insert(QStringLiteral("error"), error);
    try {
        LogService::instance().logEvent(action, LogCategory::error, QStringLiteral("mail_composer"), details);
    } catch (...) {
        // A log line that cannot be written changes nothing for the composer.
    }
}

void MailComposeLink::closeEdits()
{
    m_editsClosed = true;
}

} // namespace mervanta

#include "moc_mail_compose_link.cpp"
