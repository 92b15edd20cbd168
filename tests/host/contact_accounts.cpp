// Prepares two new users who do not know each other yet, for the contacts
// test: signs up "e2e_ann" and opens her account in the profile folder
// given first, signs up "e2e_ben" and opens his in the folder given second
// (both on the local core's default server under MERVANTA_SERVICE_DIR).
// Ann's profile has the display name "Ann Example".
// Prints their uids.
#include "api/contacts/user_contact_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace mervanta;
using namespace mervanta::test;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <profile of Ann> <profile of Ben>\n", argv[0]);
        return 2;
    }
    try {
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[1])));
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const SigninData annData = LocalAccounts::signUp(QStringLiteral("e2e_ann"), QStringLiteral("E2e-Pass-1"));
        App::open(annData);
        // Ann has given her profile a display name (her card carries it).
        const UserContact ann = firstOf(MessagingCalls::userContact(currentSession()));
        LocalAccounts::itemsOf(UserContactCalls::setProfile(ann, Profile{QStringLiteral("Ann Example"), {}, {}}));
        LocalCore::waitIdle();
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[2])));
        const SigninData benData = LocalAccounts::signUp(QStringLiteral("e2e_ben"), QStringLiteral("E2e-Pass-1"));
        App::open(benData);
        LocalCore::waitIdle();
        std::printf("%s %s\n", qPrintable(accountUid(annData).toString()), qPrintable(accountUid(benData).toString()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
