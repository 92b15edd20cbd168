/*
 * Computes sizes and positions for the calendar views from plain numbers and dates. The day layout
 * clips events to the day, sorts them by top edge and walks them once, placing overlapping ones
 * side by side in columns. The remaining functions choose font sizes, header forms, month rows and
 * how many events a cell can show.
 */
#include "app/calendar/engine/calendar_layout.h"

#include "app/calendar/engine/calendar_dates.h"

#include <algorithm>
#include <cmath>

namespace mervanta {

int calendarEventFontSize(double width)
{
    // Widths up to 100 give 11 and from 200 on give 14; between them 150 gives 12.5, rounded to
    // 13.
    return int(std::round(std::clamp((width - 100) * 3 / 100 + 11, 11.0, 14.0)));
}

namespace {

double minutesDown(const QDateTime& local)
{
    const QTime t = local.time();
    return (t.hour() * 60 + t.minute()) * kCalendarHourHeight / 60;
}

// The column count is known only once a cluster is complete, so it is written into the blocks
// here, and every block of the cluster gets the same count.
void closeCluster(QList<CalendarPlaced>& cluster, qsizetype columns, QList<CalendarPlaced>& result)
{
    for (CalendarPlaced& placed : cluster) {
        placed.columns = int(columns);
        result.append(std::move(placed));
    }
    cluster.clear();
}

} // namespace

QList<CalendarPlaced> calendarLayoutDay(const QList<CalendarOccurrence>& timed, const QDateTime& day)
{
    const QDateTime dayStart = calendarMidnight(day);
    const QDateTime dayEnd = calendarAddDays(day, 1);
    QList<CalendarPlaced> blocks;
    for (const CalendarOccurrence& occurrence : timed) {
        if (!(occurrence.start < dayEnd && occurrence.end > dayStart))
            continue;
        CalendarPlaced placed;
        placed.occurrence = occurrence;
        // An event from 22:00 to 02:00 runs to the bottom of its first day and starts at 0 on the
        // second.
        placed.top = occurrence.start < dayStart ? 0 : minutesDown(occurrence.start.toLocalTime());
        const double bottom = occurrence.end >= dayEnd ? kCalendarDayHeight : minutesDown(occurrence.end.toLocalTime());
        // The minimum height is applied before columns are assigned, so overlap is judged on the
        // drawn height rather than on the event's duration.
        placed.height = std::max(bottom - placed.top, kCalendarMinBlockHeight);
        blocks.append(std::move(placed));
    }
    // The walk below relies on ascending tops. Of blocks with the same top the taller comes first
    // and so gets the column further left; full ties keep their input order.
    std::stable_sort(blocks.begin(), blocks.end(), [](const CalendarPlaced& a, const CalendarPlaced& b) {
        if (a.top != b.top)
            return a.top < b.top;
        return a.height > b.height;
    });

    QList<CalendarPlaced> result;
    result.reserve(blocks.size());
    QList<CalendarPlaced> cluster;
    QList<double> columnBottoms;
    double clusterBottom = 0;
    for (CalendarPlaced& block : blocks) {
        // A block at or below the lowest bottom so far overlaps nothing in the cluster, so a new
        // one begins. Given 9-12, 10-11 and 11-12, none raised to the minimum height, the columns
        // are 0, 1 and 1 with a count of 2; a block at 12 starts afresh.
        if (!cluster.isEmpty() && block.top >= clusterBottom) {
            closeCluster(cluster, columnBottoms.size(), result);
            columnBottoms.clear();
            clusterBottom = 0;
        }
        // Reuses the leftmost column whose last block ends at or above this top; touching edges do
        // not count as overlap.
        const auto free = std::find_if(columnBottoms.begin(), columnBottoms.end(),
                                       [&](double bottom) { return bottom <= block.top; });
        if (free != columnBottoms.end()) {
            block.column = int(free - columnBottoms.begin());
            *free = block.top + block.height;
        } else {
            block.column = int(columnBottoms.size());
            columnBottoms.append(block.top + block.height);
        }
        clusterBottom = std::max(clusterBottom, block.top + block.height);
        cluster.append(std::move(block));
    }
    // No later block closes the last cluster, so it is done here; for an empty day this adds
    // nothing.
    closeCluster(cluster, columnBottoms.size(), result);
    return result;
}

int calendarTapHour(double y)
{
    // A tap above the grid counts as hour 0, and one on or past the bottom edge as 23.
    return std::clamp(int(std::floor(y / kCalendarHourHeight)), 0, 23);
}

CalendarBlockLines calendarBlockLines(double height, int fontSize)
{
    const double titleLine = fontSize * 1.3;
    const double rangeLine = std::max(fontSize - 1, 11) * 1.3;
    const double room = height - 6;
    return {room >= 2 * titleLine + rangeLine ? 2 : 1, room >= titleLine + rangeLine};
}

int calendarHeaderChoice(double widestMonthDay, double widestWeekdayDay, double available)
{
    if (widestMonthDay <= available)
        return 0;
    if (widestWeekdayDay <= available)
        return 1;
    // The last form is the fallback and is not measured against the available width;
    // calendarHeaderHeight gives it a taller header.
    return 2;
}

double calendarHeaderHeight(int choice)
{
    return choice == 2 ? 44 : 32;
}

int calendarMonthWeeks(const QDateTime& focused, int firstDay)
{
    const QDate day = focused.toLocalTime().date();
    const QDateTime first = calendarMidnight(QDate(day.year(), day.month(), 1));
    const QDateTime start = calendarWeekStart(first, firstDay);
    // Adding 6 rounds up to whole weeks. A 31-day month starting 5 days into the week gives (5 +
    // 31 + 6) / 7 = 6 rows.
    return (calendarDaysBetween(start, first) + day.daysInMonth() + 6) / 7;
}

CalendarMonthGeometry calendarMonthGeometry(int weeks, double height)
{
    const double grid = height - kCalendarWeekdayRowHeight;
    CalendarMonthGeometry geometry;
    // The half unit keeps a fractional height from causing scrolling. When scrolling, rowHeight
    // stays at the struct's default; otherwise the rows share the grid evenly, with a guard
    // against zero weeks.
    geometry.scrolling = kCalendarMonthRowHeight * weeks > grid + 0.5;
    if (geometry.scrolling) {
        geometry.gap = kCalendarScrollbarGap;
    } else {
        geometry.rowHeight = weeks > 0 ? grid / weeks : grid;
    }
    return geometry;
}

CalendarCellFit calendarCellFit(int events, double bodyHeight)
{
    const int rows = int(std::floor(bodyHeight / kCalendarChipHeight));
    if (events > rows) {
        // On overflow one row is kept free of events: with 3 rows, 5 events give 2 shown and 3
        // hidden, while 3 events all fit. With no rows at all, every event is hidden.
        const int shown = std::max(rows - 1, 0);
        return {shown, events - shown};
    }
    return {events, 0};
}

} // namespace mervanta

#include "moc_calendar_layout.cpp"
