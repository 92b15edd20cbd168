// The calendar workspace's and event dialog's states over a calendar core in
// memory: moving through months with the day clamped, new events from the
// toolbar and from a late tap, all-day ends shown as the last day and
// stored as the next midnight, moving the start keeps the length, the range
// check, which notes are written, and a failed notes write retried as an
// edit of the entry already added.

#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/states/calendar_agenda_model.h"
#include "app/calendar/states/calendar_event_dialog_state.h"
#include "app/calendar/states/calendar_month_model.h"
#include "app/calendar/states/calendar_workspace_state.h"
#include "app/core/manual_clock.h"
#include "tests/support/fake_calendar_access.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakeCalendarAccess;

namespace calendar_states_test {

// Drives the workspace, the event dialog and the month and agenda models, with the store singleton
// placed over an in-memory core. The init slot gives each test a new core and a clock standing at
// 15:20 on 31 January 2026, so today and timeouts do not depend on the real time. The core is
// shared with the test, which presets notes or failures in it and later counts the recorded
// writes. Answers arrive through the event loop, so tests wait for a state or a close signal
// before they read the results.
QDateTime on(int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
}

// Both pairs of times get the same values, so the map describes an event shown at its full length.
QVariantMap eventMap(const QString& id, const QString& title, const QDateTime& start, const QDateTime& end,
                     bool allDay)
{
    return {{"id", id},         {"title", title},           {"location", QString()}, {"allDay", allDay},
            {"start", start},   {"end", end},               {"eventStart", start},   {"eventEnd", end}};
}

// Runs queued work until `done` holds or a second passed.
bool settle(const std::function<bool()>& done)
{
    // The wait runs the event loop between checks and answers false on timeout, so callers wrap it
    // in QVERIFY.
    return QTest::qWaitFor(done, 1000);
}

} // namespace calendar_states_test

using namespace calendar_states_test;

class CalendarStatesTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCalendarAccess::Core> m_core;
    // The installed clock is a raw pointer to this object, so it must stay alive until cleanup
    // uninstalls it.
    std::unique_ptr<ManualClock> m_clock;

