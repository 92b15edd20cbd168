// Uses the mail store while the process exits. The library's workers run
// until the library's own exit handler stops them, which comes after the
// destructors of whatever the library made on first use: a list of a folder
// still being emitted when the application returns from main reaches the
// mail store then. Here the handler below reaches it at that moment:
// registered before the mail store is first used, it runs after everything
// that first use registered has been torn down, and before the workers stop.
// The store must still be there: no crash, and the seeding succeeds.

#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

namespace {

LocalAccounts* g_accounts = nullptr;

QJsonObject seedInbox(int count)
{
    return LocalCore::control({{"cmd", "seed_mail"}, {"folder", "inbox"}, {"count", count}, {"perThread", 2}});
}

void seedAtExit()
{
    // From a thread of its own, as a worker reaches the store: this thread's
    // own thread-local objects (the control export's answer among them) are
    // gone by now.
    bool seeded = false;
    std::thread seeding([&seeded] { seeded = seedInbox(2).value("ok").toBool(); });
    seeding.join();
    // The temporary folder of the service and profiles goes with the accounts.
    delete g_accounts;
    if (!seeded) {
        std::fprintf(stderr, "the mail store refused a seeding during the exit\n");
        std::fflush(stderr);
        _exit(1);
    }
    std::printf("seeded during the exit\n");
}

} // namespace

int main(int argc, char** argv)
{
    {
        QCoreApplication app(argc, argv);
        g_accounts = new LocalAccounts;
        g_accounts->start();
        g_accounts->useProfile(QStringLiteral("ann"));
        mervanta::App::open(LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass")));
        std::atexit(&seedAtExit);
        if (!seedInbox(4).value("ok").toBool()) {
            std::fprintf(stderr, "seeding failed\n");
            return 1;
        }
    }
    return 0;
}
