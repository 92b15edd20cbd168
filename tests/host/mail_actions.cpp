// Acts on the mail of an account whose program may be running, through the
// bindings in that account's profile folder (the profile's open session is
// used as it stands; only "contact" signs a new user up):
//   host_mail_actions <profile> send <own uid> <recipient uid> <subject> [<file>...]
//     writes a mail with that subject to the recipient, with the files
//     attached in the order given, and sends it;
//   host_mail_actions <profile> read <subject>
//     marks the Inbox mail with that subject read (it fails when there is
//     none);
//   host_mail_actions <profile> html <own uid> <recipient uid> <subject> <html>
//     sends a mail with that subject and that HTML as its body;
//   host_mail_actions <profile> has <subject>
//     waits up to 30 s for a mail with that subject in the Inbox (it fails
//     when none comes);
//   host_mail_actions <profile> contact <new profile> <user name>
//     signs that user up with their account open in the new profile folder
//     and makes them a contact of the profile's account; prints their uid.
//   host_mail_actions <profile> pin <digits>
//     stores a four-digit PIN as the program's PIN lock set-up stores it
//     (run before the program starts: it reads the PIN at start).
#include "api/contacts/contact_list_calls.h"
#include "api/mail/email_file_calls.h"
#include "api/mail/email_folders_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/secret_hash.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"
#include "tests/support/session_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

void sendHtml(const EmailFolders& folders, const Uid& own, const Uid& recipient, const QString& subject,
              const QString& html)
{
    const QUuid draft = firstOf(EmailFoldersCalls::create(folders, std::nullopt, subject));
    const EmailFields fields{own, {recipient}, {}, {}, subject};
    LocalAccounts::itemsOf(EmailFoldersCalls::editFields(folders, draft, fields));
    const std::optional<EmailFile> contents = firstOf(EmailFoldersCalls::accessContents(folders, draft));
    if (!contents)
        throw std::runtime_error("the draft has no contents file");
    const PartResult written = firstOf(EmailFileCalls::replacePart0Bytes(*contents, html.toUtf8()));
    if (!written.isOk())
        throw std::runtime_error("the body was not written");
    LocalAccounts::itemsOf(EmailFoldersCalls::sendDraft(folders, draft));
}

bool has(const EmailFolders& folders, const QString& subject)
{
    QElapsedTimer waited;
    waited.start();
    do {
        const QList<Email> inbox =
            firstOf(EmailFoldersCalls::getEmailList(folders, EmailFolder{EmailFolder::Inbox{}}));
        for (const Email& mail : inbox) {
            if (mail.subject == subject)
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    } while (waited.elapsed() < 30000);
    return false;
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
    if (!((action == "send" && argc >= 6) || (action == "read" && argc == 4) || (action == "html" && argc == 7)
          || (action == "has" && argc == 4) || (action == "contact" && argc == 5) || (action == "pin" && argc == 4))) {
        std::fprintf(stderr,
                     "usage: %s <profile> send <own uid> <recipient uid> <subject> [<file>...]\n"
                     "       %s <profile> read <subject>\n"
                     "       %s <profile> html <own uid> <recipient uid> <subject> <html>\n"
                     "       %s <profile> has <subject>\n"
                     "       %s <profile> contact <new profile> <user name>\n"
                     "       %s <profile> pin <digits>\n",
                     argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    const auto init = [] {
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
    };
    try {
        if (action == "contact") {
            // The new user first, in their own profile; then the profile's
            // account, whose session is open, takes them as a contact.
            qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[3])));
            init();
            const QString name = QString::fromUtf8(argv[4]);
            const SigninData data = LocalAccounts::signUp(name, QStringLiteral("E2e-Pass-1"));
            App::open(data);
            const Uid uid = accountUid(data);
            LocalCore::waitIdle();
            qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[1])));
            LocalAccounts::itemsOf(
                ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()), uid, {name}));
            LocalCore::waitIdle();
            std::printf("%s\n", qPrintable(uid.toString()));
            return 0;
        }
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[1])));
        init();
        if (action == "pin") {
            putStoredSetting("settings.pinlock.value", SettingValue::string(SecretHash::hashNow(QString::fromUtf8(argv[3]))));
            putStoredSetting("settings.pinlock.type", SettingValue::string(QStringLiteral("four_digits")));
            LocalCore::waitIdle();
            return 0;
        }
        const EmailFolders folders = MessagingCalls::writeOnlyEmailFolders(currentSession());
        if (action == "send") {
            QStringList files;
            for (int i = 6; i < argc; ++i)
                files << QFile::decodeName(argv[i]);
            send(folders, uidOf(argv[3]), uidOf(argv[4]), QString::fromUtf8(argv[5]), files);
        } else if (action == "html") {
            sendHtml(folders, uidOf(argv[3]), uidOf(argv[4]), QString::fromUtf8(argv[5]), QString::fromUtf8(argv[6]));
        } else if (action == "has") {
            if (!has(folders, QString::fromUtf8(argv[3]))) {
                std::fprintf(stderr, "no mail \"%s\" came into the Inbox\n", argv[3]);
                return 1;
            }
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
