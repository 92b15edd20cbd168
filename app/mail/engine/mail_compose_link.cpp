/*
 * Keeps a composer's body in two forms: a document that changes are composed into, and a JSON
 * array written out again only on demand. Replacing the body refreshes both, while composing a
 * change updates the document and its length and leaves the JSON stale until the next read. Edits
 * go out until they are closed, error changes until the composer is closed.
 */
#include "app/mail/engine/mail_compose_link.h"

#include "app/core/log_service.h"
#include "app/mail/engine/mail_typography.h"

namespace mervanta {

MailComposeLink::MailComposeLink(QObject* parent) : QObject(parent)
{
    setBody(mailPlainBody(QString()));
}

const QJsonArray& MailComposeLink::body() const
{
    if (m_bodyStale) {
        m_body = m_document->toJson();
        m_bodyStale = false;
    }
    return m_body;
}

void MailComposeLink::setBody(const QJsonArray& body)
{
    m_body = body;
    m_bodyStale = false;
    m_document = MailDelta::fromJson(body);
    // A list holding retains or deletes is dropped too: body() still returns the JSON as given,
    // but composeBody then refuses every change.
    if (m_document && !m_document->isDocument())
        m_document.reset();
    m_documentLength = m_document ? m_document->length() : 0;
}

bool MailComposeLink::composeBody(const QJsonArray& delta)
{
    if (!m_document)
        return false;
    const std::optional<MailDelta> change = MailDelta::fromJson(delta);
    // On a body of 5, retain 3 and delete 2 fits; retain 3 and delete 3 does not.
    if (!change || change->baseLength() > m_documentLength)
        return false;
    m_document->apply(*change);
    for (const MailDeltaOp& op : change->ops()) {
        if (op.isInsert())
            m_documentLength += op.length();
        else if (op.kind == MailDeltaOp::Kind::remove)
            m_documentLength -= op.count;
    }
    m_bodyStale = true;
    return true;
}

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
