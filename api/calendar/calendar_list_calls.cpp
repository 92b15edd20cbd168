#include "api/calendar/calendar_list_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<std::optional<EmailFile>> CalendarListCalls::accessContents(const CalendarList& calendar, const QUuid& entryId)
{
    return CoreCalls::stream<std::optional<EmailFile>>(28, calendar, entryId);
}

Stream<QUuid> CalendarListCalls::addEntry(const CalendarList& calendar, const AddCalendarEntry& entry)
{
    return CoreCalls::stream<QUuid>(29, calendar, entry);
}

Stream<Done> CalendarListCalls::editEntry(const CalendarList& calendar, const CalendarEntry& entry)
{
    return CoreCalls::stream<Done>(30, calendar, entry);
}

Stream<QList<CalendarEntry>> CalendarListCalls::getEntries(const CalendarList& calendar, const QDateTime& start,
                                                           const QDateTime& end)
{
    return CoreCalls::stream<QList<CalendarEntry>>(31, calendar, start, end);
}

Stream<Done> CalendarListCalls::removeEntry(const CalendarList& calendar, const QUuid& entryId)
{
    return CoreCalls::stream<Done>(33, calendar, entryId);
}

} // namespace mervanta
