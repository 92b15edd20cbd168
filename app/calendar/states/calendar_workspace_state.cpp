/*
 * Keeps the focused day and the mini month's month as midnights, and works out titles, grid bounds
 * and month cells from them on each read. Steps, "today" and a picked day all go through focus(),
 * which normalises the date, stores it and signals; browsing the mini month leaves the focus
 * alone. Today's events are a stored list, refilled when the calendar store changes, while the
 * call flag is read straight from the calling service.
 */
#include "app/calendar/states/calendar_workspace_state.h"

#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/engine/calendar_text.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/clock.h"
#include "app/core/core_service.h"

namespace mervanta {

namespace {

// The month is read in local time, so a UTC value near a month's edge lands in the month the user
// sees: 31 January 23:30 UTC is 1 February at UTC+1 and gives 1 February.
QDateTime firstOfMonth(const QDateTime& date)
{
    const QDate day = date.toLocalTime().date();
    return calendarMidnight(QDate(day.year(), day.month(), 1));
}

} // namespace

CalendarWorkspaceState::CalendarWorkspaceState(QObject* parent) : QObject(parent)
{
    // The focus has to be set first, since the visible month is computed from it.
    m_focused = calendarMidnight(Clock::instance().now());
    m_visibleMonth = firstOfMonth(m_focused);
    connect(&CalendarStore::instance(), &CalendarStore::changed, this, &CalendarWorkspaceState::refreshToday);
    connect(&CallingService::instance(), &CallingService::isInCallChanged, this,
            &CalendarWorkspaceState::inCallChanged);
    // The today list's range is watched once the workspace is built.
    QMetaObject::invokeMethod(this, &CalendarWorkspaceState::refreshToday, Qt::QueuedConnection);
}

void CalendarWorkspaceState::setView(int mode)
{
    // QML passes a plain int, so values outside the enum are dropped here. The range test relies
    // on Month staying first and Agenda last.
    if (mode < Month || mode > Agenda || mode == m_view)
        return;
    m_view = mode;
    emit viewChanged();
}

void CalendarWorkspaceState::setSidebarShown(bool shown)
{
    if (shown == m_sidebarShown)
        return;
    m_sidebarShown = shown;
    emit sidebarShownChanged();
}

void CalendarWorkspaceState::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
}

void CalendarWorkspaceState::setLocaleName(const QString& name)
{
    if (name == m_locale || name.isEmpty())
        return;
    m_locale = name;
    emit localeNameChanged();
    // Neither date moved, but the titles, week start and weekday labels depend on the locale and
    // are announced through these two signals.
    emit focusedDateChanged();
    emit visibleMonthChanged();
}

QString CalendarWorkspaceState::title() const
{
    return calendarFormat(m_focused, QStringLiteral("yMMMM"), m_locale);
}

QString CalendarWorkspaceState::visibleMonthTitle() const
{
    return calendarFormat(m_visibleMonth, QStringLiteral("yMMMM"), m_locale);
}

QDateTime CalendarWorkspaceState::gridFirstDay() const
{
    if (m_view == Day)
        return m_focused;
    return calendarWeekStart(m_focused, calendarFirstDayOfWeek(m_locale));
}

QDateTime CalendarWorkspaceState::agendaTo() const
{
    return calendarAddMonths(m_focused, 1);
}

QVariantList CalendarWorkspaceState::miniCells() const
{
    const QDateTime first = m_visibleMonth;
    const QDateTime start = calendarWeekStart(first, calendarFirstDayOfWeek(m_locale));
    const int days = first.date().daysInMonth();
    // Leading days of the previous month plus the month's length, rounded up to whole weeks: 5
    // leading days and 31 days give (5 + 31 + 6) / 7 = 6 rows, while 0 and 28 give 34 / 7 = 4.
    const int weeks = (calendarDaysBetween(start, first) + days + 6) / 7;
    const QDateTime now = Clock::instance().now();
    QVariantList cells;
    for (int i = 0; i < weeks * 7; ++i) {
        const QDateTime day = calendarAddDays(start, i);
        // Padding cells keep their date but get day 0 and are neither today nor selected, so a day
        // is not marked outside its own month.
        const bool inMonth = day.date().month() == first.date().month();
        cells.append(QVariantMap{{QStringLiteral("date"), day},
                                 {QStringLiteral("day"), inMonth ? day.date().day() : 0},
                                 {QStringLiteral("isToday"), inMonth && calendarSameDay(day, now)},
                                 {QStringLiteral("selected"), inMonth && calendarSameDay(day, m_focused)}});
    }
    return cells;
}

