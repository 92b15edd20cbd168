#pragma once

// How the calendar store reaches the core library's calendar list: the
// signed-in session's list, asked anew for every operation. Tests put a
// fake in its place. Every call fails at once when nobody is signed in.

#include "api/async/stream.h"
#include "api/calendar/add_calendar_entry.h"
#include "api/calendar/calendar_entry.h"
#include "api/codec/done.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace mervanta {

class CalendarCoreAccess {
public:
    virtual ~CalendarCoreAccess() = default;

    // Whether a session is open now.
    virtual bool signedIn() const = 0;
    // Live: the entries overlapping [from, to), again after every change.
    virtual Stream<QList<CalendarEntry>> entries(const QDateTime& from, const QDateTime& to) = 0;
    virtual Stream<QUuid> addEntry(const AddCalendarEntry& entry) = 0;
    virtual Stream<Done> editEntry(const CalendarEntry& entry) = 0;
    virtual Stream<Done> removeEntry(const QUuid& id) = 0;
    // Part 0 of the entry's contents file: its stored notes. Each step waits
    // at most `wait` for the core's answer. Fails with "Calendar entry not
    // found" or "Calendar notes unreadable".
    virtual QCoro::Task<QByteArray> readNotes(QUuid id, std::chrono::milliseconds wait) = 0;
    // Replaces part 0; fails with "Calendar entry not found" or the core's
    // message.
    virtual QCoro::Task<void> writeNotes(QUuid id, QByteArray bytes, std::chrono::milliseconds wait) = 0;

    // The core library of the signed-in session.
    static std::unique_ptr<CalendarCoreAccess> signedInSession();
};

} // namespace mervanta
