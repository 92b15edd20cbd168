#pragma once

#include "api/mail/email.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <array>
#include <tuple>

namespace mervanta {

// A thread of mails, newest first.
struct EmailThread {
    QUuid id;
    // Carried, not read.
    QDateTime date;
    QList<Email> emails;

    // The mails to show, oldest first: the delivered order reversed, without
    // hidden mails and drafts. Empty means the thread has no row.
    QList<Email> shownEmails() const
    {
        QList<Email> shown;
        for (auto it = emails.crbegin(); it != emails.crend(); ++it) {
            if (!it->hidden && !it->draft) {
                shown.append(*it);
            }
        }
        return shown;
    }

    // The thread's own draft: its first draft that is not hidden, or null.
    const Email* ownDraft() const
    {
        for (const Email& email : emails) {
            if (email.opensAsDraft()) {
                return &email;
            }
        }
        return nullptr;
    }

    static constexpr const char* typeName = "EmailThread";
    static constexpr std::array fieldNames = {"id", "date", "emails"};
    auto fields() { return std::tie(id, date, emails); }
    auto fields() const { return std::tie(id, date, emails); }
    friend bool operator==(const EmailThread&, const EmailThread&) = default;
};

} // namespace mervanta
