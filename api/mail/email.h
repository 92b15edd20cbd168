#pragma once

#include "api/contacts/uid.h"
#include "api/mail/email_folder.h"
#include "api/mail/email_recipient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <tuple>

namespace mervanta {

// One mail. Its body and attachments are in its contents file.
struct Email {
    // The key of every per-mail operation.
    QUuid id;
    QDateTime date;
    QUuid threadId;
    Uid sender;
    QList<EmailRecipient> to;
    QList<EmailRecipient> cc;
    QList<EmailRecipient> bcc;
    QString subject;
    // A draft that has not been sent.
    bool draft = false;
    // Not to be listed, and never opened as a draft.
    bool hidden = false;
    bool unread = false;
    EmailFolder folder;

    // Unread only when not a draft.
    bool countsAsUnread() const { return unread && !draft; }
    // Only a draft that is not hidden opens as a draft.
    bool opensAsDraft() const { return draft && !hidden; }

    static constexpr const char* typeName = "Email";
    static constexpr std::array fieldNames
        = {"id", "date", "threadId", "sender", "to", "cc", "bcc", "subject", "draft", "hidden", "unread", "folder"};
    auto fields() { return std::tie(id, date, threadId, sender, to, cc, bcc, subject, draft, hidden, unread, folder); }
    auto fields() const
    {
        return std::tie(id, date, threadId, sender, to, cc, bcc, subject, draft, hidden, unread, folder);
    }
    friend bool operator==(const Email&, const Email&) = default;
};

} // namespace mervanta
