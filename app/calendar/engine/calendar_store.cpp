/*
 * Serves the views from snapshots that the core pushes and passes their edits on to the core.
 * occurrences() finds or creates a range, whose stream opens in a later turn of the event loop; a
 * snapshot replaces the range's events and emits changed(), after which a view asks again. save()
 * and remove() don't touch the ranges, so an edit shows only with a later snapshot. The queued
 * opening and the stream's callbacks hold weak pointers and do nothing once their range is gone.
 */
#include "app/calendar/engine/calendar_store.h"

#include "api/errors/mervanta_error.h"
#include "app/calendar/engine/calendar_notes_html.h"
#include "app/core/core_service.h"
#include "app/core/first_within.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace mervanta {

namespace {

// QDateTime's equality compares instants, so 10:00 UTC equals 12:00 at UTC+2. The time spec is
// compared as well, to keep a local range apart from a UTC one.
bool sameKey(const QDateTime& a, const QDateTime& b)
{
    return a == b && a.timeSpec() == b.timeSpec();
}

// An id that is no UUID gives the null UUID rather than an error.
QUuid uuidOf(const QString& id)
{
    return QUuid::fromString(id.toLower());
}

// Thrown inside the coroutines, so a caller meets it when awaiting the task, not at the call
// itself.
MervantaError notSignedIn()
{
    return MervantaError(QStringLiteral("Null check operator used on a null value"));
}

} // namespace

CalendarStore& CalendarStore::instance()
{
    // Never deleted, so code that still runs at exit finds the store alive.
    static CalendarStore* store = new CalendarStore;
    return *store;
}

CalendarStore::CalendarStore()
{
    // Sign-out, the kill code and a forced sign-out all tear the services
    // down: the next account must not see this one's events.
    connect(&CoreService::instance(), &CoreService::servicesReadyChanged, this, [this] {
        // Becoming ready needs no work here, since ranges are made on demand.
        if (!CoreService::instance().servicesReady())
            dropRanges();
    });
}

CalendarCoreAccess& CalendarStore::access()
{
    // Made at first use, so an access set before that is used from the start.
    if (!m_access)
        m_access = CalendarCoreAccess::signedInSession();
    return *m_access;
}

void CalendarStore::setCoreAccess(std::unique_ptr<CalendarCoreAccess> access)
{
    // The ranges go first, because their streams came from the access that the next line destroys.
    // Passing null brings the default access back at its next use.
    dropRanges();
    m_access = std::move(access);
}

void CalendarStore::dropRanges()
{
    // Cancelled after leaving the list: a cancellation must not find a
    // half-changed list.
    const QList<std::shared_ptr<Range>> dropped = std::exchange(m_ranges, {});
    for (const auto& range : dropped)
        range->subscription.cancel();
}

QList<std::pair<QDateTime, QDateTime>> CalendarStore::watchedRanges() const
{
    QList<std::pair<QDateTime, QDateTime>> ranges;
    for (const auto& range : m_ranges)
        ranges.append({range->from, range->to});
    return ranges;
}

// Keeps m_ranges in order of use, the newest last. With A, B, C in the list, asking for A gives B,
// C, A, and asking for D then drops B.
std::shared_ptr<CalendarStore::Range> CalendarStore::watch(const QDateTime& from, const QDateTime& to)
{
    const auto found = std::find_if(m_ranges.begin(), m_ranges.end(), [&](const std::shared_ptr<Range>& range) {
        return sameKey(range->from, from) && sameKey(range->to, to);
    });
    if (found != m_ranges.end()) {
        // Copied before the erase, which makes `found` invalid and would drop the list's hold on
        // the range.
        std::shared_ptr<Range> range = *found;
        m_ranges.erase(found);
        m_ranges.append(range);
        return range;
    }
    auto range = std::make_shared<Range>();
    range->from = from;
    range->to = to;
    m_ranges.append(range);
    while (m_ranges.size() > kMaxRanges) {
        const std::shared_ptr<Range> oldest = m_ranges.takeFirst();
        oldest->subscription.cancel();
    }
    // Opened after the call (and the build that made it) has returned.
    QTimer::singleShot(0, this, [this, weak = std::weak_ptr<Range>(range)] { subscribe(weak); });
    return range;
}

// Only forgets the range, without cancelling: it is called where no stream was opened or the
// stream has ended. The next occurrences() for the same span then makes a new range and tries
// again.
void CalendarStore::removeRange(const std::shared_ptr<Range>& range)
{
    m_ranges.removeOne(range);
}

