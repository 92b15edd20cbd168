#pragma once

// The compose model that every composer view works on: the mail's fields,
// body (editor operations in JSON form), attachments and format, and the
// edit events through which several views of one mail stay in step. The
// main window's compose session and the pop-out window's proxy implement
// the editing operations.

#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_models.h"

#include <QJsonArray>
#include <QObject>
#include <QStringList>

namespace mervanta {

class MailComposeLink : public QObject {
    Q_OBJECT

public:
    explicit MailComposeLink(QObject* parent = nullptr);

    const QString& topic() const { return m_topic; }
    const QStringList& to() const { return m_to; }
    const QStringList& cc() const { return m_cc; }
    const QStringList& bcc() const { return m_bcc; }
    const QJsonArray& body() const { return m_body; }
    const QList<MailAttachment>& attachments() const { return m_attachments; }
    const MailFormat& format() const { return m_format; }
    bool reply() const { return m_reply; }
    bool forward() const { return m_forward; }
    bool showCc() const { return m_showCc; }
    bool showBcc() const { return m_showBcc; }
    bool saved() const { return m_saved; }
    bool busy() const { return m_busy; }
    bool closed() const { return m_closed; }

    // Delivers the edit to every listener at once, in emission order; after
    // closeEdits nothing more is delivered.
    void emitEdit(const MailComposeEdit& edit);
    void closeEdits();
    bool editsClosed() const { return m_editsClosed; }

    // Replaced by the main window's session; elsewhere nothing happens.
    virtual void popOut() {}

    virtual void editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc,
                            const QString& topic, const void* source) = 0;
    virtual void editBody(const QJsonArray& delta, int length, const void* source) = 0;
    virtual void resync() = 0;
    virtual void discard() = 0;
    virtual void close() = 0;

signals:
    // Synchronous: connected directly, delivered inside emitEdit.
    void edited(const mervanta::MailComposeEdit& edit);
    void changed();

protected:
    QString m_topic;
    QStringList m_to;
    QStringList m_cc;
    QStringList m_bcc;
    QJsonArray m_body;
    QList<MailAttachment> m_attachments;
    MailFormat m_format;
    bool m_reply = false;
    bool m_forward = false;
    bool m_showCc = false;
    bool m_showBcc = false;
    bool m_saved = true;
    bool m_busy = false;
    bool m_closed = false;

private:
    bool m_editsClosed = false;
};

} // namespace mervanta
