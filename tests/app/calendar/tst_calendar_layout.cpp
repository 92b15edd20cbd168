// The calendar's date helpers and view geometry: week starts, whole days
// across a daylight-saving change, months clamped to their length, font
// sizes, the time grid's blocks and columns, the header's fallbacks, month
// rows and the events a month cell shows. Runs in Europe/Berlin.

#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_layout.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace calendar_layout_test {

// Builds a local date-time, so the instant it stands for depends on the process's time zone.
// Without an hour it is the day's midnight, the form in which the date helpers are expected to
// return whole days.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The title doubles as the id, so the blocks of one test need different titles. The occurrence
// repeats the event's own start and end, as for an event that happens once.
CalendarOccurrence timed(const QString& title, const QDateTime& start, const QDateTime& end)
{
    CalendarEvent event;
    event.id = title;
    event.title = title;
    event.start = start;
    event.end = end;
    return {event, start, end};
}

} // namespace calendar_layout_test

using namespace calendar_layout_test;

// The tests keep no fields, so they can run in any order. The time grid's numbers all rest on one
// scale of 48 per hour, which makes a day 24 * 48 = 1152 high; a change of scale means new values
// in the block, midnight and tap tests together.
class CalendarLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void weekStartFollowsTheFirstDay()
    {
        const QDateTime wednesday = at(2024, 5, 15, 13, 30);
        // Days of the week count from 0 for Sunday. The result is the latest such day that is not
        // after the given date, at midnight: 15 May 2024 is a Wednesday (3), so a week starting on
        // Thursday (4) reaches back six days to 9 May, and one starting on Wednesday stays on the
        // 15th. The 13:30 is dropped.
        QCOMPARE(calendarWeekStart(wednesday, 0), at(2024, 5, 12));
        QCOMPARE(calendarWeekStart(wednesday, 1), at(2024, 5, 13));
        QCOMPARE(calendarWeekStart(wednesday, 3), at(2024, 5, 15));
        QCOMPARE(calendarWeekStart(wednesday, 4), at(2024, 5, 9));
        QCOMPARE(calendarWeekStart(at(2024, 5, 12), 0), at(2024, 5, 12));
    }

    void daysAreCountedWholeAcrossDaylightSaving()
    {
        // Berlin moves to summer time on 31 March 2024: that day has 23 hours.
        QVERIFY(at(2024, 3, 30).secsTo(at(2024, 4, 1)) < 2 * 86400);
        // Dates are counted, not hours: only 23 hours and one minute pass here, yet the date moves
        // on by two. Dividing the elapsed seconds by 86400 would give 0. The next line runs
        // backwards across the autumn change and must be negative.
        QCOMPARE(calendarDaysBetween(at(2024, 3, 30, 23, 59), at(2024, 4, 1)), 2);
        QCOMPARE(calendarDaysBetween(at(2024, 10, 28), at(2024, 10, 26, 22)), -2);
        // Adding days also drops the time of day: 18:00 on 30 March becomes midnight on 1 April,
        // not 18:00.
        QCOMPARE(calendarAddDays(at(2024, 3, 30, 18), 2), at(2024, 4, 1));
        QCOMPARE(calendarAddDays(at(2024, 1, 1), -1), at(2023, 12, 31));
        QVERIFY(calendarSameDay(at(2024, 3, 31, 0), at(2024, 3, 31, 23, 59)));
        QVERIFY(!calendarSameDay(at(2024, 3, 31, 23, 59), at(2024, 4, 1)));
    }

    void monthsClampTheDay_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("31 Jan + 1") << at(2026, 1, 31) << 1 << at(2026, 2, 28);
        QTest::newRow("31 Mar - 1") << at(2026, 3, 31) << -1 << at(2026, 2, 28);
        // 2024 has a 29 February, so the 31st is clamped to it. The 15:00 start also shows that
        // the result falls back to midnight.
        QTest::newRow("leap year") << at(2024, 1, 31, 15) << 1 << at(2024, 2, 29);
        QTest::newRow("over the year") << at(2026, 12, 15) << 1 << at(2027, 1, 15);
        QTest::newRow("back over the year") << at(2026, 1, 15) << -1 << at(2025, 12, 15);
    }
    void monthsClampTheDay()
    {
        QFETCH(QDateTime, from);
        QFETCH(int, months);
        QFETCH(QDateTime, expected);
        QCOMPARE(calendarAddMonths(from, months), expected);
    }

    void fontSizeFollowsTheWidth()
    {
        QCOMPARE(calendarEventFontSize(90), 11);
        QCOMPARE(calendarEventFontSize(150), 13);
        QCOMPARE(calendarEventFontSize(250), 14);
        // Near the ends the size stays level: 116 still gets the 11 of width 90, and 184 already
        // gets the 14 of width 250.
        QCOMPARE(calendarEventFontSize(116), 11);
        QCOMPARE(calendarEventFontSize(184), 14);
    }

    // 09:00-09:05 is raised to 22 and shares the width with 09:10.
    void shortBlocksAreRaisedAndShareTheWidth()
    {
        const QDateTime day = at(2026, 3, 10);
        const QList<CalendarPlaced> placed = calendarLayoutDay(
            {timed("a", at(2026, 3, 10, 9), at(2026, 3, 10, 9, 5)),
             timed("b", at(2026, 3, 10, 9, 10), at(2026, 3, 10, 9, 40))},
            day);
        QCOMPARE(placed.size(), 2);
        // 9 hours * 48 = 432. Five minutes would be 4 high and end at 436, before "b" starts at
        // 440; raised to 22 the block ends at 454, so the two collide on screen though their times
        // do not.
        QCOMPARE(placed[0].top, 432.0);
        QCOMPARE(placed[0].height, 22.0);
        QCOMPARE(placed[0].column, 0);
        QCOMPARE(placed[1].column, 1);
        QCOMPARE(placed[0].columns, 2);
        QCOMPARE(placed[1].columns, 2);
    }

    void overlappingBlocksPackIntoColumns()
    {
        const QDateTime day = at(2026, 3, 10);
        const QList<CalendarPlaced> placed = calendarLayoutDay(
            {timed("long", at(2026, 3, 10, 9), at(2026, 3, 10, 11)),
             timed("short", at(2026, 3, 10, 9, 30), at(2026, 3, 10, 10)),
             timed("late", at(2026, 3, 10, 10, 30), at(2026, 3, 10, 12)),
             timed("apart", at(2026, 3, 10, 13), at(2026, 3, 10, 14))},
            day);
        QCOMPARE(placed.size(), 4);
        const QList<int> columns{placed[0].column, placed[1].column, placed[2].column, placed[3].column};
        // "short" ends at 10:00, so "late" can reuse column 1 at 10:30 beside "long", which runs
        // until 11:00.
        QCOMPARE(columns, (QList<int>{0, 1, 1, 0}));
        QCOMPARE(placed[0].occurrence.event.title, QStringLiteral("long"));
        QCOMPARE(placed[2].occurrence.event.title, QStringLiteral("late"));
        // The column count belongs to the whole chain of overlaps: "short" and "late" never meet,
        // but "long" links them, so all three are half as wide. "apart" begins after the chain has
        // ended and keeps the full width.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(placed[i].columns, 2);
        QCOMPARE(placed[3].columns, 1);
    }

    // A block that starts exactly when another ends does not overlap it:
    // the columns and the column count of each block, in their order down
    // the day.
    void touchingBlocksDoNotOverlap_data()
    {
        // Every block here lasts at least 30 minutes, which is 24 high and above the minimum of
        // 22. None is raised past its real end, so only the touching times decide the outcome.
        QTest::addColumn<QList<CalendarOccurrence>>("events");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("one after the other")
            << QList<CalendarOccurrence>{timed("a", at(2026, 3, 10, 9), at(2026, 3, 10, 10)),
                                         timed("b", at(2026, 3, 10, 10), at(2026, 3, 10, 11))}
            << QList<int>{0, 0} << QList<int>{1, 1};
        // "next" takes the column "short" leaves, beside "long".
        QTest::newRow("after one of two overlapping")
            << QList<CalendarOccurrence>{timed("long", at(2026, 3, 10, 9), at(2026, 3, 10, 11)),
                                         timed("short", at(2026, 3, 10, 9, 30), at(2026, 3, 10, 10)),
                                         timed("next", at(2026, 3, 10, 10), at(2026, 3, 10, 10, 30))}
            << QList<int>{0, 1, 1} << QList<int>{2, 2, 2};
        // Two blocks that overlap each other, starting as a third ends: the
        // third keeps the whole width.
        QTest::newRow("before two overlapping")
            << QList<CalendarOccurrence>{timed("first", at(2026, 3, 10, 9), at(2026, 3, 10, 10)),
                                         timed("b", at(2026, 3, 10, 10), at(2026, 3, 10, 11)),
                                         timed("c", at(2026, 3, 10, 10), at(2026, 3, 10, 11))}
            << QList<int>{0, 0, 1} << QList<int>{1, 2, 2};
    }
    void touchingBlocksDoNotOverlap()
    {
        QFETCH(QList<CalendarOccurrence>, events);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, counts);
        const QList<CalendarPlaced> placed = calendarLayoutDay(events, at(2026, 3, 10));
        QList<int> placedColumns, placedCounts;
        // The blocks are read in the order the layout returns them. Comparing whole lists also
        // catches a block that is missing or extra.
        for (const CalendarPlaced& block : placed) {
            placedColumns.append(block.column);
            placedCounts.append(block.columns);
        }
        QCOMPARE(placedColumns, columns);
        QCOMPARE(placedCounts, counts);
    }

    void blocksCrossingMidnightShowOnBothDays()
    {
        const CalendarOccurrence night = timed("night", at(2026, 3, 10, 22), at(2026, 3, 11, 2));
        const CalendarOccurrence toMidnight = timed("late", at(2026, 3, 10, 20), at(2026, 3, 11, 0));
        const QList<CalendarPlaced> first = calendarLayoutDay({night, toMidnight}, at(2026, 3, 10));
        QCOMPARE(first.size(), 2);
        // The result is ordered by start, not by input: "late" from 20:00 comes first although
        // "night" was passed first. Both blocks are cut at the day's lower edge, 1152.
        QCOMPARE(first[1].top, 22 * 48.0);
        QCOMPARE(first[1].top + first[1].height, 1152.0);
        QCOMPARE(first[0].top + first[0].height, 1152.0);
        const QList<CalendarPlaced> second = calendarLayoutDay({night, toMidnight}, at(2026, 3, 11));
        // An event that ends at exactly 00:00 takes no part in the day that begins then, so only
        // "night" is left. Its part here runs from 00:00 to 02:00, 2 * 48 = 96 high.
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].occurrence.event.title, QStringLiteral("night"));
        QCOMPARE(second[0].top, 0.0);
        QCOMPARE(second[0].height, 96.0);
    }

    void tapsPickTheHour()
    {
        // The hour is the position divided by 48 and rounded down: 500 / 48 is about 10.4, so 10.
        // 1104 is exactly 23 * 48, the first position of the last hour, and a position above the
        // grid counts as hour 0.
        QCOMPARE(calendarTapHour(500), 10);
        QCOMPARE(calendarTapHour(1104), 23);
        QCOMPARE(calendarTapHour(1151), 23);
        QCOMPARE(calendarTapHour(0), 0);
        QCOMPARE(calendarTapHour(-3), 0);
    }

    void blocksShowWhatFits()
    {
        // With the second value fixed at 13, height decides: 30 has no room for the range, 40
        // holds one title line and the range, and 60 gives the title a second line.
        QCOMPARE(calendarBlockLines(40, 13).titleLines, 1);
        QVERIFY(calendarBlockLines(40, 13).range);
        QVERIFY(!calendarBlockLines(30, 13).range);
        QCOMPARE(calendarBlockLines(60, 13).titleLines, 2);
    }

    void headerFallsBackToShorterLabels()
    {
        // The first two values are the widths of the longer and the shorter label, the third is
        // the room: 80 fits into 90, so choice 0; 100 does not but 40 does, so 1; neither 100 nor
        // 95 fits, so 2, which has the taller header.
        QCOMPARE(calendarHeaderChoice(80, 40, 90), 0);
        QCOMPARE(calendarHeaderChoice(100, 40, 90), 1);
        QCOMPARE(calendarHeaderHeight(1), 32.0);
        QCOMPARE(calendarHeaderChoice(100, 95, 90), 2);
        QCOMPARE(calendarHeaderHeight(2), 44.0);
    }

    void monthRowsFollowTheMonthAndHeight()
    {
        const int sunday = calendarFirstDayOfWeek(QStringLiteral("en_US"));
        // Sunday is 0 here, as calendarWeekStart expects, whereas Qt's own numbering has it as 7.
        QCOMPARE(sunday, 0);
        QCOMPARE(calendarFirstDayOfWeek(QStringLiteral("de_DE")), 1);
        // Any day of the month may be passed. February 2026 starts on a Sunday and its 28 days
        // fill exactly 4 rows; August starts on a Saturday, so 6 leading days + 31 = 37 cells need
        // 6 rows.
        QCOMPARE(calendarMonthWeeks(at(2026, 2, 14), sunday), 4);
        QCOMPARE(calendarMonthWeeks(at(2026, 8, 31), sunday), 6);
        QCOMPARE(calendarMonthWeeks(at(2026, 3, 1), sunday), 5);

        const CalendarMonthGeometry fits = calendarMonthGeometry(5, 500);
        QVERIFY(!fits.scrolling);
        // 93.58 has no exact double value, hence the tolerance.
        QVERIFY(qAbs(fits.rowHeight - 93.58) < 1e-9);
        QCOMPARE(fits.gap, 0.0);
        // Six rows sharing 400 would get under 67 each, so the rows keep a height of 84 and the
        // month scrolls: 6 * 84 = 504 is more than the view holds.
        const CalendarMonthGeometry scrolls = calendarMonthGeometry(6, 400);
        QVERIFY(scrolls.scrolling);
        QCOMPARE(scrolls.rowHeight, 84.0);
        QCOMPARE(scrolls.gap, 16.0);
    }

    void cellsShowWhatFitsAndCountTheRest_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<double>("body");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("more");
        QTest::newRow("two fit") << 2 << 62.0 << 2 << 0;
        // Two rows fit into 62, but once events are left over the count of the rest takes one of
        // them, so one event is shown and two are counted. In each case here shown and more add up
        // to the number of events.
        QTest::newRow("three in two rows") << 3 << 62.0 << 1 << 2;
        QTest::newRow("under one row") << 4 << 21.0 << 0 << 4;
        QTest::newRow("none") << 0 << 10.0 << 0 << 0;
    }
    void cellsShowWhatFitsAndCountTheRest()
    {
        QFETCH(int, events);
        QFETCH(double, body);
        QFETCH(int, shown);
        QFETCH(int, more);
        const CalendarCellFit fit = calendarCellFit(events, body);
        QCOMPARE(fit.shown, shown);
        QCOMPARE(fit.more, more);
    }
};

MERVANTA_TEST_GUILESS_MAIN(CalendarLayoutTest)
#include "tst_calendar_layout.moc"
