// The mail store over a mail core in memory holding an Inbox of 10,000
// mails in 2,500 threads from 200 senders: the first build of the Inbox's
// rows (from the list's arrival, the senders looked up once, to the first
// sorted listing), and the listing the message list does on every rebuild,
// plain, with a search and sorted by sender.
#include "app/mail/engine/mail_store.h"
#include "tests/support/fake_mail_access.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace {

const EmailFolder kInbox{EmailFolder::Inbox{}};
constexpr int kMails = 10000;
constexpr int kPerThread = 4;
constexpr int kSenders = 200;

// Pads n in decimal to the 12 digits of a UUID's last group, so 17 ends in 000000000017. The same
// n gives the same Uid on each call, which is what ties a mail's sender to the contact that core()
// registers.
Uid uidOf(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QList<EmailThread> inbox()
{
    QList<EmailThread> threads;
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kMails; ++i) {
        // Mail 0 opens the first thread, so threads.last() below has an element to refer to; after
        // that mails 4, 8 and so on each open another.
        if (i % kPerThread == 0)
            threads.append(EmailThread{QUuid::createUuid(), start, {}});
        Email mail;
        mail.id = QUuid::createUuid();
        mail.threadId = threads.last().id;
        // Senders run from 2 to 201 and then repeat, the range core() fills in; 1 is the account's
        // own Uid. Mail 200 is from sender 2 again.
        mail.sender = uidOf(2 + i % kSenders);
        mail.to = {EmailRecipient{uidOf(1), EmailSentStatus::delivered}};
        mail.subject = QStringLiteral("Quarterly report %1").arg(i / kPerThread);
        // Each mail is a minute older than the one before, so the input is already newest first.
        mail.date = start.addSecs(-60 * i);
        mail.unread = i % 3 == 0;
        mail.folder = kInbox;
        threads.last().emails.append(mail);
    }
    return threads;
}

std::shared_ptr<FakeMailAccess::Core> core()
{
    auto core = std::make_shared<FakeMailAccess::Core>();
    core->me = MailDirectoryMe{uidOf(1), QStringLiteral("me@example.org"), QStringLiteral("Me"), std::nullopt};
    for (int n = 2; n < 2 + kSenders; ++n) {
        const QString alias = QStringLiteral("person%1@example.org").arg(n);
        core->users.insert(uidOf(n), MailDirectoryContact{uidOf(n), QStringLiteral("Person %1").arg(n), std::nullopt,
                                                          alias, {}, false, std::nullopt});
    }
    return core;
}

void settle()
{
    // A handler may post further events, so one pass may not be enough; the fixed count keeps the
    // wait bounded.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

std::unique_ptr<MailStore> startedStore(const std::shared_ptr<FakeMailAccess::Core>& fake)
{
    auto store = std::make_unique<MailStore>();
    // The factory holds its own reference to the core, and it is set before start().
    store->setCoreAccessFactory([fake] { return std::make_unique<FakeMailAccess>(fake); });
    store->directory().uidText = [](const Uid& uid) { return uid.value().toString(QUuid::WithoutBraces); };
    store->start();
    settle();
    return store;
}

// From the arrival of the Inbox's list to its first sorted listing.
void firstInboxBuild(benchmark::State& state)
{
    const QList<EmailThread> threads = inbox();
    qsizetype rows = 0;
    for (auto _ : state) {
        // Making the store and asking for the Inbox are left out of the time. The list() call
        // matters for its effect: it opens the thread list stream that addItem() answers below.
        state.PauseTiming();
        const auto fake = core();
        std::unique_ptr<MailStore> store = startedStore(fake);
        (void)store->list(kInbox);
        state.ResumeTiming();
        fake->threadLists.last().second->addItem(threads);
        while (!store->loaded(kInbox))
            QCoreApplication::processEvents();
        rows = store->list(kInbox).size();
        state.PauseTiming();
        store.reset();
        settle();
        // The timer has to be running again when the next round calls PauseTiming().
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(firstInboxBuild)->Unit(benchmark::kMillisecond);

void listing(benchmark::State& state, const MailListFilter& filter, MailSort sort)
{
    const auto fake = core();
    std::unique_ptr<MailStore> store = startedStore(fake);
    (void)store->list(kInbox);
    fake->threadLists.last().second->addItem(inbox());
    while (!store->loaded(kInbox))
        QCoreApplication::processEvents();
    // Set before the timed loop, so the loop measures only list() on a loaded store.
    store->setSort(sort);
    qsizetype rows = 0;
    for (auto _ : state)
        rows = store->list(kInbox, filter).size();
    state.counters["rows"] = double(rows);
}

void listByDate(benchmark::State& state)
{
    listing(state, {}, MailSort::date);
}
BENCHMARK(listByDate)->Unit(benchmark::kMillisecond);

void listWithQueryBySender(benchmark::State& state)
{
    // Ignoring case, 11 of the 200 sender names contain this text: Person 17 and Person 170 to
    // 179.
    listing(state, MailListFilter{QStringLiteral("person 17"), std::nullopt, false, true}, MailSort::from);
}
BENCHMARK(listWithQueryBySender)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv, so what is left counts as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
