/*
 * Does day, week and month arithmetic by reducing a date-time to its local calendar date, counting
 * on that date and turning the result back into local midnight through calendarMidnight.
 */
#include "app/calendar/engine/calendar_dates.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace mervanta {

QDateTime calendarMidnight(const QDate& date)
{
    // A day whose midnight is skipped by a daylight-saving change starts at
    // the first valid time; QDateTime moves forward on its own.
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

QDateTime calendarMidnight(const QDateTime& dateTime)
{
    return calendarMidnight(dateTime.toLocalTime().date());
}

QDateTime calendarAddDays(const QDateTime& date, int n)
{
    return calendarMidnight(date.toLocalTime().date().addDays(n));
}

int calendarDaysBetween(const QDateTime& a, const QDateTime& b)
{
    const QDate from = a.toLocalTime().date();
    const QDate to = b.toLocalTime().date();
    const QDateTime utcFrom(from, QTime(0, 0), Qt::UTC);
    const QDateTime utcTo(to, QTime(0, 0), Qt::UTC);
    // Two UTC midnights are an exact multiple of 86400 seconds apart. Local midnights across a
    // spring change can be 82800 seconds apart, which this division would turn into 0 days.
    return int(utcFrom.secsTo(utcTo) / 86400);
}

bool calendarSameDay(const QDateTime& a, const QDateTime& b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

QDateTime calendarWeekStart(const QDateTime& date, int firstDay)
{
    const QDate day = date.toLocalTime().date();
    const int weekday = day.dayOfWeek(); // 1 Monday ... 7 Sunday
    const int first = firstDay == 0 ? 7 : firstDay;
    // The remainder can be negative in C++, hence the added 7. For a Wednesday with Sunday first:
    // 3 - 7 = -4, plus 7 is 3, so go back three days.
    const int back = ((weekday - first) % 7 + 7) % 7;
    return calendarMidnight(day.addDays(-back));
}

QDateTime calendarAddMonths(const QDateTime& date, int n)
{
    const QDate day = date.toLocalTime().date();
    // Stepping from the 1st keeps the intermediate date valid; 31 May plus one month goes through
    // 1 June and is clamped to 30 June.
    const QDate target = QDate(day.year(), day.month(), 1).addMonths(n);
    return calendarMidnight(QDate(target.year(), target.month(), std::min(day.day(), target.daysInMonth())));
}

int calendarFirstDayOfWeek(const QString& localeName)
{
    // Qt numbers Sunday 7, which the remainder turns into 0; Monday to Saturday keep 1 to 6.
    return int(QLocale(localeName).firstDayOfWeek()) % 7;
}

} // namespace mervanta
