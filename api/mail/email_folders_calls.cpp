/*
 * Turns operations on the mail store into calls to the core library, one call per method, with no
 * state and no checks of its own. Each method hands CoreCalls its function constant, then the
 * store, then its own arguments in the order the call lists them. The template argument names the
 * type the answer is read as, so it has to fit the function constant beside it. Methods built on
 * CoreCalls::stream return a Stream for the caller to follow, while those built on CoreCalls::sync
 * return the value itself.
 */
#include "api/mail/email_folders_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<std::optional<EmailFile>> EmailFoldersCalls::accessContents(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<std::optional<EmailFile>>(fn::EmailFolders_accessContents, folders, emailId);
}

Stream<Done> EmailFoldersCalls::addFolder(const EmailFolders& folders, const QString& name)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_addFolder, folders, name);
}

Stream<QUuid> EmailFoldersCalls::create(const EmailFolders& folders, const std::optional<QUuid>& threadId,
                                        const QString& subject)
{
    return CoreCalls::stream<QUuid>(fn::EmailFolders_create, folders, threadId, subject);
}

Stream<Done> EmailFoldersCalls::editFields(const EmailFolders& folders, const QUuid& emailId, const EmailFields& fields)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_editFields, folders, emailId, fields);
}

// Pairs with length(): a caller walks the entries of one snapshot from 0 to length() - 1. The
// index is passed on unchecked, and the optional carries the case of no entry.
std::optional<EmailFolderEntry> EmailFoldersCalls::getByIndex(const EmailFolders& folders, int64_t index)
{
    return CoreCalls::sync<std::optional<EmailFolderEntry>>(fn::EmailFolders_getByIndex, folders, index);
}

Stream<std::optional<Email>> EmailFoldersCalls::getEmailById(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<std::optional<Email>>(fn::EmailFolders_getEmailById, folders, emailId);
}

Stream<QList<Email>> EmailFoldersCalls::getEmailList(const EmailFolders& folders, const EmailFolder& folder)
{
    return CoreCalls::stream<QList<Email>>(fn::EmailFolders_getEmailList, folders, folder);
}

// Uses the function constant of getEmailList on purpose: the core library gives the same answer to
// both, and only the template argument differs. EmailRecords keeps the bytes and an index where
// QList<Email> builds every mail.
Stream<EmailRecords> EmailFoldersCalls::getEmailRecords(const EmailFolders& folders, const EmailFolder& folder)
{
    return CoreCalls::stream<EmailRecords>(fn::EmailFolders_getEmailList, folders, folder);
}

Stream<EmailThread> EmailFoldersCalls::getThreadById(const EmailFolders& folders, const QUuid& threadId)
{
    return CoreCalls::stream<EmailThread>(fn::EmailFolders_getThreadById, folders, threadId);
}

Stream<QList<EmailThread>> EmailFoldersCalls::getThreadList(const EmailFolders& folders, const EmailFolder& folder)
{
    return CoreCalls::stream<QList<EmailThread>>(fn::EmailFolders_getThreadList, folders, folder);
}

// Shares its function constant with getThreadList in the same way, so a change to that call
// affects both methods.
Stream<EmailThreadRecords> EmailFoldersCalls::getThreadRecords(const EmailFolders& folders,
                                                               const EmailFolder& folder)
{
    return CoreCalls::stream<EmailThreadRecords>(fn::EmailFolders_getThreadList, folders, folder);
}

int64_t EmailFoldersCalls::length(const EmailFolders& folders)
{
    return CoreCalls::sync<int64_t>(fn::EmailFolders_length, folders);
}

Stream<Done> EmailFoldersCalls::remove(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_remove, folders, emailId);
}

Stream<Done> EmailFoldersCalls::removeFolder(const EmailFolders& folders, const QString& name)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_removeFolder, folders, name);
}

// Both names are plain strings, so swapped arguments would still compile; the old name goes first.
Stream<bool> EmailFoldersCalls::renameFolder(const EmailFolders& folders, const QString& oldName,
                                             const QString& newName)
{
    return CoreCalls::stream<bool>(fn::EmailFolders_renameFolder, folders, oldName, newName);
}

Stream<Done> EmailFoldersCalls::sendDraft(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_sendDraft, folders, emailId);
}

// An absent tag is sent as a value, not left out of the call. EmailFolderTag::forFolder gives the
// tag for a target folder, so a move to the inbox arrives here as nullopt.
Stream<Done> EmailFoldersCalls::setFolder(const EmailFolders& folders, const QUuid& emailId,
                                          const std::optional<EmailFolderTag>& tag)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_setFolder, folders, emailId, tag);
}

Stream<Done> EmailFoldersCalls::setRead(const EmailFolders& folders, const QUuid& emailId, bool read)
{
    return CoreCalls::stream<Done>(fn::EmailFolders_setRead, folders, emailId, read);
}

} // namespace mervanta
