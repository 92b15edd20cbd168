// Prepares two users who know each other, for the chat test with two
// windows: signs up "e2e_ann" and opens her account in the profile folder
// given first, signs up "e2e_ben" and opens his in the folder given second
// (both on the local core's default server under MERVANTA_SERVICE_DIR),
// makes each the other's contact, has Ben send Ann one message and waits
// until Ann's profile has it.
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace mervanta;
using namespace mervanta::test;

namespace {

void useProfile(const QString& folder)
{
    LocalCore::waitIdle();
    qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(folder));
}

// The conversation with `peer` as the current profile has it now.
Conversation conversationWith(const Uid& peer)
{
    const ConversationList list = MessagingCalls::writeOnlyConversationList(currentSession());
    return firstOf(ConversationListCalls::writeOnlyByUid(list, peer));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <profile of Ann> <profile of Ben>\n", argv[0]);
        return 2;
    }
    const QString ann = QFile::decodeName(argv[1]);
    const QString ben = QFile::decodeName(argv[2]);
    try {
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(ann));
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const SigninData annData = LocalAccounts::signUp(QStringLiteral("e2e_ann"), QStringLiteral("E2e-Pass-1"));
        App::open(annData);
        useProfile(ben);
        const SigninData benData = LocalAccounts::signUp(QStringLiteral("e2e_ben"), QStringLiteral("E2e-Pass-1"));
        App::open(benData);
        const Uid annUid = accountUid(annData);
        const Uid benUid = accountUid(benData);

        LocalAccounts::itemsOf(
            ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()), annUid, {"e2e_ann"}));
        LocalAccounts::itemsOf(
            ConversationCalls::sendText(conversationWith(annUid), QStringLiteral("Earlier from Ben"), std::nullopt));

        useProfile(ann);
        LocalAccounts::itemsOf(
            ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()), benUid, {"e2e_ben"}));
        QElapsedTimer waited;
        waited.start();
        while (ConversationCalls::length(conversationWith(benUid)) < 1) {
            if (waited.elapsed() > 10000) {
                std::fprintf(stderr, "Ben's message did not reach Ann\n");
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        LocalCore::waitIdle();
        std::printf("%s %s\n", qPrintable(annUid.toString()), qPrintable(benUid.toString()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
