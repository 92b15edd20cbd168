/*
 * Holds the editable fields of one calendar event and turns them into store requests. Dates and
 * times of day are kept apart, and start() and end() join them on demand, so validity and the save
 * request are computed from the same values. Opening fills the fields, the setters and picks
 * change them, and one shared changed() signal announces it all. Loading, saving and deleting run
 * as coroutines that can outlive the object, so each one checks a QPointer after its wait. Save
 * and delete share m_saving while they run and m_done once one has succeeded.
 */
#include "app/calendar/states/calendar_event_dialog_state.h"

#include "api/async/detached_task.h"
#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/engine/calendar_text.h"
#include "app/core/clock.h"

#include <QPointer>

#include <algorithm>

namespace mervanta {

namespace {

// Joins the local calendar day of `date` with `time`; any time of day that `date` carries is
// dropped.
QDateTime at(const QDateTime& date, QTime time)
{
    return QDateTime(date.toLocalTime().date(), time, Qt::LocalTime);
}

// Cuts seconds and milliseconds, so 10:15:42 becomes 10:15, the precision that startMinutes() and
// endMinutes() report.
QTime hourAndMinute(const QDateTime& dateTime)
{
    const QTime t = dateTime.toLocalTime().time();
    return QTime(t.hour(), t.minute());
}

} // namespace

CalendarEventDialogState::CalendarEventDialogState(QObject* parent) : QObject(parent)
{
    // Starts as a new event today at 9:00, so the fields hold a usable range before anything is
    // opened.
    openNew(QDateTime(Clock::instance().now().date(), QTime(9, 0), Qt::LocalTime));
}

// The end is one hour after the start and may fall on the next day: 23:30 gives an end date of
// tomorrow at 00:30. For an all-day event the end date stays on the start's day, because end()
// adds the extra day itself.
void CalendarEventDialogState::openNew(const QDateTime& start, bool allDay)
{
    const QDateTime local = start.toLocalTime();
    const QDateTime end = local.addSecs(3600);
    m_eventId.reset();
    m_loadedNotes.reset();
    m_done = false;
    m_editing = false;
    m_title.clear();
    m_location.clear();
    m_notes.clear();
    m_allDay = allDay;
    m_startDate = calendarMidnight(local);
    m_startTime = hourAndMinute(local);
    m_endDate = allDay ? m_startDate : calendarMidnight(end);
    m_endTime = hourAndMinute(end);
    emit changed();
}

void CalendarEventDialogState::openEvent(const QVariantMap& occurrence)
{
    const CalendarEvent event = calendarEventFromMap(occurrence);
    // Set before the notes are requested, since loadNotes() compares its own id with this one to
    // tell whether its result is still wanted.
    m_eventId = event.id;
    m_done = false;
    m_editing = true;
    m_loadedNotes.reset();
    m_title = event.title;
    m_location = event.location;
    m_notes.clear();
    m_allDay = event.allDay;
    m_startDate = calendarMidnight(event.start);
    m_startTime = hourAndMinute(event.start);
    if (event.allDay) {
        // The stored end is exclusive while the field shows the last day covered: an event from
        // the 10th to midnight of the 12th shows the 11th. end() adds the day back.
        m_endDate = calendarAddDays(calendarMidnight(event.end), -1);
        // Not part of an all-day range, but it becomes the end time if all day is switched off.
        // The modulo keeps the hour valid: 23 gives 0, not 24.
        m_endTime = QTime((m_startTime.hour() + 1) % 24, 0);
    } else {
        m_endDate = calendarMidnight(event.end);
        m_endTime = hourAndMinute(event.end);
    }
    emit changed();
    DetachedTask::start(loadNotes(event.id));
}

// Takes the id by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<void> CalendarEventDialogState::loadNotes(QString id)
{
    QPointer<CalendarEventDialogState> self(this);
    try {
        QCoro::Task<QString> reading = CalendarStore::instance().notes(id);
        const QString notes = co_await std::move(reading);
        // The dialog may be gone, or opened for something else, by the time the notes arrive; late
        // notes must not land in another event's fields.
        if (!self || self->m_eventId != id)
            co_return;
        // Makes notesReady() true and is the baseline that runSave() compares against.
        self->m_loadedNotes = notes;
        self->m_notes = notes;
        emit self->changed();
    } catch (...) {
        // The notes field stays disabled; saving leaves the stored notes.
    }
}

void CalendarEventDialogState::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void CalendarEventDialogState::setLocation(const QString& location)
{
    if (location == m_location)
        return;
    m_location = location;
    emit changed();
}

void CalendarEventDialogState::setNotes(const QString& notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes;
    emit changed();
}

// The times of day are left alone, so switching all day on and off again brings them back.
void CalendarEventDialogState::setAllDay(bool allDay)
{
    if (allDay == m_allDay)
        return;
    m_allDay = allDay;
    // pickEndDate() accepts a date before the start, so the end date is pulled up to the start
    // date here.
    if (m_endDate < m_startDate)
        m_endDate = m_startDate;
    emit changed();
}

QDateTime CalendarEventDialogState::start() const
{
    return m_allDay ? m_startDate : at(m_startDate, m_startTime);
}

// Exclusive end: when the first and last day are both the 10th, this is midnight of the 11th, so a
// one-day event still passes validRange().
QDateTime CalendarEventDialogState::end() const
{
    return m_allDay ? calendarAddDays(m_endDate, 1) : at(m_endDate, m_endTime);
}

// Shifts the end along with the start. A 9:00 to 10:30 event moved to 14:00 ends at 15:30, and
// moved to 23:00 it ends at 00:30 the next day.
void CalendarEventDialogState::moveStart(const QDateTime& date, QTime time)
{
    // Both lengths must be read before the start fields are overwritten, as start() and end()
    // derive from them.
    const qint64 duration = start().msecsTo(end());
    const int days = calendarDaysBetween(m_startDate, m_endDate);
    m_startDate = calendarMidnight(date);
    m_startTime = time;
    if (m_allDay) {
        // All-day events keep their number of days; an end before the start counts as zero days,
        // which gives a single day.
        m_endDate = calendarAddDays(m_startDate, std::max(days, 0));
    } else {
        const QDateTime newEnd = at(m_startDate, m_startTime).addMSecs(duration);
        m_endDate = calendarMidnight(newEnd);
        m_endTime = hourAndMinute(newEnd);
    }
    emit changed();
}

void CalendarEventDialogState::pickStartDate(const QDateTime& date)
{
    moveStart(date, m_startTime);
}

void CalendarEventDialogState::pickStartTime(int hour, int minute)
{
    moveStart(m_startDate, QTime(hour, minute));
}

// The date is not clamped: an end that is not after the start makes validRange() false, which
// turns canSave() off until it is corrected.
void CalendarEventDialogState::pickEndDate(const QDateTime& date)
{
    m_endDate = calendarMidnight(date);
    emit changed();
}

void CalendarEventDialogState::pickEndTime(int hour, int minute)
{
    m_endTime = QTime(hour, minute);
    emit changed();
}

void CalendarEventDialogState::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit changed();
}

