/*
 * Turns each calendar operation into a stream of one core function, with the store as first
 * argument and the operation's own values after it. The id that addEntry's stream answers is what
 * the calls on a single entry later use to name it.
 */
#include "api/calendar/calendar_list_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<std::optional<EmailFile>> CalendarListCalls::accessContents(const CalendarList& calendar, const QUuid& entryId)
{
    return CoreCalls::stream<std::optional<EmailFile>>(fn::CalendarList_accessContents, calendar, entryId);
}

Stream<QUuid> CalendarListCalls::addEntry(const CalendarList& calendar, const AddCalendarEntry& entry)
{
    return CoreCalls::stream<QUuid>(fn::CalendarList_addEntry, calendar, entry);
}

Stream<Done> CalendarListCalls::editEntry(const CalendarList& calendar, const CalendarEntry& entry)
{
    // The id inside the entry selects the stored one, so no separate id is sent.
    return CoreCalls::stream<Done>(fn::CalendarList_editEntry, calendar, entry);
}

Stream<QList<CalendarEntry>> CalendarListCalls::getEntries(const CalendarList& calendar, const QDateTime& start,
                                                           const QDateTime& end)
{
    // Both bounds have the same type, so swapping them would still compile.
    return CoreCalls::stream<QList<CalendarEntry>>(fn::CalendarList_getEntries, calendar, start, end);
}

Stream<Done> CalendarListCalls::removeEntry(const CalendarList& calendar, const QUuid& entryId)
{
    return CoreCalls::stream<Done>(fn::CalendarList_removeEntry, calendar, entryId);
}

} // namespace mervanta
