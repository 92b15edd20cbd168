/*
 * Formats event times through ICU skeletons and turns occurrences into maps and maps into events.
 * The time texts all go through calendarFormat(), and the choice between a 12-hour and a 24-hour
 * clock is also read from ICU's output instead of a table of locales. The two map functions have
 * to agree on their key names.
 */
#include "app/calendar/engine/calendar_text.h"

#include "app/utils/icu_date_format.h"

namespace mervanta {

namespace {

// Milliseconds since the epoch don't depend on the time spec, so a local and a UTC value of the
// same instant format alike.
MicrosecondTime instantOf(const QDateTime& dateTime)
{
    return MicrosecondTime(std::chrono::microseconds(dateTime.toMSecsSinceEpoch() * 1000));
}

} // namespace

QString calendarFormat(const QDateTime& dateTime, const QString& skeleton, const QString& localeName)
{
    return IcuDateFormat::skeleton(instantOf(dateTime), skeleton, localeName);
}

bool calendarUses24Hour(const QString& localeName)
{
    // 13:00 reads "13" on a 24-hour clock and "1" on a 12-hour one.
    const QDateTime afternoon(QDate(2000, 1, 1), QTime(13, 0), Qt::LocalTime);
    // The skeleton "j" asks for the hour in the form the locale prefers. The search for "13"
    // relies on ASCII digits.
    return calendarFormat(afternoon, QStringLiteral("j"), localeName).contains(QLatin1String("13"));
}

QString calendarTime(const QDateTime& dateTime, const QString& localeName)
{
    return calendarFormat(dateTime, calendarUses24Hour(localeName) ? QStringLiteral("Hm") : QStringLiteral("hm"),
                          localeName);
}

QString calendarRangeLabel(const CalendarOccurrence& occurrence, const QString& localeName, const QString& allDayText)
{
    if (occurrence.event.allDay)
        return allDayText;
    const QString start = calendarTime(occurrence.start, localeName);
    const QString end = calendarTime(occurrence.end, localeName);
    // The local dates decide, and the end counts as it is stored: 22:00 to midnight ends on the
    // next date and so gets the long form with both dates.
    if (occurrence.start.toLocalTime().date() == occurrence.end.toLocalTime().date())
        return start + QStringLiteral(" - ") + end;
    const QString md = QStringLiteral("MMMd");
    return calendarFormat(occurrence.start, md, localeName) + QLatin1Char(' ') + start + QStringLiteral(" - ") +
           calendarFormat(occurrence.end, md, localeName) + QLatin1Char(' ') + end;
}

// Holds two spans: start and end are the occurrence's, eventStart and eventEnd the event's own.
QVariantMap calendarOccurrenceMap(const CalendarOccurrence& occurrence)
{
    return {{QStringLiteral("id"), occurrence.event.id},
            {QStringLiteral("title"), occurrence.event.title},
            {QStringLiteral("location"), occurrence.event.location},
            {QStringLiteral("allDay"), occurrence.event.allDay},
            {QStringLiteral("start"), occurrence.start},
            {QStringLiteral("end"), occurrence.end},
            {QStringLiteral("eventStart"), occurrence.event.start},
            {QStringLiteral("eventEnd"), occurrence.event.end}};
}

// Reads the event's own span only; a caller that needs the occurrence's takes "start" and "end"
// itself. Missing keys give empty texts, false and invalid times.
CalendarEvent calendarEventFromMap(const QVariantMap& map)
{
    CalendarEvent event;
    event.id = map.value(QStringLiteral("id")).toString();
    event.title = map.value(QStringLiteral("title")).toString();
    event.location = map.value(QStringLiteral("location")).toString();
    event.allDay = map.value(QStringLiteral("allDay")).toBool();
    event.start = map.value(QStringLiteral("eventStart")).toDateTime().toLocalTime();
    event.end = map.value(QStringLiteral("eventEnd")).toDateTime().toLocalTime();
    return event;
}

} // namespace mervanta
