/*
 * Offers the calendar's layout, date, text and colour helpers as methods of one object for QML.
 * Most of them forward to the engine's plain functions, and the object holds no calendar data. The
 * text methods take the locale as an argument rather than look it up, so the caller decides which
 * locale a text depends on; localeName() reads the current one from the engine's localization
 * scope at each call.
 */
#include "app/calendar/states/calendar_display.h"

#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_layout.h"
#include "app/calendar/engine/calendar_text.h"

#include "app/l10n/localization_scope.h"

namespace mervanta {

CalendarDisplay* CalendarDisplay::create(QQmlEngine* engine, QJSEngine*)
{
    auto* display = new CalendarDisplay(engine);
    // Without a scope the object still works, but no change is announced. The connection ends by
    // itself when either the scope or the display is destroyed.
    if (LocalizationScope* scope = LocalizationScope::ofEngine(engine))
        connect(scope, &LocalizationScope::localizationsChanged, display, &CalendarDisplay::localizationsChanged);
    return display;
}

QString CalendarDisplay::localeName() const
{
    LocalizationScope* scope = LocalizationScope::ofEngine(m_engine);
    const QString name = scope ? scope->localeName() : QString();
    // A missing scope and an empty name both end in this fallback.
    return name.isEmpty() ? QStringLiteral("en_US") : name;
}

int CalendarDisplay::fontSize(double width) const
{
    return calendarEventFontSize(width);
}

QString CalendarDisplay::time(const QDateTime& dateTime, const QString& localeName) const
{
    return calendarTime(dateTime.toLocalTime(), localeName);
}

QString CalendarDisplay::format(const QDateTime& dateTime, const QString& skeleton, const QString& localeName) const
{
    return calendarFormat(dateTime, skeleton, localeName);
}

QString CalendarDisplay::rangeLabel(const QVariantMap& occurrence, const QString& localeName,
                                    const QString& allDayText) const
{
    const CalendarEvent event = calendarEventFromMap(occurrence);
    // The map carries two spans: the event took its own from eventStart and eventEnd, while the
    // label shows the occurrence's start and end.
    const CalendarOccurrence shown{event, occurrence.value(QStringLiteral("start")).toDateTime().toLocalTime(),
                                   occurrence.value(QStringLiteral("end")).toDateTime().toLocalTime()};
    return calendarRangeLabel(shown, localeName, allDayText);
}

QDateTime CalendarDisplay::atHour(const QDateTime& day, int hour) const
{
    // The local date of `day` counts: 23:30 UTC on the 3rd is already the 4th at UTC+2. The hour
    // has to be 0 to 23, since QTime(24, 0) is invalid.
    return QDateTime(day.toLocalTime().date(), QTime(hour, 0), Qt::LocalTime);
}

// `month` counts from 0 as in JavaScript, while QDate counts from 1: 0 is January and 11 is
// December.
QVariantList CalendarDisplay::monthDays(int year, int month, const QString& localeName) const
{
    const QDateTime first = calendarMidnight(QDate(year, month + 1, 1));
    const int firstDay = calendarFirstDayOfWeek(localeName);
    const QDateTime start = calendarWeekStart(first, firstDay);
    const int weeks = calendarMonthWeeks(first, firstDay);
    QVariantList days;
    // Whole weeks are listed, so days of the neighbouring months fill the first and last row,
    // marked by inMonth: 5 weeks give 35 cells.
    for (int i = 0; i < weeks * 7; ++i) {
        const QDateTime day = calendarAddDays(start, i);
        days.append(QVariantMap{{QStringLiteral("date"), day},
                                {QStringLiteral("day"), day.date().day()},
                                {QStringLiteral("inMonth"), day.date().month() == month + 1}});
    }
    return days;
}

QStringList CalendarDisplay::weekdayNames(const QString& localeName) const
{
    // Any fixed date would do, since seven days from a week's start name each weekday once. 10
    // January 2024 is a Wednesday; if weeks start on Monday, the names run from the 8th to the
    // 14th.
    const QDateTime start = calendarWeekStart(calendarMidnight(QDate(2024, 1, 10)), calendarFirstDayOfWeek(localeName));
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names.append(calendarFormat(calendarAddDays(start, i), QStringLiteral("E"), localeName));
    return names;
}

bool CalendarDisplay::sameDay(const QDateTime& a, const QDateTime& b) const
{
    return calendarSameDay(a, b);
}

bool CalendarDisplay::uses24Hour(const QString& localeName) const
{
    return calendarUses24Hour(localeName);
}

int CalendarDisplay::firstDayOfWeek(const QString& localeName) const
{
    return calendarFirstDayOfWeek(localeName);
}

QColor CalendarDisplay::eventSurface(const AppTheme& theme) const
{
    // Alpha is out of 255: 90 is about 35 percent and 38 about 15. The dark theme gets the
    // stronger tint.
    return withAlpha(theme.primary, theme.dark ? 90 : 38);
}

QColor CalendarDisplay::todaySurface(const AppTheme& theme) const
{
    // Less than half the alpha of eventSurface(), so an event still stands out on today's
    // background.
    return withAlpha(theme.primary, theme.dark ? 40 : 18);
}

QColor CalendarDisplay::outsideSurface(const AppTheme& theme) const
{
    if (theme.dark)
        return withAlpha(theme.onSurface, 10);
    // A fully transparent surfaceDim counts as not set, and the plain surface takes its place.
    return theme.surfaceDim.alpha() > 0 ? theme.surfaceDim : theme.surface;
}

// Replaces the alpha instead of scaling it, so a colour that is already half transparent also ends
// at exactly `alpha`.
QColor CalendarDisplay::withAlpha(const QColor& color, int alpha) const
{
    QColor result = color;
    result.setAlpha(alpha);
    return result;
}

} // namespace mervanta

#include "moc_calendar_display.cpp"
