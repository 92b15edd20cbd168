#include "api/mail/email_folders_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<std::optional<EmailFile>> EmailFoldersCalls::accessContents(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<std::optional<EmailFile>>(62, folders, emailId);
}

Stream<Done> EmailFoldersCalls::addFolder(const EmailFolders& folders, const QString& name)
{
    return CoreCalls::stream<Done>(63, folders, name);
}

Stream<QUuid> EmailFoldersCalls::create(const EmailFolders& folders, const std::optional<QUuid>& threadId,
                                        const QString& subject)
{
    return CoreCalls::stream<QUuid>(64, folders, threadId, subject);
}

Stream<Done> EmailFoldersCalls::editFields(const EmailFolders& folders, const QUuid& emailId, const EmailFields& fields)
{
    return CoreCalls::stream<Done>(65, folders, emailId, fields);
}

std::optional<EmailFolderEntry> EmailFoldersCalls::getByIndex(const EmailFolders& folders, int64_t index)
{
    return CoreCalls::sync<std::optional<EmailFolderEntry>>(66, folders, index);
}

Stream<std::optional<Email>> EmailFoldersCalls::getEmailById(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<std::optional<Email>>(67, folders, emailId);
}

Stream<QList<Email>> EmailFoldersCalls::getEmailList(const EmailFolders& folders, const EmailFolder& folder)
{
    return CoreCalls::stream<QList<Email>>(68, folders, folder);
}

Stream<EmailThread> EmailFoldersCalls::getThreadById(const EmailFolders& folders, const QUuid& threadId)
{
    return CoreCalls::stream<EmailThread>(69, folders, threadId);
}

Stream<QList<EmailThread>> EmailFoldersCalls::getThreadList(const EmailFolders& folders, const EmailFolder& folder)
{
    return CoreCalls::stream<QList<EmailThread>>(70, folders, folder);
}

int64_t EmailFoldersCalls::length(const EmailFolders& folders)
{
    return CoreCalls::sync<int64_t>(71, folders);
}

Stream<Done> EmailFoldersCalls::remove(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<Done>(72, folders, emailId);
}

Stream<Done> EmailFoldersCalls::removeFolder(const EmailFolders& folders, const QString& name)
{
    return CoreCalls::stream<Done>(73, folders, name);
}

Stream<bool> EmailFoldersCalls::renameFolder(const EmailFolders& folders, const QString& oldName,
                                             const QString& newName)
{
    return CoreCalls::stream<bool>(74, folders, oldName, newName);
}

Stream<Done> EmailFoldersCalls::sendDraft(const EmailFolders& folders, const QUuid& emailId)
{
    return CoreCalls::stream<Done>(75, folders, emailId);
}

Stream<Done> EmailFoldersCalls::setFolder(const EmailFolders& folders, const QUuid& emailId,
                                          const std::optional<EmailFolderTag>& tag)
{
    return CoreCalls::stream<Done>(76, folders, emailId, tag);
}

Stream<Done> EmailFoldersCalls::setRead(const EmailFolders& folders, const QUuid& emailId, bool read)
{
    return CoreCalls::stream<Done>(77, folders, emailId, read);
}

} // namespace mervanta
