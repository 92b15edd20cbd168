// Signs up a user on the local core's default server and opens the account
// in the profile folder given by MERVANTA_PROFILE_DIR.
#include "tests/support/local_accounts.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    try {
        mervanta::test::awaitTask(mervanta::messagingAppInit(
            []() -> QCoro::Task<mervanta::AppConfiguration> { co_return mervanta::test::testConfiguration(); },
            [](mervanta::ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        mervanta::App::open(mervanta::test::LocalAccounts::signUp(QStringLiteral("e2e_user"), QStringLiteral("E2e-Pass-1")));
        mervanta::test::LocalCore::waitIdle();
        if (mervanta::App::state() != mervanta::AppState::open) {
            std::fprintf(stderr, "the account did not open\n");
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