QStringList CalendarWorkspaceState::miniWeekdays() const
{
    // The same week start as in miniCells, which keeps the labels above the right columns.
    const QDateTime start = calendarWeekStart(m_visibleMonth, calendarFirstDayOfWeek(m_locale));
    QStringList labels;
    for (int i = 0; i < 7; ++i)
        labels.append(calendarFormat(calendarAddDays(start, i), QStringLiteral("EEEEE"), m_locale));
    return labels;
}

QDateTime CalendarWorkspaceState::jumpFirst() const
{
    return calendarMidnight(QDate(m_focused.date().year() - 50, 1, 1));
}

QDateTime CalendarWorkspaceState::jumpLast() const
{
    return calendarMidnight(QDate(m_focused.date().year() + 50, 1, 1));
}

bool CalendarWorkspaceState::inCall() const
{
    return CallingService::instance().isInCall();
}

void CalendarWorkspaceState::focus(const QDateTime& date)
{
    const QDateTime day = calendarMidnight(date);
    const QDateTime month = firstOfMonth(day);
    if (day != m_focused) {
        m_focused = day;
        emit focusedDateChanged();
    }
    // A mini month browsed elsewhere is pulled back to the focused month, even when the focused
    // day did not change.
    if (month != m_visibleMonth) {
        m_visibleMonth = month;
        emit visibleMonthChanged();
    } else {
        // The selection ring moves within the month.
        emit visibleMonthChanged();
    }
}

void CalendarWorkspaceState::shift(int step)
{
    switch (m_view) {
    case Week:
        focus(calendarAddDays(m_focused, 7 * step));
        break;
    case Day:
        focus(calendarAddDays(m_focused, step));
        break;
    // Month and Agenda both step by a month; agendaTo() also lies one month after the focus, so
    // the agenda moves on by its own span.
    default:
        focus(calendarAddMonths(m_focused, step));
        break;
    }
}

void CalendarWorkspaceState::goToday()
{
    focus(Clock::instance().now());
}

void CalendarWorkspaceState::showDay(const QDateTime& date)
{
    setView(Day);
    focus(date);
}

void CalendarWorkspaceState::shiftVisibleMonth(int step)
{
    // The focus stays put, so a browsed month without the focused day shows no selected cell.
    m_visibleMonth = firstOfMonth(calendarAddMonths(m_visibleMonth, step));
    emit visibleMonthChanged();
}

QDateTime CalendarWorkspaceState::newEventStart() const
{
    return nineOn(m_focused);
}

QDateTime CalendarWorkspaceState::nineOn(const QDateTime& day) const
{
    // Built from the wall clock and not as midnight plus nine hours, so it is still 09:00 on a day
    // when the clocks change.
    return QDateTime(day.toLocalTime().date(), QTime(9, 0), Qt::LocalTime);
}

void CalendarWorkspaceState::refreshToday()
{
    const QDateTime today = calendarMidnight(Clock::instance().now());
    QVariantList events;
    for (const CalendarOccurrence& occurrence :
         CalendarStore::instance().occurrences(today, calendarAddDays(today, 1)))
        events.append(calendarOccurrenceMap(occurrence));
    // The store's signal may concern another day; comparing first spares the views a rebuild for
    // an equal list.
    if (events != m_todayEvents) {
        m_todayEvents = events;
        emit todayEventsChanged();
    }
}

} // namespace mervanta

#include "moc_calendar_workspace_state.cpp"
