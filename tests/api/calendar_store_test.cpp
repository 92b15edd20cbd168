// The calendar against the local core library over real bytes: entries per
// profile, live range queries that are independent of each other, instants
// given in local time, and the notes in each entry's contents file with the
// texts the calendar shows when they cannot be reached. Runs with TZ set to
// a zone away from UTC (see CMakeLists.txt).

#include "api/calendar/calendar_list_calls.h"
#include "api/calendar/calendar_notes.h"
#include "api/errors/core_error.h"
#include "api/errors/mervanta_error.h"
#include "api/mail/email_file_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/stream_probe.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <functional>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::firstOf;
using mervanta::test::LocalAccounts;
using mervanta::test::StreamProbe;

namespace {

using CL = CalendarListCalls;

CalendarList calendar()
{
    return MessagingCalls::calendarList(test::currentSession());
}

QDateTime local(int month, int day, int hour)
{
    return QDateTime(QDate(2027, month, day), QTime(hour, 0), Qt::LocalTime);
}

QStringList titlesOf(const QList<CalendarEntry>& entries)
{
    QStringList titles;
    for (const CalendarEntry& entry : entries) {
        titles.append(entry.title);
    }
    return titles;
}

QString failureOf(const std::function<void()>& call)
{
    return test::failureOf<MervantaError>(call);
}

} // namespace

class CalendarStoreTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        QVERIFY(local(1, 1, 0).offsetFromUtc() != 0);
        m_people.open({"ann", "ben"});
        m_people.use("ann");
    }

    // An entry written in local time comes back as the same instant in UTC.
    void localTimeArrivesAsTheSameInstant()
    {
        const QDateTime start = local(3, 10, 9);
        const QDateTime end = local(3, 10, 10);
        const QUuid id = firstOf(CL::addEntry(calendar(), {"Dentist", QStringLiteral("Main St"), start, end}));
        const QList<CalendarEntry> entries = firstOf(CL::getEntries(calendar(), local(3, 10, 0), local(3, 11, 0)));
        QCOMPARE(entries.size(), 1);
        const CalendarEntry& entry = entries.first();
        QCOMPARE(entry.id, id);
        QCOMPARE(entry.location, std::optional<QString>(QStringLiteral("Main St")));
        QCOMPARE(entry.start.timeSpec(), Qt::UTC);
        QCOMPARE(entry.start, start);
        QCOMPARE(entry.end.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
        firstOf(CL::removeEntry(calendar(), id));
    }

    // Two ranges watched at once: each delivers its own entries, and
    // cancelling one leaves the other delivering.
    void rangesAreIndependent()
    {
        StreamProbe<QList<CalendarEntry>> january(CL::getEntries(calendar(), local(1, 1, 0), local(2, 1, 0)));
        StreamProbe<QList<CalendarEntry>> february(CL::getEntries(calendar(), local(2, 1, 0), local(3, 1, 0)));
        QVERIFY(january.waitItems(1));
        QVERIFY(february.waitItems(1));
        QVERIFY(january.items().last().isEmpty());

        const AddCalendarEntry added{"Winter", std::nullopt, local(1, 20, 8), local(1, 20, 9)};
        const QUuid winter = firstOf(CL::addEntry(calendar(), added));
        QTRY_COMPARE(titlesOf(january.items().last()), QStringList{"Winter"});
        QVERIFY(february.items().last().isEmpty());

        january.cancel();
        const qsizetype januaryItems = january.items().size();
        // Overlapping the boundary counts for both ranges; the calendar
        // filters by overlap itself.
        firstOf(CL::addEntry(calendar(), {"Ski", std::nullopt, local(1, 31, 20), local(2, 2, 8)}));
        firstOf(CL::addEntry(calendar(), {"Carnival", std::nullopt, local(2, 14, 0), local(2, 15, 0)}));
        QTRY_COMPARE(titlesOf(february.items().last()), (QStringList{"Ski", "Carnival"}));
        QCOMPARE(january.items().size(), januaryItems);

        // Edits take every field; removal empties the range.
        const CalendarEntry edited{winter, "Winter walk", QStringLiteral("Park"), local(2, 3, 8), local(2, 3, 9)};
        firstOf(CL::editEntry(calendar(), edited));
        QTRY_COMPARE(titlesOf(february.items().last()), (QStringList{"Ski", "Winter walk", "Carnival"}));
        QCOMPARE(february.items().last().at(1).location, std::optional<QString>(QStringLiteral("Park")));
        for (const CalendarEntry& entry : february.items().last()) {
            firstOf(CL::removeEntry(calendar(), entry.id));
        }
        QTRY_VERIFY(february.items().last().isEmpty());
    }

    // Entries belong to the profile: another user sees none of them.
    void entriesArePerProfile()
    {
        const QUuid id = firstOf(CL::addEntry(calendar(), {"Mine", std::nullopt, local(4, 1, 8), local(4, 1, 9)}));
        m_people.use("ben");
        QVERIFY(firstOf(CL::getEntries(calendar(), local(4, 1, 0), local(4, 2, 0))).isEmpty());
        QCOMPARE(firstOf(CL::accessContents(calendar(), id)), std::nullopt);
        m_people.use("ann");
        firstOf(CL::removeEntry(calendar(), id));
    }

    // Bad input gets a core error and changes nothing.
    void refusedEntries()
    {
        const auto refused = [](const std::function<void()>& call) { return test::failureOf<CoreError>(call); };
        const AddCalendarEntry backwards{"Back", std::nullopt, local(5, 2, 0), local(5, 1, 0)};
        QCOMPARE(refused([&] { firstOf(CL::addEntry(calendar(), backwards)); }),
                 QStringLiteral("a calendar entry cannot end before it starts"));
        const CalendarEntry unknown{QUuid::createUuid(), "X", std::nullopt, local(5, 1, 0), local(5, 1, 1)};
        QCOMPARE(refused([&] { firstOf(CL::editEntry(calendar(), unknown)); }),
                 QStringLiteral("no such calendar entry"));
        QVERIFY(firstOf(CL::getEntries(calendar(), local(4, 20, 0), local(5, 10, 0))).isEmpty());
    }

    // Notes are part 0 of the entry's contents file; they come back as
    // written, and the calendar's own texts name what went wrong.
    void notes()
    {
        const QUuid id = firstOf(CL::addEntry(calendar(), {"Notes", std::nullopt, local(6, 1, 8), local(6, 1, 9)}));
        QCOMPARE(awaitTask(CalendarNotes::read(calendar(), id)), QString());
        awaitTask(CalendarNotes::write(calendar(), id, QStringLiteral("<p>Bring the caf\u00e9 list</p>")));
        QCOMPARE(awaitTask(CalendarNotes::read(calendar(), id)), QStringLiteral("<p>Bring the caf\u00e9 list</p>"));

        // Stored bytes that are not UTF-8 still read, with replacement
        // characters; the file itself gives them back unchanged.
        const QByteArray broken("<p>\xff</p>");
        const EmailFile file = *firstOf(CL::accessContents(calendar(), id));
        QVERIFY(firstOf(EmailFileCalls::replacePart0Bytes(file, broken)).isOk());
        QCOMPARE(*firstOf(EmailFileCalls::readPart(file, 0)).bytes(), broken);
        QCOMPARE(awaitTask(CalendarNotes::read(calendar(), id)), QStringLiteral("<p>\ufffd</p>"));

        const QUuid unknown = QUuid::createUuid();
        QCOMPARE(failureOf([&] { awaitTask(CalendarNotes::read(calendar(), unknown)); }),
                 QStringLiteral("Calendar entry not found"));
        QCOMPARE(failureOf([&] { awaitTask(CalendarNotes::write(calendar(), unknown, "x")); }),
                 QStringLiteral("Calendar entry not found"));
        // The entry went away while its contents file was held: the read fails.
        firstOf(CL::removeEntry(calendar(), id));
        QCOMPARE(firstOf(EmailFileCalls::readPart(file, 0)).bytes(), nullptr);
        QVERIFY(!firstOf(EmailFileCalls::replacePart0Bytes(file, "x")).isOk());
    }

    // Signing out ends the range streams; a calendar handle kept from the
    // session fails from then on.
    void signingOutEndsTheCalendar()
    {
        m_people.use("ben");
        const CalendarList kept = calendar();
        StreamProbe<QList<CalendarEntry>> range(CL::getEntries(kept, local(7, 1, 0), local(8, 1, 0)));
        QVERIFY(range.waitItems(1));
        LocalAccounts::itemsOf(App::signout(false));
        QVERIFY(range.waitDone());
        QCOMPARE(test::failureOf<CoreError>([&] {
                     firstOf(CL::addEntry(kept, {"Late", std::nullopt, local(7, 2, 0), local(7, 2, 1)}));
                 }),
                 QStringLiteral("the session has ended"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(CalendarStoreTest)
#include "calendar_store_test.moc"
