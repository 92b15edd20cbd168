/*
 * Groups the store's occurrences into one row per day for an agenda view. Setters only record and
 * signal their value until the first rebuild(), which componentComplete() runs; after that a
 * changed input or a changed() from the store rebuilds the whole list as a model reset. Asking the
 * store for occurrences also makes it watch the range, so days can first appear without events and
 * fill in when a snapshot arrives.
 */
#include "app/calendar/states/calendar_agenda_model.h"

#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/engine/calendar_text.h"
#include "app/core/clock.h"

namespace mervanta {

CalendarAgendaModel::CalendarAgendaModel(QObject* parent) : QAbstractListModel(parent)
{
    // The store signals for any watched range, so a rebuild can also follow a snapshot that leaves
    // these rows as they were.
    connect(&CalendarStore::instance(), &CalendarStore::changed, this, [this] {
        if (m_ready)
            rebuild();
    });
}

// Rebuilds at once for each input: setting `from` and then `to` rebuilds twice, the first time
// with the old `to`.
void CalendarAgendaModel::changedInput()
{
    emit inputsChanged();
    if (m_ready)
        rebuild();
}

void CalendarAgendaModel::setFrom(const QDateTime& from)
{
    if (from == m_from)
        return;
    m_from = from;
    changedInput();
}

void CalendarAgendaModel::setTo(const QDateTime& to)
{
    if (to == m_to)
        return;
    m_to = to;
    changedInput();
}

void CalendarAgendaModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    changedInput();
}

void CalendarAgendaModel::setLocaleName(const QString& name)
{
    // An empty name is ignored, so m_locale keeps its last usable value.
    if (name == m_locale || name.isEmpty())
        return;
    m_locale = name;
    changedInput();
}

bool CalendarAgendaModel::searching() const
{
    return !m_query.trimmed().isEmpty();
}

void CalendarAgendaModel::rebuild()
{
    m_ready = true;
    beginResetModel();
    m_days.clear();
    // Taken once per rebuild so that all rows agree on today; the mark moves on only with the next
    // rebuild.
    m_today = Clock::instance().now();
    if (m_from.isValid() && m_to.isValid()) {
        const QList<CalendarOccurrence> all = CalendarStore::instance().occurrences(m_from, m_to, m_query);
        // With `from` on the 3rd and `to` at midnight of the 6th, the days are the 3rd, 4th and
        // 5th.
        for (QDateTime day = calendarMidnight(m_from); day < m_to; day = calendarAddDays(day, 1)) {
            const QDateTime next = calendarAddDays(day, 1);
            Day entry{day, {}};
            for (const CalendarOccurrence& occurrence : all) {
                // An occurrence from 22:00 on the 3rd to 02:00 on the 4th goes into both days.
                // Appending in the order of `all` keeps the store's sorting within a day.
                if (occurrence.overlaps(day, next))
                    entry.occurrences.append(occurrence);
            }
            if (!searching() || !entry.occurrences.isEmpty())
                m_days.append(std::move(entry));
        }
    }
    endResetModel();
    emit rebuilt();
}

int CalendarAgendaModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_days.size());
}

QVariant CalendarAgendaModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_days.size())
        return {};
    const Day& day = m_days[index.row()];
    switch (role) {
    case DateRole:
        return day.date;
    case LabelRole:
        return calendarFormat(day.date, QStringLiteral("MMMEd"), m_locale);
    case TodayRole:
        return calendarSameDay(day.date, m_today);
    case EventsRole: {
        QVariantList events;
        for (const CalendarOccurrence& occurrence : day.occurrences)
            events.append(calendarOccurrenceMap(occurrence));
        return events;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> CalendarAgendaModel::roleNames() const
{
    return {{DateRole, "date"}, {LabelRole, "label"}, {TodayRole, "isToday"}, {EventsRole, "events"}};
}

} // namespace mervanta

#include "moc_calendar_agenda_model.cpp"
