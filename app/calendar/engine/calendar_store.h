#pragma once

// The application's calendar store between the core library's calendar list
// and the calendar views. It keeps live copies of the few ranges the views
// show (at most three, the least recently asked one dropped and its core
// stream cancelled), answers which events overlap a range and match a
// search, in display order, and saves, deletes and reads notes, each core
// answer awaited at most ten seconds on the application clock. The ranges
// are dropped when the session ends, so the next account starts empty.

#include "api/async/stream_subscription.h"
#include "app/calendar/engine/calendar_core_access.h"
#include "app/calendar/engine/calendar_event.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// What save() stores: a new entry (no id) or the entry with that id.
struct CalendarSaveRequest {
    std::optional<QString> id;
    QString title;
    // The empty text is stored as no location.
    QString location;
    QDateTime start;
    QDateTime end;
    // None leaves the stored notes as they are.
    std::optional<QString> notes;
};

class CalendarStore : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kCommandWait{10000};
    static constexpr int kMaxRanges = 3;

    static CalendarStore& instance();

    // The occurrences of the events that overlap [from, to) and whose title
    // or location holds the trimmed query (any case), in display order. Also
    // watches the range (opened after the current call returns); a range
    // without a snapshot yet gives nothing.
    QList<CalendarOccurrence> occurrences(const QDateTime& from, const QDateTime& to, const QString& query = {});

    // Adds (no id) or edits the entry, then writes the notes when given.
    // Answers the entry's id; `added` hears a new entry's id as soon as the
    // core answered it, before the notes are written, so that a caller can
    // retry a failed notes write as an edit of that entry.
    QCoro::Task<QString> save(CalendarSaveRequest request, std::function<void(const QString&)> added = {});
    QCoro::Task<void> remove(QString id);
    QCoro::Task<QString> notes(QString id);

    // Drops every range and cancels its core stream (the session ended).
    void dropRanges();
    // Where the core library is reached (the signed-in session's list by
    // default); tests put a fake in place. Drops the ranges.
    void setCoreAccess(std::unique_ptr<CalendarCoreAccess> access);
    // Ranges in order of last use, oldest first (tests).
    QList<std::pair<QDateTime, QDateTime>> watchedRanges() const;

signals:
    // After every snapshot of any watched range.
    void changed();

private:
    struct Range {
        QDateTime from;
        QDateTime to;
        StreamSubscription subscription;
        // Display events in the order of the last snapshot, one per id.
        QList<CalendarEvent> events;
    };

    CalendarStore();
    std::shared_ptr<Range> watch(const QDateTime& from, const QDateTime& to);
    void subscribe(std::weak_ptr<Range> range);
    void removeRange(const std::shared_ptr<Range>& range);
    CalendarCoreAccess& access();

    std::unique_ptr<CalendarCoreAccess> m_access;
    QList<std::shared_ptr<Range>> m_ranges;
};

} // namespace mervanta
