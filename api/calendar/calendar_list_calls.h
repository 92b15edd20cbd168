#pragma once

#include "api/async/stream.h"
#include "api/calendar/add_calendar_entry.h"
#include "api/calendar/calendar_entry.h"
#include "api/codec/done.h"
#include "api/handles/handle_types.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

namespace mervanta {

// The operations of the calendar store; the store goes first, borrowed.
// All are streams; "one item" streams answer once: take the first item.
class CalendarListCalls {
public:
    // The entry's contents file (its notes are part 0); absent when no
    // entry has that id.
    static Stream<std::optional<EmailFile>> accessContents(const CalendarList& calendar, const QUuid& entryId);
    // Stores a new entry and answers its id.
    static Stream<QUuid> addEntry(const CalendarList& calendar, const AddCalendarEntry& entry);
    // The stored entry with that id takes every field.
    static Stream<Done> editEntry(const CalendarList& calendar, const CalendarEntry& entry);
    // Live: the entries between the two instants, whole, after every change;
    // each range has its own stream.
    static Stream<QList<CalendarEntry>> getEntries(const CalendarList& calendar, const QDateTime& start,
                                                   const QDateTime& end);
    // Deletes the entry.
    static Stream<Done> removeEntry(const CalendarList& calendar, const QUuid& entryId);
};

} // namespace mervanta
