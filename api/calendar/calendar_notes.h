#pragma once

#include "api/handles/handle_types.h"

#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

namespace mervanta {

// The notes of a calendar entry: part 0 of the entry's contents file, UTF-8
// text. Each operation fetches a fresh contents file and fails with a
// MervantaError whose message the calendar shows.
class CalendarNotes {
public:
    static constexpr const char* kEntryNotFound = "Calendar entry not found";
    static constexpr const char* kNotesUnreadable = "Calendar notes unreadable";

    // The notes, malformed UTF-8 replaced; fails with "Calendar entry not
    // found" when no entry has the id and "Calendar notes unreadable" for any
    // other failure to read them.
    static QCoro::Task<QString> read(CalendarList calendar, QUuid entryId);
    // Replaces the notes; fails with "Calendar entry not found" when no entry
    // has the id, with the result error's message when the core refuses the
    // write, and with the core's error otherwise.
    static QCoro::Task<void> write(CalendarList calendar, QUuid entryId, QString notes);
};

} // namespace mervanta
