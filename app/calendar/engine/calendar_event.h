#pragma once

// The calendar's display model: an event built from a stored entry, its one
// occurrence, and the order and search rules every view shares. There is no
// recurrence: an event occurs once, from its start to its (exclusive) end.

#include "api/calendar/calendar_entry.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace mervanta {

// How a calendar event repeats; only `none` is ever stored or shown.
enum class CalendarRepeat { none };

// The four ways the workspace shows time, in menu order.
enum class CalendarViewMode { month, week, day, agenda };

struct CalendarEvent {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QDateTime start MEMBER start)
    Q_PROPERTY(QDateTime end MEMBER end)
    Q_PROPERTY(bool allDay MEMBER allDay)
    Q_PROPERTY(QString location MEMBER location)

public:
    // The entry's id as the core writes it (lower case, no braces).
    QString id;
    QString title;
    // Local date-times; `end` is exclusive.
    QDateTime start;
    QDateTime end;
    // From midnight to a later midnight.
    bool allDay = false;
    // Empty when the entry has none.
    QString location;
    CalendarRepeat repeat = CalendarRepeat::none;

    // Built from a stored entry: instants in local time, all-day derived.
    static CalendarEvent fromEntry(const CalendarEntry& entry);
    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

struct CalendarOccurrence {
    Q_GADGET
    Q_PROPERTY(mervanta::CalendarEvent event MEMBER event)
    Q_PROPERTY(QDateTime start MEMBER start)
    Q_PROPERTY(QDateTime end MEMBER end)

public:
    CalendarEvent event;
    QDateTime start;
    QDateTime end;

    // Strictly overlapping: an occurrence that ends exactly at `from` or
    // starts exactly at `to` does not overlap.
    bool overlaps(const QDateTime& from, const QDateTime& to) const { return start < to && end > from; }
    friend bool operator==(const CalendarOccurrence&, const CalendarOccurrence&) = default;
};

// Display order: all-day first, earlier start, later end, then the title
// lower-cased (code units).
bool calendarOccurrenceBefore(const CalendarOccurrence& a, const CalendarOccurrence& b);
// Whether the event matches a search already trimmed and lower-cased
// (empty matches everything): title or location contains it.
bool calendarEventMatches(const CalendarEvent& event, const QString& loweredQuery);
// The search text as the views give it: surrounding white space removed,
// lower-cased.
QString calendarNormalizedQuery(const QString& query);

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::CalendarEvent)
Q_DECLARE_METATYPE(mervanta::CalendarOccurrence)
