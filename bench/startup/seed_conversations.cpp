// Prepares a kept profile that starts signed in on the conversations
// dashboard with N conversations (50 unless given): under <root> it signs up
// "bench_owner" and opens the account in <root>/owner, then signs up N peers
// (<root>/peers/<n>), each of whom adds the owner and sends one message; the
// owner adds each peer. The service lives in <root>/service. Start the
// program on it with
//   MERVANTA_SERVICE_DIR=<root>/service MERVANTA_PROFILE_DIR=<root>/owner Mervanta
// (the last two lines printed say so).
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// Waits for the local core before changing the variable, so that work begun under the previous
// folder is not still running when the process starts naming another. This sets the variable and
// nothing more: signing up and opening an account is left to the caller.
void seedUseProfile(const QString& folder)
{
    LocalCore::waitIdle();
    qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(folder));
}

// The list is fetched from the current session on every call, so the result depends on the account
// in use: a peer's side of the conversation in the sign-up loop, the owner's side in the wait at
// the end.
Conversation seedConversationWith(const Uid& peer)
{
    const ConversationList list = MessagingCalls::writeOnlyConversationList(currentSession());
    return firstOf(ConversationListCalls::writeOnlyByUid(list, peer));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Status 2 means unusable arguments, status 1 a seeding that failed later.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <root folder> [conversations]\n", argv[0]);
        return 2;
    }
    const QDir root(QFile::decodeName(argv[1]));
    // toInt gives 0 for text that is not a number, so "abc" is refused below just as 0 or -3 is.
    const int count = argc == 3 ? QByteArray(argv[2]).toInt() : 50;
    // The count is tested first, so a bad one leaves no folder behind.
    if (count < 1 || !QDir().mkpath(root.path())) {
        std::fprintf(stderr, "no folder %s or no conversations\n", argv[1]);
        return 2;
    }
    const QString owner = root.filePath(QStringLiteral("owner"));
    const QString service = root.filePath(QStringLiteral("service"));
    qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(service));
    const QString password = QStringLiteral("Bench-Pass-1");
    try {
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(owner));
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const SigninData ownerData = LocalAccounts::signUp(QStringLiteral("bench_owner"), password);
        App::open(ownerData);
        const Uid ownerUid = accountUid(ownerData);

        QList<std::pair<Uid, QString>> peers;
        for (int n = 1; n <= count; ++n) {
            // Pads to at least three digits: 7 gives bench_peer_007, 1000 gives bench_peer_1000.
            // The name also serves as the peer's folder.
            const QString name = QStringLiteral("bench_peer_%1").arg(n, 3, 10, QLatin1Char('0'));
            seedUseProfile(root.filePath(QStringLiteral("peers/") + name));
            const SigninData peerData = LocalAccounts::signUp(name, password);
            App::open(peerData);
            LocalAccounts::itemsOf(ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()),
                                                                ownerUid, {"bench_owner"}));
            LocalAccounts::itemsOf(ConversationCalls::sendText(
                seedConversationWith(ownerUid), QStringLiteral("Message %1 for the dashboard").arg(n), std::nullopt));
            // Kept for the owner, who adds the peers after the loop, once every one of them has
            // signed up.
            peers.append({accountUid(peerData), name});
        }

        // The owner's account was opened before the loop, so here the profile is switched back
        // without opening it again.
        seedUseProfile(owner);
        for (const auto& [uid, name] : std::as_const(peers)) {
            LocalAccounts::itemsOf(ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()),
                                                                uid, {name}));
        }
        // One limit of 60 s covers all peers together, not each in turn.
        QElapsedTimer waited;
        waited.start();
        for (const auto& [uid, name] : std::as_const(peers)) {
            // Looks the conversation up afresh on each pass and runs pending events in between,
            // since this thread has no running event loop to handle them.
            while (ConversationCalls::length(seedConversationWith(uid)) < 1) {
                if (waited.elapsed() > 60000) {
                    std::fprintf(stderr, "the message of %s did not arrive\n", qPrintable(name));
                    return 1;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        LocalCore::waitIdle();
        std::printf("MERVANTA_SERVICE_DIR=%s\nMERVANTA_PROFILE_DIR=%s\n", qPrintable(service), qPrintable(owner));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
