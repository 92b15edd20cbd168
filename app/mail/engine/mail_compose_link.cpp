#include "app/mail/engine/mail_compose_link.h"

#include "app/mail/engine/mail_typography.h"

namespace mervanta {

MailComposeLink::MailComposeLink(QObject* parent) : QObject(parent), m_body(mailPlainBody(QString())) {}

void MailComposeLink::emitEdit(const MailComposeEdit& edit)
{
    if (m_editsClosed)
        return;
    emit edited(edit);
}

void MailComposeLink::closeEdits()
{
    m_editsClosed = true;
}

} // namespace mervanta
