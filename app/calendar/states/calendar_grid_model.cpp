/*
 * Turns the store's occurrences for a run of consecutive days into the lists a time grid draws.
 * The setters announce a changed input and rebuild only once the model is ready, which the first
 * rebuild() makes it; changes in the store follow the same rule. A rebuild splits the occurrences
 * into all-day and timed ones, lays out the timed ones per day and stores the result both as maps
 * for views and as plain placed blocks. The remaining methods answer measuring and tap questions
 * from the current days.
 */
#include "app/calendar/states/calendar_grid_model.h"

#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/engine/calendar_text.h"
#include "app/core/clock.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>

namespace mervanta {

CalendarGridModel::CalendarGridModel(QObject* parent) : QObject(parent)
{
    m_first = calendarMidnight(Clock::instance().now());
    // Passing `this` as the context ends the connection when the model is destroyed, as the store
    // is a separate shared object.
    connect(&CalendarStore::instance(), &CalendarStore::changed, this, [this] {
        if (m_ready)
            rebuild();
    });
}

void CalendarGridModel::setFirstDay(const QDateTime& day)
{
    if (day == m_first)
        return;
    m_first = day;
    changedInput();
}

// Counts below 1 are ignored and the previous count stays, so the grid has at least one day.
void CalendarGridModel::setDayCount(int count)
{
    if (count == m_count || count < 1)
        return;
    m_count = count;
    changedInput();
}

void CalendarGridModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    changedInput();
}

// An empty name is ignored, which keeps the last usable locale for the labels.
void CalendarGridModel::setLocaleName(const QString& name)
{
    if (name == m_locale || name.isEmpty())
        return;
    m_locale = name;
    changedInput();
}

void CalendarGridModel::componentComplete()
{
    rebuild();
}

// Before the model is ready this only signals, so setting several properties at creation costs one
// rebuild in componentComplete() and not one for each property.
void CalendarGridModel::changedInput()
{
    emit inputsChanged();
    if (m_ready)
        rebuild();
}

void CalendarGridModel::rebuild()
{
    // Set here and not in componentComplete(), so a direct call from C++ also switches on the
    // later automatic rebuilds.
    m_ready = true;
    // setFirstDay() stores the value as given, possibly with a time of day, so the range is
    // aligned to midnight here.
    const QDateTime first = calendarMidnight(m_first);
    const QList<CalendarOccurrence> all =
        CalendarStore::instance().occurrences(first, calendarAddDays(first, m_count), m_query);
    QList<CalendarOccurrence> allDay;
    QList<CalendarOccurrence> timed;
    // Each occurrence lands in exactly one of the two lists, and the store's order is kept within
    // each.
    for (const CalendarOccurrence& occurrence : all)
        (occurrence.event.allDay ? allDay : timed).append(occurrence);
    const QDateTime now = Clock::instance().now();

    m_days.clear();
    m_placed.clear();
    m_hasAllDay = !allDay.isEmpty();
    for (int i = 0; i < m_count; ++i) {
        const QDateTime day = calendarAddDays(first, i);
        const QDateTime next = calendarAddDays(first, i + 1);
        QVariantList dayAllDay;
        for (const CalendarOccurrence& occurrence : allDay) {
            // An all-day occurrence that spans several days is repeated in every day it overlaps.
            if (occurrence.overlaps(day, next))
                dayAllDay.append(calendarOccurrenceMap(occurrence));
        }
        QList<CalendarPlaced> placed = calendarLayoutDay(timed, day);
        QVariantList blocks;
        for (const CalendarPlaced& p : placed) {
            blocks.append(QVariantMap{{QStringLiteral("occurrence"), calendarOccurrenceMap(p.occurrence)},
                                      {QStringLiteral("top"), p.top},
                                      {QStringLiteral("height"), p.height},
                                      {QStringLiteral("column"), p.column},
                                      {QStringLiteral("columns"), p.columns}});
        }
        // Moved only after the maps have been built from it; entry i of m_placed belongs to entry
        // i of m_days.
        m_placed.append(std::move(placed));
        m_days.append(QVariantMap{
            {QStringLiteral("date"), day},
            {QStringLiteral("isToday"), calendarSameDay(day, now)},
            {QStringLiteral("monthDay"), calendarFormat(day, QStringLiteral("MMMEd"), m_locale)},
            {QStringLiteral("weekdayDay"), calendarFormat(day, QStringLiteral("E"), m_locale) + QLatin1Char(' ') +
                                               calendarFormat(day, QStringLiteral("d"), m_locale)},
            {QStringLiteral("weekday"), calendarFormat(day, QStringLiteral("E"), m_locale)},
            {QStringLiteral("dayNumber"), calendarFormat(day, QStringLiteral("d"), m_locale)},
            {QStringLiteral("allDay"), dayAllDay},
            {QStringLiteral("blocks"), blocks}});
    }
    // Sent last, when the days, the placed blocks and the all-day flag agree with each other.
    emit rebuilt();
}

// Makes one choice for the whole row, so the widest label of each style decides. The result rests
// on the labels of the last rebuild.
int CalendarGridModel::headerChoice(double width, const QString& fontFamily) const
{
    if (m_count < 1)
        return 0;
    QFont font(fontFamily);
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    double widestMonthDay = 0;
    double widestWeekdayDay = 0;
    for (const QVariant& value : m_days) {
        const QVariantMap day = value.toMap();
        widestMonthDay = std::max(widestMonthDay, metrics.horizontalAdvance(day.value("monthDay").toString()));
        widestWeekdayDay = std::max(widestWeekdayDay, metrics.horizontalAdvance(day.value("weekdayDay").toString()));
    }
    // The share of one day less 8 pixels: if 700 remain after the gutter and the scrollbar gap,
    // seven days get 100 each and a label may use 92.
    const double available = (width - kCalendarGutter - kCalendarScrollbarGap) / m_count - 8;
    return calendarHeaderChoice(widestMonthDay, widestWeekdayDay, available);
}

// `index` counts days from the first one, so 2 with a first day on the 10th means the 12th. The
// start falls on a full hour, in local time.
QDateTime CalendarGridModel::tapStart(int index, double y) const
{
    const QDate day = calendarAddDays(m_first, index).date();
    return QDateTime(day, QTime(calendarTapHour(y), 0), Qt::LocalTime);
}

CalendarBlockLines CalendarGridModel::blockLines(double height, int fontSize) const
{
    return calendarBlockLines(height, fontSize);
}

} // namespace mervanta

#include "moc_calendar_grid_model.cpp"
