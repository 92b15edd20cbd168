/*
 * Presents the weeks around a focused month as a flat list with one row per day. A rebuild works
 * out the first day shown and the number of weeks, fetches the occurrences of that range once and
 * spreads them over the day cells inside a model reset. data() then derives dates from the row
 * number and reads the prepared cells. Input setters and store changes trigger a rebuild only
 * after the first one has run, normally from componentComplete().
 */
#include "app/calendar/states/calendar_month_model.h"

#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_layout.h"
#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/engine/calendar_text.h"
#include "app/core/clock.h"

#include <algorithm>

namespace mervanta {

CalendarMonthModel::CalendarMonthModel(QObject* parent) : QAbstractListModel(parent)
{
    m_focused = calendarMidnight(Clock::instance().now());
    connect(&CalendarStore::instance(), &CalendarStore::changed, this, [this] {
        if (m_ready)
            rebuild();
    });
}

// Another day in the same month also rebuilds, as the comparison covers the full date and time.
void CalendarMonthModel::setFocusedDate(const QDateTime& date)
{
    if (date == m_focused)
        return;
    m_focused = date;
    changedInput();
}

void CalendarMonthModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    changedInput();
}

void CalendarMonthModel::setLocaleName(const QString& name)
{
    if (name == m_locale || name.isEmpty())
        return;
    m_locale = name;
    changedInput();
}

void CalendarMonthModel::componentComplete()
{
    rebuild();
}

// Signals the input at once but leaves the cells alone until the model is ready, so the initial
// property values lead to a single build.
void CalendarMonthModel::changedInput()
{
    emit inputsChanged();
    if (m_ready)
        rebuild();
}

void CalendarMonthModel::rebuild()
{
    m_ready = true;
    const int firstDay = calendarFirstDayOfWeek(m_locale);
    const QDate focused = m_focused.toLocalTime().date();
    const QDateTime first = calendarMidnight(QDate(focused.year(), focused.month(), 1));
    // The grid usually begins before the 1st. For June 2025 with weeks starting on Monday it
    // begins on 26 May and needs 6 weeks, so 42 cells.
    m_start = calendarWeekStart(first, firstDay);
    m_weeks = calendarMonthWeeks(first, firstDay);
    // Kept for data(), so all rows compare with the same moment, that of the last rebuild.
    m_today = Clock::instance().now();
    const QDateTime end = calendarAddDays(m_start, m_weeks * 7);
    const QList<CalendarOccurrence> all = CalendarStore::instance().occurrences(m_start, end, m_query);

    beginResetModel();
    m_cells = QList<QList<CalendarOccurrence>>(m_weeks * 7);
    // Each occurrence goes to the cells of the days it overlaps, keeping the
    // store's order.
    for (const CalendarOccurrence& occurrence : all) {
        // An occurrence that began before the grid gives a negative distance; it is clamped so
        // that filling starts at the first cell.
        const int firstCell = std::max(0, calendarDaysBetween(m_start, occurrence.start));
        for (int cell = firstCell; cell < m_cells.size(); ++cell) {
            const QDateTime dayStart = calendarAddDays(m_start, cell);
            // The occurrence begins on a later day than this cell, so the search moves on to the
            // next cell.
            if (occurrence.start >= calendarAddDays(dayStart, 1))
                continue;
            // Cells run forward in time and the occurrence has already begun, so the first day
            // without overlap means that no later one can match.
            if (!occurrence.overlaps(dayStart, calendarAddDays(dayStart, 1)))
                break;
            m_cells[cell].append(occurrence);
        }
    }
    m_weekdays.clear();
    // Taken from the first seven days of the grid, so the headings line up with the columns
    // whatever day the locale's week starts on.
    for (int i = 0; i < 7; ++i)
        m_weekdays.append(calendarFormat(calendarAddDays(m_start, i), QStringLiteral("E"), m_locale));
    endResetModel();
    // Follows the end of the reset, so listeners that read weeks or weekdays find rows that match
    // them.
    emit rebuilt();
}

// The list is flat: a valid parent is a day, which has no children.
int CalendarMonthModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant CalendarMonthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    // The row is the distance in days from the first cell: with a grid that starts on 26 May, row
    // 6 is 1 June.
    const QDateTime day = calendarAddDays(m_start, index.row());
    switch (role) {
    case DateRole:
        return day;
    case DayNumberRole:
        return day.date().day();
    case TodayRole:
        return calendarSameDay(day, m_today);
    case InMonthRole:
        // Comparing the month without the year is enough, because the extra days come only from
        // the weeks at either edge of the month.
        return day.date().month() == m_focused.toLocalTime().date().month();
    // The maps are built anew on each request; EventCountRole gives the number without that work.
    case EventsRole: {
        QVariantList events;
        for (const CalendarOccurrence& occurrence : m_cells[index.row()])
            events.append(calendarOccurrenceMap(occurrence));
        return events;
    }
    case EventCountRole:
        return int(m_cells[index.row()].size());
    default:
        return {};
    }
}

// These are the names under which delegates read the roles, so renaming one breaks the views that
// use it.
QHash<int, QByteArray> CalendarMonthModel::roleNames() const
{
    return {{DateRole, "date"},       {DayNumberRole, "dayNumber"}, {TodayRole, "isToday"},
            {InMonthRole, "inMonth"}, {EventsRole, "events"},       {EventCountRole, "eventCount"}};
}

// The week count is 0 until the first rebuild, and the layout function is not called for that
// case; a default geometry is returned.
CalendarMonthGeometry CalendarMonthModel::geometry(int weeks, double height) const
{
    return weeks > 0 ? calendarMonthGeometry(weeks, height) : CalendarMonthGeometry{};
}

CalendarCellFit CalendarMonthModel::cellFit(int events, double height) const
{
    return calendarCellFit(events, height);
}

} // namespace mervanta

#include "moc_calendar_month_model.cpp"
