#pragma once

// The calendar's date and time texts in the locale's patterns (ICU
// skeletons, ASCII digits), and occurrences as the maps the views read.

#include "app/calendar/engine/calendar_event.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace mervanta {

// `dateTime` with the locale's best pattern for an ICU skeleton ("MMMd",
// "MMMEd", "yMMMM", "E", "EEEEE").
QString calendarFormat(const QDateTime& dateTime, const QString& skeleton, const QString& localeName);
// Whether the locale writes times on a 24-hour clock.
bool calendarUses24Hour(const QString& localeName);
// Hour and minute in the locale's time format, seconds dropped.
QString calendarTime(const QDateTime& dateTime, const QString& localeName);
// `allDayText` for an all-day event; "9:00 AM - 10:00 AM" within one day;
// else both ends with their "MMMd" dates. The stored (exclusive) end shows.
QString calendarRangeLabel(const CalendarOccurrence& occurrence, const QString& localeName,
                           const QString& allDayText);

// {id, title, location, allDay, start, end, eventStart, eventEnd}.
QVariantMap calendarOccurrenceMap(const CalendarOccurrence& occurrence);
// The event of such a map.
CalendarEvent calendarEventFromMap(const QVariantMap& map);

} // namespace mervanta
