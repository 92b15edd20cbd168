#pragma once

// The read side of the mail store as plain functions: a folder's rows built
// from the core library's lists (one row per mail, or one per thread), the
// message list's filter and sort, finding a row by its key, and the checks a
// draft passes before it is sent.

#include "api/mail/email.h"
#include "api/mail/email_records.h"
#include "api/mail/email_thread.h"
#include "app/mail/engine/mail_models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mervanta {

class MailDirectory;

// A mail as the screens show it; addresses through the directory.
MailMessage mailMessageOf(const Email& mail, const MailDirectory& directory);

// One row per mail that is not hidden; drafts stay (the Drafts folder).
// The rows keep the list: each row's message is made when first read, with
// the addresses the directory gave when the rows were built.
QList<MailConversation> mailSingleRows(const EmailFolder& folder, EmailRecords mails, const MailDirectory& directory);
// One row per thread with a shown mail (not hidden, not a draft), oldest
// first; the newest kept draft is the row's draft reply. Messages are made
// when first read, as above.
QList<MailConversation> mailThreadRows(const EmailFolder& folder, EmailThreadRecords threads,
                                       const MailDirectory& directory);

struct MailListFilter {
    QString query;
    std::optional<MailDateRange> range;
    bool attachmentsOnly = false;
    bool sorted = true;
};

// What listing needs of the store.
struct MailListContext {
    const MailDirectory* directory = nullptr;
    MailSort sort = MailSort::date;
    bool ascending = false;
    QDateTime now;
    // The row is hidden for deletion, being moved, or gone.
    std::function<bool(const MailConversation&)> hidden;
    std::function<bool(const MailConversation&)> hasAttachments;
    // The bodies already read (cached) of a row, as text; never starts a read.
    std::function<QStringList(const MailConversation&)> cachedBodies;
};

QList<MailConversation> mailList(const QList<MailConversation>& rows, const MailListFilter& filter,
                                 const MailListContext& context);
// The row whose anchor (else id) has the key, else the newest of the rows
// of that thread; hidden rows are not found.
std::optional<MailConversation> mailFindRow(const QList<MailConversation>& rows, const QString& key,
                                            const std::function<bool(const MailConversation&)>& hidden);

// Why a draft cannot be sent, checked before anything is saved: no
// recipient, an address that is no known user, or nothing to send.
std::optional<MailSendError> mailSendCheck(const MailDraft& draft, const MailDirectory& directory);
// The subject stored for a blank one.
QString mailStoredSubject(const QString& topic, const QString& blankSubject);

} // namespace mervanta
