// The calendar store over a calendar core in memory: at most three watched
// ranges (the least recently asked one's stream cancelled), one subscription
// per range opened after the asking call, snapshots replacing a range's
// events, the display order and search, the ten-second wait on the
// application clock, and the ranges dropped when the session ends.

#include "app/calendar/engine/calendar_store.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_calendar_access.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeCalendarAccess;

namespace calendar_store_test {

// Exercises the store singleton through its watch cycle: asking for a range registers it, a turn
// of the event loop opens its stream, a pushed snapshot arrives on the next turn, and asking again
// returns the events. A fresh in-memory core is set before each test and records the watches in
// the order they were opened. Commands are tested on the same core, made to hang or fail on
// demand, with a manual clock where the timeout matters.
QDateTime at(int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// Each call makes a new id, so two entries count as the same event only when one is copied from
// the other. The times are handed over in UTC, while the tests ask in local time.
CalendarEntry entry(const QString& title, const QDateTime& start, const QDateTime& end,
                    std::optional<QString> location = std::nullopt)
{
    return {QUuid::createUuid(), title, std::move(location), start.toUTC(), end.toUTC()};
}

// Keeps the order of the occurrences, so one comparison checks both which events came back and how
// they were sorted.
QStringList titles(const QList<CalendarOccurrence>& occurrences)
{
    QStringList list;
    for (const CalendarOccurrence& occurrence : occurrences)
        list.append(occurrence.event.title);
    return list;
}

} // namespace calendar_store_test

using namespace calendar_store_test;

class CalendarStoreWatchTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCalendarAccess::Core> m_core;

    CalendarStore& store() { return CalendarStore::instance(); }

    // The events of one snapshot of the range (day 1 to day 31 unless
    // given).
    QList<CalendarOccurrence> showing(const QList<CalendarEntry>& entries, const QString& query = {},
                                      const QDateTime& from = at(1), const QDateTime& to = at(31))
    {
        (void)store().occurrences(from, to);
        // The stream opens only on this turn of the event loop; before it there would be no watch
        // to push into.
        QCoreApplication::processEvents();
        // Pushes into the newest watch, which is the right one only if the call above has just
        // opened a stream for this range.
        m_core->watches.last().state->addItem(entries);
        // The snapshot is delivered on a second turn, and only then does asking again return its
        // events.
        QCoreApplication::processEvents();
        return store().occurrences(from, to, query);
    }

private slots:
    void init()
    {
        m_core = std::make_shared<FakeCalendarAccess::Core>();
        store().setCoreAccess(std::make_unique<FakeCalendarAccess>(m_core));
    }

    void theLeastRecentlyAskedRangeIsDropped()
    {
        // Asks for four ranges without a turn of the event loop, so the first is evicted before
        // its stream could open.
        for (int day = 1; day <= 4; ++day)
            QVERIFY(store().occurrences(at(day), at(day + 1)).isEmpty());
        // Opened only after the asking call returned, and not for the range
        // that was evicted meanwhile.
        QCOMPARE(m_core->watches.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(m_core->watches.size(), 3);
        // The ranges of days 2, 3 and 4 are left, opened in the order they were asked for.
        QCOMPARE(m_core->watches.first().from, at(2));

        (void)store().occurrences(at(2), at(3)); // now the newest
        (void)store().occurrences(at(9), at(10));
        QCOMPARE(store().watchedRanges().size(), 3);
        // Asking for day 2 again makes the order 3, 4, 2. The range of day 9 then pushes out day
        // 3, which leaves 4, 2, 9.
        QCOMPARE(store().watchedRanges().first().first, at(4));
        QCOMPARE(m_core->watches[1].from, at(3));
        // Index 1 is the stream of day 3, the evicted range; index 0 is day 2, kept because it was
        // asked for again.
        QVERIFY(m_core->watches[1].state->isCancelled());
        QVERIFY(!m_core->watches[0].state->isCancelled());
    }

    void oneRangeAskedTwiceInOneBuildOpensOneSubscription()
    {
        (void)store().occurrences(at(1), at(8));
        (void)store().occurrences(at(1), at(8), QStringLiteral("x"));
        QCoreApplication::processEvents();
        // The query is not part of what identifies a range: it filters the answer, and both calls
        // share one stream.
        QCOMPARE(m_core->watches.size(), 1);
        // A UTC key is another range than the same instant in local time.
        (void)store().occurrences(at(1).toUTC(), at(8));
        QCoreApplication::processEvents();
        QCOMPARE(m_core->watches.size(), 2);
    }

    void snapshotsReplaceTheEventsAndNotify()
    {
        // The spy is set up before the first snapshot, so each snapshot must account for exactly
        // one signal.
        QSignalSpy changed(&store(), &CalendarStore::changed);
        QCOMPARE(titles(showing({entry("a", at(2, 9), at(2, 10))})), QStringList{"a"});
        QCOMPARE(changed.size(), 1);
        CalendarEntry b = entry("b", at(3, 9), at(3, 10));
        // The copy keeps the id, so the next snapshot holds the same event twice and the later one
        // wins, at one place in the list.
        CalendarEntry replaced = b;
        replaced.title = "b2";
        m_core->watches.last().state->addItem({b, entry("c", at(4, 9), at(4, 10)), replaced});
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 2);
        // Event "a" is gone because it was not in the second snapshot; snapshots are not merged.
        QCOMPARE(titles(store().occurrences(at(1), at(31))), (QStringList{"b2", "c"}));
    }