// m_done is set before m_saving is cleared and before any signal, so a listener never sees
// canSave() or canRemove() true between the two.
void CalendarEventDialogState::finish()
{
    m_done = true;
    m_saving = false;
    emit changed();
    emit closeRequested();
}

// The condition is tested here as well, so a call that arrives while a save runs or after one
// succeeded starts nothing.
void CalendarEventDialogState::save()
{
    if (!canSave())
        return;
    DetachedTask::start(runSave());
}

// The request is built from the fields before the first wait, so edits made while the store works
// do not change what is being saved.
QCoro::Task<void> CalendarEventDialogState::runSave()
{
    QPointer<CalendarEventDialogState> self(this);
    const QString notes = m_notes.trimmed();
    setSaving(true);
    std::optional<QString> write;
    // A new event's first notes, or notes that differ from those loaded;
    // notes that failed to load are never written over.
    const std::optional<QString> before = m_editing ? m_loadedNotes : std::optional<QString>(QString());
    // For a new event with blank notes the trimmed text equals the empty baseline, so `write`
    // stays unset and no notes are sent.
    if (before && notes != *before)
        write = notes;
    CalendarSaveRequest request{m_eventId, m_title.trimmed(), m_location.trimmed(), start(), end(), write};
    try {
        // Named: g++ 12 destroys a temporary held across a suspension twice.
        std::function<void(const QString&)> heard = [self](const QString& added) {
            if (self)
                self->m_eventId = added;
        };
        QCoro::Task<QString> saving = CalendarStore::instance().save(request, std::move(heard));
        const QString id = co_await std::move(saving);
        if (!self)
            co_return;
        self->m_eventId = id;
        self->finish();
    } catch (...) {
        // Only the saving flag is reset; the fields stay as typed, ready for another try.
        if (self)
            self->setSaving(false);
    }
}

void CalendarEventDialogState::remove()
{
    if (!canRemove())
        return;
    DetachedTask::start(runRemove());
}

QCoro::Task<void> CalendarEventDialogState::runRemove()
{
    QPointer<CalendarEventDialogState> self(this);
    setSaving(true);
    try {
        // The id is present here: canRemove() requires m_editing, which only openEvent() sets,
        // together with the id.
        QCoro::Task<void> removing = CalendarStore::instance().remove(*m_eventId);
        co_await std::move(removing);
        if (self)
            self->finish();
    } catch (...) {
        if (self)
            self->setSaving(false);
    }
}

} // namespace mervanta

#include "moc_calendar_event_dialog_state.cpp"
