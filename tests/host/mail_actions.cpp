// Acts on the mail of an account whose program may be running, through the
// bindings in that account's profile folder (the profile's open session is
// used as it stands; nobody signs in):
//   host_mail_actions <profile> send <own uid> <recipient uid> <subject> [<file>...]
//     writes a mail with that subject to the recipient, with the files
//     attached in the order given, and sends it;
//   host_mail_actions <profile> read <subject>
//     marks the Inbox mail with that subject read (it fails when there is
//     none).
#include "api/mail/email_file_calls.h"
#include "api/mail/email_folders_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>

using namespace mervanta;
using namespace mervanta::test;

namespace {

Uid uidOf(const char* text)
{
    return Uid(QUuid::fromString(QString::fromLatin1(text)));
}

void send(const EmailFolders& folders, const Uid& own, const Uid& recipient, const QString& subject,
          const QStringList& files)
{
    const QUuid draft = firstOf(EmailFoldersCalls::create(folders, std::nullopt, subject));
    if (!files.isEmpty()) {
        // Part 0 is the body; the files follow.
        const std::optional<EmailFile> contents = firstOf(EmailFoldersCalls::accessContents(folders, draft));
        if (!contents)
            throw std::runtime_error("the draft has no contents");
        LocalAccounts::itemsOf(EmailFileCalls::replacePart0Bytes(*contents, "<p>Files attached.</p>"));
        for (const QString& file : files)
            LocalAccounts::itemsOf(EmailFileCalls::appendPart(*contents, file));
    }
    const EmailFields fields{own, {recipient}, {}, {}, subject};
    LocalAccounts::itemsOf(EmailFoldersCalls::editFields(folders, draft, fields));
    LocalAccounts::itemsOf(EmailFoldersCalls::sendDraft(folders, draft));
}

bool read(const EmailFolders& folders, const QString& subject)
{
    const QList<Email> inbox = firstOf(EmailFoldersCalls::getEmailList(folders, EmailFolder{EmailFolder::Inbox{}}));
    for (const Email& mail : inbox) {
        if (mail.subject == subject) {
            LocalAccounts::itemsOf(EmailFoldersCalls::setRead(folders, mail.id, true));
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray action = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (!((action == "send" && argc >= 6) || (action == "read" && argc == 4))) {
        std::fprintf(stderr,
                     "usage: %s <profile> send <own uid> <recipient uid> <subject> [<file>...]\n"
                     "       %s <profile> read <subject>\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[1])));
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const EmailFolders folders = MessagingCalls::writeOnlyEmailFolders(currentSession());
        if (action == "send") {
            QStringList files;
            for (int i = 6; i < argc; ++i)
                files << QFile::decodeName(argv[i]);
            send(folders, uidOf(argv[3]), uidOf(argv[4]), QString::fromUtf8(argv[5]), files);
        } else if (!read(folders, QString::fromUtf8(argv[3]))) {
            std::fprintf(stderr, "no mail \"%s\" in the Inbox\n", argv[3]);
            return 1;
        }
        LocalCore::waitIdle();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