    void allDayNeedsMidnightsAndLength()
    {
        // The second event starts and ends on the same midnight, so it has no length, and the
        // third starts at midnight but ends at noon. Only the first meets both conditions.
        const QList<CalendarOccurrence> shown = showing({entry("whole", at(5), at(6)), entry("empty", at(7), at(7)),
                                                         entry("timed", at(8, 0), at(8, 12))});
        QCOMPARE(titles(shown), (QStringList{"whole", "empty", "timed"}));
        QVERIFY(shown[0].event.allDay);
        QVERIFY(!shown[1].event.allDay);
        QVERIFY(!shown[2].event.allDay);
    }

    void onlyStrictOverlapsAreReturned()
    {
        // The core may answer more than the range: the store keeps to it.
        const QList<CalendarOccurrence> shown =
            showing({entry("before", at(9, 8), at(10)), entry("inside", at(10, 9), at(10, 10)),
                     entry("after", at(11), at(11, 9)), entry("across", at(9, 23), at(11, 1))},
                    {}, at(10), at(11));
        // An event reaching over both ends of the range is kept, and it comes first because it
        // starts on the evening before.
        QCOMPARE(titles(shown), (QStringList{"across", "inside"}));
    }

    void occurrencesSortByTheFourKeys()
    {
        const QList<CalendarOccurrence> shown =
            showing({entry("short", at(12, 9), at(12, 10)), entry("long", at(12, 9), at(12, 11)),
                     entry("Beta", at(12, 8), at(12, 9)), entry("alpha", at(12, 8), at(12, 9)),
                     entry("day", at(12), at(13))});
        // The 8 o'clock pair has equal times, so the title decides without regard to case; by
        // character code "Beta" would come first. Of the two events at 9 o'clock the longer one
        // leads.
        QCOMPARE(titles(shown), (QStringList{"day", "alpha", "Beta", "long", "short"}));
    }

    void searchTrimsAndIgnoresCase()
    {
        const QList<CalendarEntry> entries{entry("Team meeting", at(2, 9), at(2, 10)),
                                           entry("Lunch", at(3, 12), at(3, 13), QStringLiteral("TEAM room")),
                                           entry("Dentist", at(4, 9), at(4, 10))};
        // The trimmed query is found in the title of one event and in the location of the other.
        QCOMPARE(titles(showing(entries, QStringLiteral("  TeAm "))), (QStringList{"Team meeting", "Lunch"}));
        QCOMPARE(store().occurrences(at(1), at(31), QStringLiteral("   ")).size(), 3);
        QCOMPARE(titles(store().occurrences(at(1), at(31), QStringLiteral("dent"))), QStringList{"Dentist"});
        // The query must occur as one piece: "TEAM room" contains "room" but not "room 2".
        QVERIFY(store().occurrences(at(1), at(31), QStringLiteral("room 2")).isEmpty());
    }

