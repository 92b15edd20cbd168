// What the calendar computes on every build: the occurrences of a month
// holding 5,000 events with the month view's cells, and the week grid's
// layout of 700 timed events (alone and with the grid's whole rebuild).
#include "api/async/stream_state.h"
#include "app/calendar/engine/calendar_dates.h"
#include "app/calendar/engine/calendar_layout.h"
#include "app/calendar/engine/calendar_store.h"
#include "app/calendar/states/calendar_grid_model.h"
#include "app/calendar/states/calendar_month_model.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>

using namespace mervanta;

namespace {

// A calendar core whose every range answers once with the entries given.
class FixedCalendar final : public CalendarCoreAccess {
public:
    explicit FixedCalendar(QList<CalendarEntry> entries) : m_entries(std::move(entries)) {}
    bool signedIn() const override { return true; }
    Stream<QList<CalendarEntry>> entries(const QDateTime& from, const QDateTime& to) override
    {
        QList<CalendarEntry> found;
        for (const CalendarEntry& entry : m_entries) {
            // Keeps entries that overlap the range. One that ends exactly at `from` or starts
            // exactly at `to` is left out.
            if (entry.start < to && entry.end > from)
                found.append(entry);
        }
        auto state = StreamState<QList<CalendarEntry>>::create();
        state->addItem(found);
        // The list holds a reference to each state for as long as this object lives, so it grows
        // by one with every range asked for.
        m_states.append(state);
        return Stream<QList<CalendarEntry>>(state);
    }
    Stream<QUuid> addEntry(const AddCalendarEntry&) override { return {}; }
    Stream<Done> editEntry(const CalendarEntry&) override { return {}; }
    Stream<Done> removeEntry(const QUuid&) override { return {}; }
    QCoro::Task<QByteArray> readNotes(QUuid, std::chrono::milliseconds) override { co_return {}; }
    QCoro::Task<void> writeNotes(QUuid, QByteArray, std::chrono::milliseconds) override { co_return; }

private:
    QList<CalendarEntry> m_entries;
    QList<std::shared_ptr<StreamState<QList<CalendarEntry>>>> m_states;
};

// The year is fixed, so the results do not depend on the day of the run. Times are local here and
// become UTC when the entries are built.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
}

// `count` events spread over the days from `firstDay` on: most an hour or
// less, some all day, some across midnight.
QList<CalendarEntry> events(int count, int month, int firstDay, int days, bool timedOnly)
{
    // The fixed seed gives the same times and lengths on every run, which keeps timings
    // comparable; only the ids differ.
    QRandomGenerator random(7);
    QList<CalendarEntry> list;
    for (int i = 0; i < count; ++i) {
        const int day = firstDay + int(random.bounded(days));
        // Starts fall on quarter hours: draws of 23 and 3 give 23:45.
        const QDateTime start = local(month, day, int(random.bounded(24)), int(random.bounded(4)) * 15);
        // Lengths run from 15 to 194 minutes, so a late start can reach into the next day.
        QDateTime end = start.addSecs(60 * (15 + int(random.bounded(180))));
        QDateTime begin = start;
        // Every 25th event, counting from the first, becomes an all-day one of one to three days:
        // 200 of 5,000.
        if (!timedOnly && i % 25 == 0) {
            begin = calendarMidnight(start);
            end = calendarAddDays(begin, 1 + int(random.bounded(3)));
        }
        list.append({QUuid::createUuid(), QStringLiteral("Event %1").arg(i),
                     i % 3 ? std::nullopt : std::optional<QString>(QStringLiteral("Room %1").arg(i % 40)),
                     begin.toUTC(), end.toUTC()});
    }
    return list;
}

// Lets the store open its ranges and take their first snapshots.
void settle()
{
    // A pass may queue further events, so several are run. No pass waits, so only work that is
    // already queued gets done.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void monthWith5000(benchmark::State& state)
{
    // The store is a single shared instance, so each benchmark that uses it installs its own
    // events first instead of relying on an earlier one.
    CalendarStore::instance().setCoreAccess(std::make_unique<FixedCalendar>(events(5000, 3, 1, 31, false)));
    CalendarMonthModel month;
    month.setLocaleName(QStringLiteral("en_US"));
    month.setFocusedDate(local(3, 15, 0));
    month.rebuild();
    settle();
    // The first rebuild makes the store open its ranges; this one picks up the entries delivered
    // since, before the check below.
    month.rebuild();
    qsizetype shown = 0;
    for (const auto& cell : month.cellOccurrences())
        shown += cell.size();
    // Each event starts within March and should fill at least one cell. A smaller sum means the
    // loop would time a partly empty month, and after SkipWithError() the loop body does not run.
    if (shown < 5000)
        state.SkipWithError("the month's events did not arrive");
    for (auto _ : state) {
        month.rebuild();
        benchmark::DoNotOptimize(month.cellOccurrences().size());
    }
    state.counters["cells"] = double(month.rowCount());
    state.counters["placed"] = double(shown);
}
BENCHMARK(monthWith5000)->Unit(benchmark::kMillisecond);

void occurrencesOf5000(benchmark::State& state)
{
    CalendarStore::instance().setCoreAccess(std::make_unique<FixedCalendar>(events(5000, 3, 1, 31, false)));
    const QDateTime from = local(3, 1, 0);
    const QDateTime to = local(4, 1, 0);
    (void)CalendarStore::instance().occurrences(from, to);
    // The call above is made for its request alone, its result discarded; the entries arrive here,
    // outside the timed loop.
    settle();
    for (auto _ : state)
        benchmark::DoNotOptimize(CalendarStore::instance().occurrences(from, to, QStringLiteral("room 1")).size());
}
BENCHMARK(occurrencesOf5000)->Unit(benchmark::kMillisecond);

void weekLayoutOf700(benchmark::State& state)
{
    QList<CalendarOccurrence> timed;
    for (const CalendarEntry& entry : events(700, 3, 8, 7, true)) {
        const CalendarEvent event = CalendarEvent::fromEntry(entry);
        timed.append({event, event.start, event.end});
    }
    // Sorting once before the loop keeps its cost out of the measurement.
    std::sort(timed.begin(), timed.end(), calendarOccurrenceBefore);
    for (auto _ : state) {
        // One iteration lays out all seven days, 8 to 14 March, and passes the whole week's list
        // each time, so the reported time is per week, not per day.
        for (int day = 0; day < 7; ++day)
            benchmark::DoNotOptimize(calendarLayoutDay(timed, local(3, 8 + day, 0)).size());
    }
}
BENCHMARK(weekLayoutOf700)->Unit(benchmark::kMillisecond);

void weekGridOf700(benchmark::State& state)
{
    CalendarStore::instance().setCoreAccess(std::make_unique<FixedCalendar>(events(700, 3, 8, 7, true)));
    CalendarGridModel grid;
    grid.setLocaleName(QStringLiteral("en_US"));
    grid.setFirstDay(local(3, 8, 0));
    grid.rebuild();
    settle();
    for (auto _ : state) {
        // The entries have been delivered by now, so this times the rebuild without the first
        // load.
        grid.rebuild();
        benchmark::DoNotOptimize(grid.days().size());
    }
}
BENCHMARK(weekGridOf700)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before a benchmark runs, since settle() processes its
    // events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows, so whatever is left is unknown and ends the run
    // with an error code.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
