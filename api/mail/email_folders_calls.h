#pragma once

#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/handles/handle_types.h"
#include "api/mail/email.h"
#include "api/mail/email_fields.h"
#include "api/mail/email_folder.h"
#include "api/mail/email_folder_entry.h"
#include "api/mail/email_folder_tag.h"
#include "api/mail/email_records.h"
#include "api/mail/email_thread.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace mervanta {

// The operations of the mail store; the store goes first, borrowed. On a
// snapshot of the folder stream only length and getByIndex are called; the
// rest go to the write-only store. "One item" streams answer once: take the
// first item.
class EmailFoldersCalls {
public:
    // The contents file of the mail; absent when no mail has that id.
    static Stream<std::optional<EmailFile>> accessContents(const EmailFolders& folders, const QUuid& emailId);
    // Creates a user folder.
    static Stream<Done> addFolder(const EmailFolders& folders, const QString& name);
    // Makes a new, empty draft and answers its id; with a thread id the
    // draft joins that thread.
    static Stream<QUuid> create(const EmailFolders& folders, const std::optional<QUuid>& threadId,
                                const QString& subject);
    // Replaces the draft's sender, recipients and subject.
    static Stream<Done> editFields(const EmailFolders& folders, const QUuid& emailId, const EmailFields& fields);
    // The folder entry at that index, absent when there is none (66,
    // synchronous).
    static std::optional<EmailFolderEntry> getByIndex(const EmailFolders& folders, int64_t index);
    // The mail with that id, absent when none.
    static Stream<std::optional<Email>> getEmailById(const EmailFolders& folders, const QUuid& emailId);
    // Live: the mails of the folder, whole, after every change.
    static Stream<QList<Email>> getEmailList(const EmailFolders& folders, const EmailFolder& folder);
    // The same call, each answer's mails read when asked.
    static Stream<EmailRecords> getEmailRecords(const EmailFolders& folders, const EmailFolder& folder);
    // The thread with that id.
    static Stream<EmailThread> getThreadById(const EmailFolders& folders, const QUuid& threadId);
    // Live: the threads of the folder, whole, after every change.
    static Stream<QList<EmailThread>> getThreadList(const EmailFolders& folders, const EmailFolder& folder);
    // The same call, each answer's mails read when asked.
    static Stream<EmailThreadRecords> getThreadRecords(const EmailFolders& folders, const EmailFolder& folder);
    // The number of folder entries (synchronous).
    static int64_t length(const EmailFolders& folders);
    // Deletes the mail for good.
    static Stream<Done> remove(const EmailFolders& folders, const QUuid& emailId);
    // Deletes a user folder.
    static Stream<Done> removeFolder(const EmailFolders& folders, const QString& name);
    // True when the folder now has the new name, false when a folder of
    // that name exists.
    static Stream<bool> renameFolder(const EmailFolders& folders, const QString& oldName, const QString& newName);
    // Hands a saved draft over for delivery.
    static Stream<Done> sendDraft(const EmailFolders& folders, const QUuid& emailId);
    // Moves the mail; no tag returns it to its own system folder.
    static Stream<Done> setFolder(const EmailFolders& folders, const QUuid& emailId,
                                  const std::optional<EmailFolderTag>& tag);
    // Marks the mail read (true) or unread (false).
    static Stream<Done> setRead(const EmailFolders& folders, const QUuid& emailId, bool read);
};

} // namespace mervanta