void CalendarStore::subscribe(std::weak_ptr<Range> weak)
{
    const std::shared_ptr<Range> range = weak.lock();
    // Newer ranges or a sign-out may have pushed this one out between the request and this turn; a
    // stream opened now would have no range in the list to serve.
    if (!range || !m_ranges.contains(range))
        return;
    if (!access().signedIn()) {
        // Removed rather than kept empty: watch() would go on finding the kept range and never
        // open a stream for it.
        removeRange(range);
        return;
    }
    Stream<QList<CalendarEntry>> stream;
    try {
        stream = access().entries(range->from, range->to);
    } catch (const std::exception&) {
        removeRange(range);
        return;
    }
    range->subscription = stream.listen(
        [this, weak](QList<CalendarEntry> entries) {
            const std::shared_ptr<Range> held = weak.lock();
            if (!held)
                return;
            QList<CalendarEvent> events;
            events.reserve(entries.size());
            // Maps an id to its index in `events`. For the ids a, b, a the result has two events,
            // with a first and holding the data of its last entry.
            QHash<QString, qsizetype> at;
            for (const CalendarEntry& entry : entries) {
                CalendarEvent event = CalendarEvent::fromEntry(entry);
                const auto known = at.constFind(event.id);
                if (known != at.constEnd()) {
                    events[*known] = std::move(event);
                } else {
                    // Inserted before the append: the event still has its id, and size() is the
                    // index it is about to take.
                    at.insert(event.id, events.size());
                    events.append(std::move(event));
                }
            }
            // Replaced as a whole before the signal, so a listener that calls occurrences() from
            // changed() reads the new snapshot. `held` keeps the range alive even if that call
            // pushes it out of the list.
            held->events = std::move(events);
            emit changed();
        },
        [](std::exception_ptr) {},
        [this, weak] {
            if (const std::shared_ptr<Range> held = weak.lock())
                removeRange(held);
        });
}

QList<CalendarOccurrence> CalendarStore::occurrences(const QDateTime& from, const QDateTime& to, const QString& query)
{
    const std::shared_ptr<Range> range = watch(from, to);
    const QString q = calendarNormalizedQuery(query);
    QList<CalendarOccurrence> result;
    for (const CalendarEvent& event : range->events) {
        if (!calendarEventMatches(event, q))
            continue;
        // Carries the event's full span; it is not cut to the range.
        CalendarOccurrence occurrence{event, event.start, event.end};
        if (occurrence.overlaps(from, to))
            result.append(std::move(occurrence));
    }
    std::sort(result.begin(), result.end(), calendarOccurrenceBefore);
    return result;
}

// The parameters are taken by value because the coroutine runs on after the caller's expression
// has ended.
QCoro::Task<QString> CalendarStore::save(CalendarSaveRequest request, std::function<void(const QString&)> added)
{
    if (!access().signedIn())
        throw notSignedIn();
    const std::optional<QString> location =
        request.location.isEmpty() ? std::nullopt : std::optional<QString>(request.location);
    QUuid uuid;
    if (!request.id) {
        AddCalendarEntry entry{request.title, location, request.start, request.end};
        QCoro::Task<QUuid> adding = firstWithin(access().addEntry(entry), kCommandWait);
        uuid = co_await std::move(adding);
        if (added)
            added(uuid.toString(QUuid::WithoutBraces));
    } else {
        uuid = uuidOf(*request.id);
        CalendarEntry entry{uuid, request.title, location, request.start, request.end};
        QCoro::Task<Done> editing = firstWithin(access().editEntry(entry), kCommandWait);
        co_await std::move(editing);
    }
    // An empty text differs from none: it is passed on as zero bytes. This step comes last because
    // a new entry has no UUID before the core answers. Each step has its own wait, so a save with
    // notes can take up to 20 seconds.
    if (request.notes) {
        const QByteArray html = calendarNotesToHtml(*request.notes).toUtf8();
        QCoro::Task<void> writing = access().writeNotes(uuid, html, kCommandWait);
        co_await std::move(writing);
    }
    co_return uuid.toString(QUuid::WithoutBraces);
}

QCoro::Task<void> CalendarStore::remove(QString id)
{
    if (!access().signedIn())
        throw notSignedIn();
    QCoro::Task<Done> removing = firstWithin(access().removeEntry(uuidOf(id)), kCommandWait);
    co_await std::move(removing);
}

QCoro::Task<QString> CalendarStore::notes(QString id)
{
    if (!access().signedIn())
        throw notSignedIn();
    // Notes are not part of the snapshots, so they are read from the core at each call.
    QCoro::Task<QByteArray> reading = access().readNotes(uuidOf(id), kCommandWait);
    const QByteArray stored = co_await std::move(reading);
    co_return calendarNotesFromHtml(stored);
}

} // namespace mervanta

#include "moc_calendar_store.cpp"
