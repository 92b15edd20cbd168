#pragma once

// A compose link in memory for the composer's tests: it keeps what the
// composer sends (fields, body edits, resyncs, sends, discards, closes,
// attached paths), lets a test play another window's edits into it, and
// can hold a send open so that the link stays busy.

#include "api/async/completer.h"
#include "app/mail/engine/mail_compose_link.h"
#include "app/mail/engine/mail_delta.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace mervanta::test {

class FakeComposeLink : public MailComposeLink {
public:
    struct FieldsEdit {
        QStringList to;
        QStringList cc;
        QStringList bcc;
        QString topic;
        const void* source = nullptr;
    };
    struct BodyEdit {
        QJsonArray delta;
        int length = 0;
        const void* source = nullptr;
    };

    // The source of the edits that "another window" makes.
    static const void* elsewhere()
    {
        static const char marker = 0;
        return &marker;
    }

    explicit FakeComposeLink(QObject* parent = nullptr) : MailComposeLink(parent) {}

    // The draft the link starts with (before any composer shows it).
    void setDraft(const QString& topic, const QStringList& to, const QStringList& cc = {},
                  const QStringList& bcc = {}, const QString& text = QString())
    {
        m_topic = topic;
        m_to = to;
        m_cc = cc;
        m_bcc = bcc;
        MailComposeLink::setBody(QJsonArray{QJsonObject{{"insert", text + QStringLiteral("\n")}}});
    }
    void setBody(const QJsonArray& body) { MailComposeLink::setBody(body); }
    void setKind(bool reply, bool forward)
    {
        m_reply = reply;
        m_forward = forward;
    }
    void setShow(bool cc, bool bcc)
    {
        m_showCc = cc;
        m_showBcc = bcc;
    }
    void setAttachments(const QList<MailAttachment>& attachments)
    {
        m_attachments = attachments;
        emit changed();
    }
    void setBusy(bool busy)
    {
        m_busy = busy;
        emit changed();
    }
    void setSaved(bool saved)
    {
        m_saved = saved;
        emit changed();
    }
    void setFormat(const MailFormat& format) { m_format = format; }

    // Another window changed the body by `delta`; `length` is what that
    // window's document measured afterwards (the true length unless given).
    void playBody(const QJsonArray& delta, std::optional<int> length = std::nullopt)
    {
        composeBody(delta);
        const int measured = int(MailDelta::fromJson(body()).value_or(MailDelta()).length());
        emitEdit(MailComposeEdit{elsewhere(), false, delta, length.value_or(measured), false});
    }
    // Another window changed the fields.
    void playFields(const QString& topic, const QStringList& to, const QStringList& cc, const QStringList& bcc)
    {
        m_topic = topic;
        m_to = to;
        m_cc = cc;
        m_bcc = bcc;
        emitEdit(MailComposeEdit{elsewhere(), true, std::nullopt, std::nullopt, false});
    }
    // An edit event as it stands (a malformed one, a reset).
    void play(const MailComposeEdit& edit) { emitEdit(edit); }

    void editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc, const QString& topic,
                    const void* source) override
    {
        m_to = to;
        m_cc = cc;
        m_bcc = bcc;
        m_topic = topic;
        fieldEdits.append(FieldsEdit{to, cc, bcc, topic, source});
        emitEdit(MailComposeEdit{source, true, std::nullopt, std::nullopt, false});
    }
    void editBody(const QJsonArray& delta, int length, const void* source) override
    {
        composeBody(delta);
        bodyEdits.append(BodyEdit{delta, length, source});
        emitEdit(MailComposeEdit{source, false, delta, length, false});
    }
    void resync() override { ++resyncs; }
    void discard() override
    {
        ++discards;
        m_closed = true;
        emit changed();
    }
    void close() override
    {
        ++closes;
        m_closed = true;
        emit changed();
    }
    QCoro::Task<void> attach(QStringList paths) override
    {
        attached.append(paths);
        co_return;
    }
    QCoro::Task<void> removeAttachment(MailAttachment attachment) override
    {
        removed.append(attachment);
        co_return;
    }
    void openAttachment(const MailAttachment& attachment) override { opened.append(attachment); }
    // Busy until `sendAnswer` completes (at once when there is none).
    QCoro::Task<bool> send(QString noSubject) override
    {
        sends.append(noSubject);
        m_busy = true;
        emit changed();
        bool sent = true;
        if (sendAnswer)
            sent = co_await sendAnswer->wait();
        m_busy = false;
        emit changed();
        co_return sent;
    }
    void setError(std::optional<MailComposeError> error) override
    {
        errors.append(error);
        MailComposeLink::setError(error);
    }
    QCoro::Task<std::optional<QStringList>> pickRecipients(std::shared_ptr<MailPickerContext>,
                                                           QStringList addresses) override
    {
        picked.append(addresses);
        co_return pickAnswer;
    }
    QCoro::Task<QList<MailSuggestion>> suggestions(QString, QStringList) override { co_return {}; }
    QCoro::Task<QStringList> expandGroup(MailSuggestion) override { co_return {}; }
    void log(const QString& action, const QString& error) override { logged.append({action, error}); }

    QList<FieldsEdit> fieldEdits;
    QList<BodyEdit> bodyEdits;
    int resyncs = 0;
    int discards = 0;
    int closes = 0;
    QList<QStringList> attached;
    QList<MailAttachment> removed;
    QList<MailAttachment> opened;
    QStringList sends;
    std::shared_ptr<Completer<bool>> sendAnswer;
    QList<std::optional<MailComposeError>> errors;
    QList<QStringList> picked;
    std::optional<QStringList> pickAnswer;
    QList<std::pair<QString, QString>> logged;
};

} // namespace mervanta::test
