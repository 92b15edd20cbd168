/*
 * Converts stored entries into display events and supplies their sort order and text search.
 * calendarEventMatches lowers only the event's own texts, so the query must go through
 * calendarNormalizedQuery first.
 */
#include "app/calendar/engine/calendar_event.h"

namespace mervanta {

namespace {

bool isMidnight(const QDateTime& local)
{
    return local.time() == QTime(0, 0);
}

} // namespace

CalendarEvent CalendarEvent::fromEntry(const CalendarEntry& entry)
{
    CalendarEvent event;
    event.id = entry.id.toString(QUuid::WithoutBraces);
    event.title = entry.title;
    event.start = entry.start.toLocalTime();
    event.end = entry.end.toLocalTime();
    // Tested on the local times, since midnight depends on the zone. 3 May 00:00 to 5 May 00:00 is
    // all-day; an event of no length at midnight is not.
    event.allDay = event.end > event.start && isMidnight(event.start) && isMidnight(event.end);
    event.location = entry.location.value_or(QString());
    return event;
}

bool calendarOccurrenceBefore(const CalendarOccurrence& a, const CalendarOccurrence& b)
{
    // When the flags differ exactly one is all-day, so a's flag is the answer. Full ties return
    // false at the end, as sorting requires.
    if (a.event.allDay != b.event.allDay)
        return a.event.allDay;
    if (a.start != b.start)
        return a.start < b.start;
    if (a.end != b.end)
        return a.end > b.end;
    return a.event.title.toLower() < b.event.title.toLower();
}

bool calendarEventMatches(const CalendarEvent& event, const QString& loweredQuery)
{
    if (loweredQuery.isEmpty())
        return true;
    return event.title.toLower().contains(loweredQuery) || event.location.toLower().contains(loweredQuery);
}

QString calendarNormalizedQuery(const QString& query)
{
    return query.trimmed().toLower();
}

} // namespace mervanta

#include "moc_calendar_event.cpp"
