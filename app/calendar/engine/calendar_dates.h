#pragma once

// Calendar arithmetic on local calendar dates. Every view works in whole
// local days; these helpers keep the time of day and daylight-saving
// changes out of the counting.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace mervanta {

// Local midnight (00:00) of `date`'s day.
QDateTime calendarMidnight(const QDate& date);
QDateTime calendarMidnight(const QDateTime& dateTime);
// Midnight of the day `n` days after `date`'s day (n may be negative); the
// time of day is dropped, months and years roll over.
QDateTime calendarAddDays(const QDateTime& date, int n);
// Whole days from a's calendar date to b's, counted on the dates taken as
// UTC midnights (a daylight-saving change never makes it off by one);
// negative when b is earlier.
int calendarDaysBetween(const QDateTime& a, const QDateTime& b);
bool calendarSameDay(const QDateTime& a, const QDateTime& b);
// Midnight of the first day of the week that holds `date`; `firstDay` is
// 0 (Sunday) to 6 (Saturday).
QDateTime calendarWeekStart(const QDateTime& date, int firstDay);
// The same day `n` months later at midnight, the day clamped to the target
// month's length (31 January + 1 month is the last day of February).
QDateTime calendarAddMonths(const QDateTime& date, int n);
// The locale's first day of the week, 0 (Sunday) to 6 (Saturday).
int calendarFirstDayOfWeek(const QString& localeName);

} // namespace mervanta
