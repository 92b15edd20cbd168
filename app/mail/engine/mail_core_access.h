#pragma once

// How the mail store reaches the core library: the signed-in session's own
// contact, its contact and group lists, the folder list, and every mail list
// and mail command on the session's write-only mail folders handle, which is
// taken at the first use and kept by this object (the store drops the whole
// object when it stops or the session ends). Tests put a fake in its place.
// Every call fails at once when nobody is signed in.

#include "api/async/stream.h"
#include "api/attachments/read_all.h"
#include "api/codec/done.h"
#include "api/contacts/contact_filter.h"
#include "api/contacts/uid.h"
#include "api/mail/email.h"
#include "api/mail/email_fields.h"
#include "api/mail/email_folder.h"
#include "api/mail/email_folder_entry.h"
#include "api/mail/email_folder_tag.h"
#include "api/mail/email_records.h"
#include "api/mail/email_part.h"
#include "api/mail/email_thread.h"
#include "api/mail/part_result.h"
#include "app/mail/engine/mail_directory.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// One snapshot of a contact list: its length at once, each contact through
// a stream whose first item is that contact.
struct MailContactSnapshot {
    int64_t length = 0;
    std::function<Stream<MailDirectoryContact>(int64_t index)> get;
};

// A mail's contents file: part 0 is the body, parts 1 to n the attachments.
class MailCoreFile {
public:
    virtual ~MailCoreFile() = default;
    virtual Stream<QList<EmailPart>> parts() = 0;
    virtual Stream<ReadAll> readPart(uint64_t index) = 0;
    virtual Stream<PartResult> replacePart0Bytes(const QByteArray& bytes) = 0;
    virtual Stream<PartResult> appendPart(const QString& path) = 0;
    virtual Stream<PartResult> appendPartBytes(const QString& name, const QString& mimeType,
                                               const QByteArray& bytes) = 0;
    virtual Stream<PartResult> removePart(uint64_t index) = 0;
    virtual Stream<PartResult> exportPart(uint64_t index, const QString& path) = 0;
};

class MailCoreAccess {
public:
    virtual ~MailCoreAccess() = default;

    // Whether a session is open now.
    virtual bool signedIn() const = 0;

    // The user's own contact, again after every change.
    virtual Stream<MailDirectoryMe> ownContact() = 0;
    // Snapshots of the contacts (`contact`) or groups (`group`).
    virtual Stream<MailContactSnapshot> contactList(ContactFilter filter) = 0;
    // Any user's contact, also of users who are no contact.
    virtual Stream<MailDirectoryContact> contactByUid(const Uid& uid) = 0;
    // The uids of a group's members, again after every change; a member
    // without uid is left out. Fails for a group read from no snapshot.
    virtual Stream<QList<Uid>> groupMembers(const MailDirectoryContact& group) = 0;
    // The folder list with its counters, again after every change.
    virtual Stream<QList<EmailFolderEntry>> folders() = 0;

    // Live lists of a folder, each answer's mails read when asked.
    virtual Stream<EmailRecords> emailList(const EmailFolder& folder) = 0;
    virtual Stream<EmailThreadRecords> threadList(const EmailFolder& folder) = 0;

    virtual Stream<std::optional<Email>> emailById(const QUuid& id) = 0;
    virtual Stream<EmailThread> threadById(const QUuid& thread) = 0;
    virtual Stream<Done> addFolder(const QString& name) = 0;
    virtual Stream<Done> removeFolder(const QString& name) = 0;
    virtual Stream<bool> renameFolder(const QString& oldName, const QString& newName) = 0;
    virtual Stream<QUuid> create(const std::optional<QUuid>& thread, const QString& subject) = 0;
    virtual Stream<Done> editFields(const QUuid& id, const EmailFields& fields) = 0;
    virtual Stream<Done> remove(const QUuid& id) = 0;
    virtual Stream<Done> sendDraft(const QUuid& id) = 0;
    virtual Stream<Done> setFolder(const QUuid& id, const std::optional<EmailFolderTag>& tag) = 0;
    virtual Stream<Done> setRead(const QUuid& id, bool read) = 0;
    // The mail's contents file; null when no mail has that id.
    virtual Stream<std::shared_ptr<MailCoreFile>> accessContents(const QUuid& id) = 0;

    // The core library of the signed-in session.
    static std::unique_ptr<MailCoreAccess> signedInSession();
    // The core library of a given session (several users in one process).
    static std::unique_ptr<MailCoreAccess> forSession(Messaging session);
};

} // namespace mervanta
