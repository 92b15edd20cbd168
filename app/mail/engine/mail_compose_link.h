#pragma once

// The compose model that every composer view works on: the mail's fields,
// body (editor operations in JSON form), attachments and format, and the
// edit events through which several views of one mail stay in step. The
// main window's compose session and the pop-out window's proxy implement
// the editing operations.

#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_models.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class MailDirectory;
class MailPickerContext;

class MailComposeLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the compose sessions and the pop-out window")

public:
    explicit MailComposeLink(QObject* parent = nullptr);

    const QString& topic() const { return m_topic; }
    const QStringList& to() const { return m_to; }
    const QStringList& cc() const { return m_cc; }
    const QStringList& bcc() const { return m_bcc; }
    // The body in JSON form. The link holds it as a document and writes
    // the JSON out again only when it is asked for after a change.
    const QJsonArray& body() const;
    const QList<MailAttachment>& attachments() const { return m_attachments; }
    const MailFormat& format() const { return m_format; }
    bool reply() const { return m_reply; }
    bool forward() const { return m_forward; }
    bool showCc() const { return m_showCc; }
    bool showBcc() const { return m_showBcc; }
    bool saved() const { return m_saved; }
    bool busy() const { return m_busy; }
    bool closed() const { return m_closed; }
    const std::optional<MailComposeError>& error() const { return m_error; }

    // Delivers the edit to every listener at once, in emission order; after
    // closeEdits nothing more is delivered.
    void emitEdit(const MailComposeEdit& edit);
    void closeEdits();
    bool editsClosed() const { return m_editsClosed; }

    // Replaced by the main window's session; elsewhere nothing happens.
    virtual void popOut() {}
    // Opens one of the mail's attachments in the main window: the session
    // asks the main window, the pop-out window's proxy asks the session.
    virtual void openAttachment(const MailAttachment& attachment) = 0;

    virtual void editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc,
                            const QString& topic, const void* source) = 0;
    virtual void editBody(const QJsonArray& delta, int length, const void* source) = 0;
    virtual void resync() = 0;
    virtual void discard() = 0;
    virtual void close() = 0;

    // Attaches files to the draft; busy while it runs, attachFailed when it
    // fails.
    virtual QCoro::Task<void> attach(QStringList paths) = 0;
    virtual QCoro::Task<void> removeAttachment(MailAttachment attachment) = 0;
    // Sends the mail, `noSubject` standing for a blank subject: true once
    // sent; false with the error set when the mail was refused or failed.
    virtual QCoro::Task<bool> send(QString noSubject) = 0;
    // Shows an error in the composer (none clears it). Ignored once closed;
    // listeners hear of a change only.
    virtual void setError(std::optional<MailComposeError> error);
    // The recipient picker over a field's addresses: the new addresses, or
    // none when nothing changed.
    virtual QCoro::Task<std::optional<QStringList>> pickRecipients(std::shared_ptr<MailPickerContext> context,
                                                                   QStringList addresses) = 0;
    // At most 4 suggestions for what is typed in an address field, none
    // already in `exclude`.
    virtual QCoro::Task<QList<MailSuggestion>> suggestions(QString query, QStringList exclude) = 0;
    // The members' addresses of a suggested group.
    virtual QCoro::Task<QStringList> expandGroup(MailSuggestion suggestion) = 0;
    // The address directory of the window the link serves, which names the
    // recipients; none when the link has none.
    virtual MailDirectory* directory() const { return nullptr; }
    // Logs a composer failure: the event `action` in the error category,
    // screen "mail_composer", with the error's text.
    virtual void log(const QString& action, const QString& error);

signals:
    // Synchronous: connected directly, delivered inside emitEdit.
    void edited(const mervanta::MailComposeEdit& edit);
    void changed();

protected:
    // Replaces the body.
    void setBody(const QJsonArray& body);
    // Composes a change into the body where it applies, without reading or
    // writing the rest; false, with the body kept, when the change is
    // malformed or reaches past the body's end (or the body itself is not
    // a well-formed document).
    bool composeBody(const QJsonArray& delta);

    QString m_topic;
    QStringList m_to;
    QStringList m_cc;
    QStringList m_bcc;
    QList<MailAttachment> m_attachments;
    MailFormat m_format;
    bool m_reply = false;
    bool m_forward = false;
    bool m_showCc = false;
    bool m_showBcc = false;
    bool m_saved = true;
    bool m_busy = false;
    bool m_closed = false;
    std::optional<MailComposeError> m_error;

private:
    // None while the body given is not a well-formed document: no change
    // fits it then.
    std::optional<MailDelta> m_document;
    // Its length, kept with each change rather than counted again.
    qsizetype m_documentLength = 0;
    mutable QJsonArray m_body;
    // m_body lags behind m_document.
    mutable bool m_bodyStale = false;
    bool m_editsClosed = false;
};

} // namespace mervanta
