#pragma once

// The geometry of the calendar views as plain functions: event font sizes,
// the time grid's blocks packed into columns, the grid's header choice, the
// month grid's rows and how many events a month cell shows.

#include "app/calendar/engine/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

inline constexpr double kCalendarHourHeight = 48;
inline constexpr double kCalendarDayHeight = 24 * kCalendarHourHeight;
inline constexpr double kCalendarGutter = 64;
inline constexpr double kCalendarScrollbarGap = 16;
inline constexpr double kCalendarMinBlockHeight = 22;
inline constexpr double kCalendarInitialScroll = 336;
inline constexpr double kCalendarChipHeight = 22;
inline constexpr double kCalendarWeekdayRowHeight = 32.1;
inline constexpr double kCalendarMonthRowHeight = 84;

// round(clamp((width - 100) * 3 / 100 + 11, 11, 14)), halves away from zero.
int calendarEventFontSize(double width);

// One block of one day column of the time grid.
struct CalendarPlaced {
    CalendarOccurrence occurrence;
    // From the day's top, 0 to 1152.
    double top = 0;
    // At least the minimum block height.
    double height = kCalendarMinBlockHeight;
    int column = 0;
    // Columns of the block's cluster, at least 1.
    int columns = 1;
};

// The timed occurrences (in display order) that touch `day`, as blocks
// packed into clusters of columns: sorted by top, taller first on a tie;
// a block takes the first column whose bottom is at or above its top.
QList<CalendarPlaced> calendarLayoutDay(const QList<CalendarOccurrence>& timed, const QDateTime& day);
// The hour a tap at `y` within a day column creates an event at, 0 to 23.
int calendarTapHour(double y);

// What a block of `height` shows at font size `fontSize`.
struct CalendarBlockLines {
    Q_GADGET
    QML_VALUE_TYPE(calendarBlockLines)
    Q_PROPERTY(int titleLines MEMBER titleLines)
    Q_PROPERTY(bool range MEMBER range)

public:
    int titleLines = 1;
    bool range = false;
};
CalendarBlockLines calendarBlockLines(double height, int fontSize);

// The time grid's header labels: 0 "MMMEd" on one line, 1 "E d" on one
// line, 2 "E" and "d" on two lines. `widest` holds, per candidate, the
// widest label of the days; the first that fits `available` is used.
int calendarHeaderChoice(double widestMonthDay, double widestWeekdayDay, double available);
// 32 for a one-line header, 44 for two lines.
double calendarHeaderHeight(int choice);

// The month grid: weeks shown for the focused month, and the rows' sizes.
int calendarMonthWeeks(const QDateTime& focused, int firstDay);
struct CalendarMonthGeometry {
    Q_GADGET
    QML_VALUE_TYPE(calendarMonthGeometry)
    Q_PROPERTY(bool scrolling MEMBER scrolling)
    Q_PROPERTY(double rowHeight MEMBER rowHeight)
    Q_PROPERTY(double gap MEMBER gap)

public:
    bool scrolling = false;
    double rowHeight = kCalendarMonthRowHeight;
    // At the end of the weekday row and the grid while it scrolls.
    double gap = 0;
};
CalendarMonthGeometry calendarMonthGeometry(int weeks, double height);

// A month cell's events: how many chips show and the count of the "more"
// row (0: no more row).
struct CalendarCellFit {
    Q_GADGET
    QML_VALUE_TYPE(calendarCellFit)
    Q_PROPERTY(int shown MEMBER shown)
    Q_PROPERTY(int more MEMBER more)

public:
    int shown = 0;
    int more = 0;
};
CalendarCellFit calendarCellFit(int events, double bodyHeight);

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::CalendarBlockLines)
Q_DECLARE_METATYPE(mervanta::CalendarMonthGeometry)
Q_DECLARE_METATYPE(mervanta::CalendarCellFit)