    void anEndedStreamDropsItsRangeQuietly()
    {
        (void)showing({entry("a", at(2, 9), at(2, 10))});
        // An error ends the stream, and the store drops the range without passing the exception on
        // to its callers.
        m_core->watches.last().state->addError(std::make_exception_ptr(MervantaError("gone")));
        QCoreApplication::processEvents();
        QVERIFY(store().watchedRanges().isEmpty());
        QVERIFY(store().occurrences(at(1), at(31)).isEmpty());
        QCoreApplication::processEvents();
        // The dropped range was registered anew by asking again, so a second stream opens for it.
        QCOMPARE(m_core->watches.size(), 2);
    }

    void withoutASessionNothingIsWatchedAndCommandsFail()
    {
        m_core->signedIn = false;
        (void)store().occurrences(at(1), at(8));
        QCoreApplication::processEvents();
        QVERIFY(m_core->watches.isEmpty());
        // The range is not remembered either, so no entry without a stream is left behind.
        QVERIFY(store().watchedRanges().isEmpty());
        QVERIFY_THROWS_EXCEPTION(MervantaError, test::awaitTask(store().notes(QStringLiteral("x"))));
    }

    void theSessionEndingDropsTheRanges()
    {
        (void)showing({entry("first account", at(2, 9), at(2, 10))});
        // Readiness is raised first so that the next line is a real change from ready to not
        // ready, which is what ends the session.
        CoreService::instance().setServicesReady(true);
        CoreService::instance().setServicesReady(false);
        QVERIFY(store().watchedRanges().isEmpty());
        QVERIFY(m_core->watches.last().state->isCancelled());
        // Asking for the same range again must not bring back the events of the ended session.
        QVERIFY(store().occurrences(at(1), at(31)).isEmpty());
    }

    void commandsWaitTenSecondsOnTheApplicationClock()
    {
        // This clock is local to the test, so it has to be uninstalled before the function
        // returns.
        ManualClock clock;
        Clock::install(&clock);
        m_core->commandsHang = true;
        bool failed = false;
        QString message;
        // The coroutine refers to locals of this test by reference, so it must finish before they
        // go out of scope; the second advance sees to that.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await store().remove(QStringLiteral("0B7E7A4E-3F5D-4C1B-9A7E-2C6F0E1D2A3B"));
            } catch (const MervantaError& error) {
                failed = true;
                message = error.message();
            }
        };
        // The task starts running at once and stops at the hanging command, so the timeout is
        // already counting when the clock moves.
        auto task = run();
        // Stops one millisecond short of ten seconds, to show that the wait does not end early.
        clock.advance(std::chrono::milliseconds(9999));
        QVERIFY(!failed);
        clock.advance(std::chrono::milliseconds(1));
        // The failure arrives within the advance itself; no turn of the event loop is needed.
        QVERIFY(failed);
        QCOMPARE(message, QStringLiteral("Timed out"));
        // The core was asked before the wait ran out, so a timeout does not mean that the command
        // was never sent. The upper-case id arrives as the same UUID.
        QCOMPARE(m_core->removed.first().toString(QUuid::WithoutBraces),
                 QStringLiteral("0b7e7a4e-3f5d-4c1b-9a7e-2c6f0e1d2a3b"));
        Clock::install(nullptr);
    }

    // The entry stays added when its notes cannot be written; the caller
    // hears its id first.
    void aNewEntrysIdIsHeardBeforeItsNotes()
    {
        m_core->failNotesWrite = QStringLiteral("disk full");
        QString heard;
        CalendarSaveRequest request{std::nullopt, "Dentist", "", at(3, 10), at(3, 11), QStringLiteral("x")};
        // The save still throws, so the callback is the only way the caller learns the id of an
        // entry whose notes failed.
        QVERIFY_THROWS_EXCEPTION(MervantaError, test::awaitTask(store().save(request, [&](const QString& id) {
            heard = id;
        })));
        QCOMPARE(heard, m_core->nextId.toString(QUuid::WithoutBraces));
        QCOMPARE(m_core->added.size(), 1);
        // The empty location in the request reaches the core as no value, not as an empty string.
        QVERIFY(!m_core->added.first().location.has_value());
    }
};

MERVANTA_TEST_MAIN(CalendarStoreWatchTest)
#include "tst_calendar_store.moc"