private slots:
    void init()
    {
        // The previous clock is destroyed by this assignment; cleanup has already uninstalled it
        // by then.
        m_clock = std::make_unique<ManualClock>(on(1, 31, 15, 20));
        Clock::install(m_clock.get());
        m_core = std::make_shared<FakeCalendarAccess::Core>();
        // The store takes ownership of the access object, while the test keeps its own share of
        // the core behind it to inspect the writes.
        CalendarStore::instance().setCoreAccess(std::make_unique<FakeCalendarAccess>(m_core));
    }
    void cleanup() { Clock::install(nullptr); }

    void monthsMoveWithTheDayClamped()
    {
        CalendarWorkspaceState workspace;
        QCOMPARE(workspace.view(), int(CalendarWorkspaceState::Month));
        QCOMPARE(workspace.focusedDate(), on(1, 31));
        QCOMPARE(workspace.visibleMonth(), on(1, 1));
        workspace.shift(1);
        // February 2026 has 28 days, so one month on from 31 January lands on the 28th rather than
        // running over into March.
        QCOMPARE(workspace.focusedDate(), on(2, 28));
        QCOMPARE(workspace.visibleMonth(), on(2, 1));
        // The hour given here is dropped: the date that comes out of the next shift is at
        // midnight.
        workspace.focus(on(3, 31, 18));
        workspace.shift(-1);
        QCOMPARE(workspace.focusedDate(), on(2, 28));
        workspace.setView(CalendarWorkspaceState::Agenda);
        workspace.focus(on(1, 31));
        workspace.shift(1);
        // In the agenda a shift also moves by a month, from 31 January to 28 February, and the
        // list ends one month after the focused date, on 28 March.
        QCOMPARE(workspace.agendaTo(), on(3, 28));
        workspace.setView(CalendarWorkspaceState::Week);
        workspace.shift(1);
        // In the week view a shift is seven days: 28 February plus 7 gives 7 March.
        QCOMPARE(workspace.focusedDate(), on(3, 7));
        workspace.goToday();
        // Today comes from the installed clock, with its 15:20 cut off to midnight, and the view
        // stays as it was.
        QCOMPARE(workspace.focusedDate(), on(1, 31));
        QCOMPARE(workspace.view(), int(CalendarWorkspaceState::Week));
        // 31 January 2026 is a Saturday, so its week, which starts on Sunday, begins on the 25th.
        QCOMPARE(workspace.gridFirstDay(), on(1, 25));
        workspace.showDay(on(2, 3, 12));
        QCOMPARE(workspace.view(), int(CalendarWorkspaceState::Day));
        QCOMPARE(workspace.gridFirstDay(), on(2, 3));
        QCOMPARE(workspace.gridDayCount(), 1);
        // The jump range reaches fifty years to each side of the clock's year: 2026 gives 1976 and
        // 2076.
        QCOMPARE(workspace.jumpFirst(), QDateTime(QDate(1976, 1, 1), QTime(0, 0)));
        QCOMPARE(workspace.jumpLast(), QDateTime(QDate(2076, 1, 1), QTime(0, 0)));
        QCOMPARE(workspace.topBarHeight(true), 86.0);
        QCOMPARE(workspace.topBarHeight(false), 56.0);
        // Both limits are exclusive: a width of exactly 720 is no longer narrow, and one of
        // exactly 800 is no longer mobile.
        QVERIFY(workspace.isNarrow(719) && !workspace.isNarrow(720));
        QVERIFY(workspace.isMobile(799) && !workspace.isMobile(800));
    }

    void theMiniMonthMovesAlone()
    {
        CalendarWorkspaceState workspace;
        // Paging the small month changes only the month on display; the focused date stays on 31
        // January.
        workspace.shiftVisibleMonth(1);
        QCOMPARE(workspace.visibleMonth(), on(2, 1));
        QCOMPARE(workspace.focusedDate(), on(1, 31));
        // February 2026 starts on a Sunday: four full weeks, none empty.
        const QVariantList cells = workspace.miniCells();
        QCOMPARE(cells.size(), 28);
        QCOMPARE(cells.first().toMap().value("day").toInt(), 1);
        QCOMPARE(workspace.miniWeekdays().first(), QStringLiteral("S"));
    }

    void aNewEventFromTheToolbarIsAnHourAtNine()
    {
        CalendarWorkspaceState workspace;
        workspace.focus(on(3, 12));
        CalendarEventDialogState dialog;
        dialog.openNew(workspace.newEventStart());
        QVERIFY(dialog.isNew());
        // The workspace supplies only the focused day at nine o'clock, and the dialog adds the
        // hour that makes the end.
        QCOMPARE(dialog.start(), on(3, 12, 9));
        QCOMPARE(dialog.end(), on(3, 12, 10));
        QVERIFY(!dialog.allDay());
        QVERIFY(!dialog.canSave());
        // A title of spaces counts as empty, while spaces around real text do not prevent saving.
        dialog.setTitle("   ");
        QVERIFY(!dialog.canSave());
        dialog.setTitle(" Dentist ");
        QVERIFY(dialog.canSave());
    }

    void aLateTapEndsAtMidnight()
    {
        CalendarEventDialogState dialog;
        dialog.openNew(on(3, 12, 23));
        // An hour after 23:00 is 00:00 on the next day, so the end date must move to the 13th as
        // well. Left on the 12th, the end would lie before the start.
        QCOMPARE(dialog.endDate(), on(3, 13));
        QCOMPARE(dialog.end(), on(3, 13, 0));
        QVERIFY(dialog.validRange());
    }

    void allDayEndsShowTheLastDayAndStoreTheNextMidnight()
    {
        const QString id = QStringLiteral("0b7e7a4e-3f5d-4c1b-9a7e-2c6f0e1d2a3b");
        m_core->notes.insert(QUuid::fromString(id), "kept");
        CalendarEventDialogState dialog;
        dialog.openEvent(eventMap(id, "Fair", on(3, 3), on(3, 6), true));
        QVERIFY(!dialog.isNew());
        // The stored end is exclusive: 6 March at midnight means that the 5th is the last day, and
        // this is the date shown. Saving adds the day back, so opening and saving an event does
        // not shorten it.
        QCOMPARE(dialog.endDate(), on(3, 5));
        // The notes load after openEvent returns, so the test waits before it reads them.
        QVERIFY(settle([&] { return dialog.notesReady(); }));
        QCOMPARE(dialog.notes(), QStringLiteral("kept"));
        QSignalSpy closed(&dialog, &CalendarEventDialogState::closeRequested);
        dialog.save();
        QVERIFY(settle([&] { return closed.size() == 1; }));
        QCOMPARE(m_core->edited.size(), 1);
        QCOMPARE(m_core->edited.first().start, on(3, 3));
        QCOMPARE(m_core->edited.first().end, on(3, 6));
        // The notes were left as loaded: none written.
        QCOMPARE(m_core->notesWrites, 0);
    }

    void switchingAllDayOnCoversTheDay()
    {
        CalendarEventDialogState dialog;
        dialog.openNew(on(3, 12, 10));
        dialog.pickEndTime(12, 0);
        dialog.setAllDay(true);
        // The times 10:00 to 12:00 are widened to whole days: the start falls back to midnight and
        // the end goes to the following midnight.
        QCOMPARE(dialog.start(), on(3, 12));
        QCOMPARE(dialog.end(), on(3, 13));
    }

    void movingTheStartKeepsTheLength()
    {
        CalendarEventDialogState timed;
        // Nothing is saved in this test, so a short id that is not a UUID is enough.
        timed.openEvent(eventMap("a", "Talk", on(3, 12, 10), on(3, 12, 12), false));
        timed.pickStartDate(on(3, 14));
        QCOMPARE(timed.start(), on(3, 14, 10));
        QCOMPARE(timed.end(), on(3, 14, 12));
        timed.pickStartTime(23, 30);
        // The length of two hours is carried over: 23:30 plus two hours is 01:30 on the next day.
        QCOMPARE(timed.end(), on(3, 15, 1, 30));

        CalendarEventDialogState allDay;
        allDay.openEvent(eventMap("b", "Trip", on(3, 3), on(3, 6), true));
        allDay.pickStartDate(on(3, 10));
        // The event covers three days, so a start on the 10th gives the 12th as the last day and
        // the 13th at midnight as the end.
        QCOMPARE(allDay.endDate(), on(3, 12));
        QCOMPARE(allDay.end(), on(3, 13));
    }

    void anEndBeforeTheStartCannotBeSaved()
    {
        CalendarEventDialogState dialog;
        dialog.openNew(on(3, 12, 10));
        dialog.setTitle("Talk");
        // The end is taken as picked and not pushed behind the start; the range simply becomes
        // invalid until it is corrected.
        dialog.pickEndTime(9, 0);
        QVERIFY(!dialog.validRange());
        QVERIFY(!dialog.canSave());
        // Calls save directly, past the disabled button, to show that save itself refuses an
        // invalid range.
        dialog.save();
        QCOMPARE(m_core->added.size(), 0);
        dialog.pickEndTime(11, 0);
        QVERIFY(dialog.canSave());
    }

    void notesThatFailedToLoadAreNeverWritten()
    {
        CalendarEventDialogState dialog;
        // The core holds no notes for this id, so loading them fails.
        dialog.openEvent(eventMap("c0ffee00-0000-4000-8000-000000000001", "Call", on(3, 12, 10), on(3, 12, 11),
                                  false));
        // There is no state change to wait for here, so a short fixed wait gives the failed load
        // time to arrive.
        QTest::qWait(20);
        QVERIFY(!dialog.notesReady());
        dialog.setNotes("typed while disabled");
        QSignalSpy closed(&dialog, &CalendarEventDialogState::closeRequested);
        dialog.save();
        QVERIFY(settle([&] { return closed.size() == 1; }));
        // The entry is saved without notes. Writing the typed text would replace stored notes that
        // the user never got to see.
        QCOMPARE(m_core->notesWrites, 0);
    }

    void aFailedNotesWriteIsRetriedAsAnEdit()
    {
        CalendarEventDialogState dialog;
        dialog.openNew(on(3, 12, 10));
        dialog.setTitle("Dentist");
        dialog.setNotes("two\nlines");
        // Only the notes write fails, so the save stops halfway, with the entry already added.
        m_core->failNotesWrite = QStringLiteral("disk full");
        dialog.save();
        QVERIFY(settle([&] { return !dialog.saving(); }));
        QCOMPARE(m_core->added.size(), 1);
        QVERIFY(dialog.canSave());
        // The dialog still presents itself as new although the entry exists; it must remember the
        // added id for the next save.
        QVERIFY(dialog.isNew());

        m_core->failNotesWrite.reset();
        QSignalSpy closed(&dialog, &CalendarEventDialogState::closeRequested);
        dialog.save();
        QVERIFY(settle([&] { return closed.size() == 1; }));
        // The count stays at one: the second press edits the entry from the first, where a second
        // add would leave a duplicate.
        QCOMPARE(m_core->added.size(), 1);
        QCOMPARE(m_core->edited.size(), 1);
        QCOMPARE(m_core->edited.first().id, m_core->nextId);
        QCOMPARE(m_core->notes.value(m_core->nextId), QByteArray("two<br>lines"));
    }

    void aSaveThatTimesOutKeepsTheDialogOpen()
    {
        m_core->commandsHang = true;
        CalendarEventDialogState dialog;
        dialog.openNew(on(3, 12, 10));
        dialog.setTitle("Dentist");
        QSignalSpy closed(&dialog, &CalendarEventDialogState::closeRequested);
        dialog.save();
        // The saving state is set before save returns, with no turn of the event loop, so a quick
        // second press finds the button off.
        QVERIFY(dialog.saving());
        QVERIFY(!dialog.canSave());
        // Advancing the manual clock ends the wait inside this call, so the test spends no real
        // time and can check the state at once.
        m_clock->advance(std::chrono::seconds(10));
        QVERIFY(!dialog.saving());
        QVERIFY(dialog.canSave());
        // No close is requested and the title is kept, so the user can try again without typing it
        // anew.
        QCOMPARE(closed.size(), 0);
        QCOMPARE(dialog.title(), QStringLiteral("Dentist"));
    }

    void deleteRemovesTheEntryAndCloses()
    {
        CalendarEventDialogState dialog;
        dialog.openEvent(eventMap("c0ffee00-0000-4000-8000-000000000002", "Old", on(3, 12, 10), on(3, 12, 11),
                                  false));
        QSignalSpy closed(&dialog, &CalendarEventDialogState::closeRequested);
        dialog.remove();
        QVERIFY(settle([&] { return closed.size() == 1; }));
        QCOMPARE(m_core->removed.first().toString(QUuid::WithoutBraces),
                 QStringLiteral("c0ffee00-0000-4000-8000-000000000002"));
    }

    // One press, one write: after a save or a delete succeeded, the dialog's
    // buttons stay off while it closes (repeated presses write nothing
    // more) until it is opened again.
    void aFinishedDialogWritesNothingMore_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("removing");
        QTest::newRow("save a new event") << false << false;
        QTest::newRow("save an edit") << true << false;
        // Deleting needs an entry that exists, so this row also opens the dialog for editing.
        QTest::newRow("delete") << true << true;
    }
    void aFinishedDialogWritesNothingMore()
    {
        QFETCH(bool, editing);
        QFETCH(bool, removing);
        const QString id = QStringLiteral("c0ffee00-0000-4000-8000-000000000003");
        CalendarEventDialogState dialog;
        if (editing) {
            m_core->notes.insert(QUuid::fromString(id), "kept");
            dialog.openEvent(eventMap(id, "Old", on(3, 12, 10), on(3, 12, 11), false));
            // Lets the load finish first, so that it cannot overlap the write under test.
            QVERIFY(settle([&] { return dialog.notesReady(); }));
        } else {
            dialog.openNew(on(3, 12, 10));
            dialog.setTitle("Dentist");
        }
        QSignalSpy closed(&dialog, &CalendarEventDialogState::closeRequested);
        if (removing)
            dialog.remove();
        else
            dialog.save();
        QVERIFY(settle([&] { return closed.size() == 1; }));
        QVERIFY(!dialog.saving());
        QVERIFY(!dialog.canSave());
        QVERIFY(!dialog.canRemove());
        // Calls both actions directly, so their own guards are tested and not just the state of
        // the buttons.
        for (int press = 0; press < 5; ++press) {
            dialog.save();
            dialog.remove();
        }
        // A write that was wrongly started may still be queued; this gives it time to reach the
        // core before the counts are read.
        QTest::qWait(20);
        QCOMPARE(closed.size(), 1);
        // Just one of the three lists grows per row. Saving a new event gives one added, none
        // edited and none removed, and deleting gives none, none and one.
        QCOMPARE(m_core->added.size(), editing ? 0 : 1);
        QCOMPARE(m_core->edited.size(), editing && !removing ? 1 : 0);
        QCOMPARE(m_core->removed.size(), removing ? 1 : 0);

        // Opened again, it acts again.
        dialog.openNew(on(3, 13, 10));
        dialog.setTitle("Again");
        QVERIFY(dialog.canSave());
        dialog.save();
        QVERIFY(settle([&] { return closed.size() == 2; }));
        // The reopened dialog is for a new event in each row, so the added count rises by one:
        // from 0 to 1 after an edit or delete, and from 1 to 2 otherwise.
        QCOMPARE(m_core->added.size(), editing ? 1 : 2);
    }

    void monthCellsAndTheAgendaFollowTheStore()
    {
        CalendarMonthModel month;
        // The locale sets the first weekday. With Sunday first, February 2026 fills four rows
        // exactly.
        month.setLocaleName("en_US");
        month.setFocusedDate(on(2, 14));
        month.rebuild();
        QCOMPARE(month.weeks(), 4);
        QCOMPARE(month.rowCount(), 28);
        // The rebuild only asks for the range and the stream opens later, so a snapshot can be
        // pushed only once the watch is there.
        QVERIFY(settle([&] { return !m_core->watches.isEmpty(); }));
        // The event runs over midnight, from 22:00 on the 10th to 01:00 on the 11th. Cells count
        // from zero at 1 February, so it must appear in cells 9 and 10 but not in 11.
        const CalendarEntry night{QUuid::createUuid(), "Night", std::nullopt, on(2, 10, 22).toUTC(),
                                  on(2, 11, 1).toUTC()};
        m_core->watches.last().state->addItem({night});
        QVERIFY(settle([&] { return month.cellOccurrences()[10].size() == 1; }));
        QCOMPARE(month.cellOccurrences()[9].size(), 1);
        QCOMPARE(month.cellOccurrences()[11].size(), 0);

        CalendarAgendaModel agenda;
        agenda.setFrom(on(2, 1));
        agenda.setTo(on(3, 1));
        agenda.rebuild();
        // The end date is exclusive, and days without events keep their row, which gives 28 rows
        // for February.
        QCOMPARE(agenda.rowCount(), 28);
        agenda.setQuery("  zzz ");
        // The query is trimmed before it counts as a search. While searching, days without a match
        // have no row; a query of spaces brings the full list back.
        QVERIFY(agenda.searching());
        QCOMPARE(agenda.rowCount(), 0);
        agenda.setQuery("   ");
        QVERIFY(!agenda.searching());
        QCOMPARE(agenda.rowCount(), 28);
    }
};

MERVANTA_TEST_MAIN(CalendarStatesTest)
#include "tst_calendar_states.moc"
