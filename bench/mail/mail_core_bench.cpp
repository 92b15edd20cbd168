// The mail store over the local core library, end to end: an Inbox of
// 10,000 delivered mails in 2,500 threads, seeded in one transaction. Prints:
//  - the core library's part alone: the Inbox's thread list from the
//    subscription to its first item;
//  - the first build of the Inbox's rows, from the first listing (the
//    store subscribes to the folder's threads) until the rows are built,
//    p50 and the slowest over several starts of the store; before each
//    start a mail is written to Sent, so the core reads the mailbox afresh
//    (opening every subject) as it does when the program starts, instead of
//    answering from what it kept of an earlier read;
//  - the message list's listing of the built folder, by date and with a
//    search sorted by sender, p50 over many calls.
// MAIL_BENCH_MAILS and MAIL_BENCH_RUNS set other sizes.

#include "api/app/app.h"
#include "api/async/stream_subscription.h"
#include "app/mail/engine/mail_store.h"
#include "bench/support/bench_support.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

namespace {

const EmailFolder kInbox{EmailFolder::Inbox{}};

double listingTime(MailStore& store, const MailListFilter& filter, int calls, qsizetype& rows)
{
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer timer;
        timer.start();
        rows = store.list(kInbox, filter).size();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return percentile(times, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    const int mails = envInt("MAIL_BENCH_MAILS", 10000);
    const int runs = envInt("MAIL_BENCH_RUNS", 5);

    LocalAccounts accounts;
    accounts.start();
    accounts.useProfile("ann");
    App::open(LocalAccounts::signUp("ann", "Ann-Pass"));
    const Messaging ann = *App::messaging();
    const QJsonObject seeded = LocalCore::control(
        {{"cmd", "seed_mail"}, {"folder", "inbox"}, {"count", mails}, {"perThread", 4},
         {"body", "<div data-mail-format style=\"font-family:Roboto;font-size:16px\"><p>Quarterly figures</p></div>"}});
    if (!seeded.value("ok").toBool()) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }

    // The core library's part alone: the Inbox's thread list, from the
    // subscription to its first item.
    {
        std::unique_ptr<MailCoreAccess> access = MailCoreAccess::forSession(ann);
        std::vector<double> lists;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            bool arrived = false;
            StreamSubscription subscription = access->threadList(kInbox).listen(
                [&arrived](const EmailThreadRecords&) { arrived = true; }, [&arrived](std::exception_ptr) {
                    arrived = true;
                });
            while (!arrived && timer.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            lists.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (qEnvironmentVariableIsSet("MAIL_BENCH_EACH"))
                std::fprintf(stderr, "thread list %d: %.1f ms\n", run, lists.back());
            subscription.cancel();
        }
        std::printf("the core's Inbox thread list, first item: p50 %.1f ms, slowest %.1f ms\n",
                    percentile(lists, 0.5), percentile(lists, 1.0));
    }

    MailStore store;
    store.setCoreAccessFactory([ann] { return MailCoreAccess::forSession(ann); });
    std::vector<double> builds;
    qsizetype rows = 0;
    for (int run = 0; run < runs; ++run) {
        // A write makes the core read the whole mailbox again.
        const QJsonObject written = LocalCore::control(
            {{"cmd", "seed_mail"}, {"folder", "sent"}, {"count", 1}, {"perThread", 1}});
        if (!written.value("ok").toBool()) {
            std::fprintf(stderr, "writing a mail to Sent failed\n");
            return 1;
        }
        store.start();
        QElapsedTimer timer;
        timer.start();
        (void)store.list(kInbox);
        while (!store.loaded(kInbox) && timer.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!store.loaded(kInbox)) {
            std::fprintf(stderr, "the Inbox was not built within 120 s\n");
            return 1;
        }
        rows = store.list(kInbox).size();
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (qEnvironmentVariableIsSet("MAIL_BENCH_EACH"))
            std::fprintf(stderr, "start %d: %.1f ms\n", run, builds.back());
        if (run + 1 < runs)
            store.stop();
    }
    std::printf("first Inbox build, %d mails, %lld rows: p50 %.1f ms, slowest %.1f ms over %d starts\n", mails,
                static_cast<long long>(rows), percentile(builds, 0.5), percentile(builds, 1.0), runs);

    qsizetype listed = 0;
    const double byDate = listingTime(store, {}, 20, listed);
    std::printf("list by date: p50 %.2f ms (%lld rows)\n", byDate, static_cast<long long>(listed));
    store.setSort(MailSort::from);
    const double query = listingTime(store, MailListFilter{QStringLiteral("mail 17"), std::nullopt, false, true}, 20,
                                     listed);
    std::printf("list with a search, by sender: p50 %.2f ms (%lld rows)\n", query, static_cast<long long>(listed));
    store.stop();
    return 0;
}
