#pragma once

// A calendar core in memory for the calendar's state tests: every live range
// and command stream is kept so that a test answers it, fails it or lets it
// hang, and sees whether the store cancelled it.

#include "api/async/stream_state.h"
#include "api/errors/mervanta_error.h"
#include "app/calendar/engine/calendar_core_access.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace mervanta::test {

class FakeCalendarAccess final : public CalendarCoreAccess {
public:
    struct Watch {
        QDateTime from;
        QDateTime to;
        std::shared_ptr<StreamState<QList<CalendarEntry>>> state;
    };

    // Shared with the test: the store owns the access object itself.
    struct Core {
        bool signedIn = true;
        QList<Watch> watches;
        // Commands answer at once unless told to hang.
        bool commandsHang = false;
        QList<AddCalendarEntry> added;
        QList<CalendarEntry> edited;
        QList<QUuid> removed;
        QUuid nextId = QUuid::fromString(QStringLiteral("0b7e7a4e-3f5d-4c1b-9a7e-2c6f0e1d2a3b"));
        // Notes written per entry, as stored bytes; a write fails with this
        // message while it is set.
        QHash<QUuid, QByteArray> notes;
        std::optional<QString> failNotesWrite;
        int notesWrites = 0;
        // With live entries, every range answers with the stored entries
        // that overlap it at once and again after publish().
        bool liveEntries = false;
        QList<CalendarEntry> stored;

        QList<CalendarEntry> storedBetween(const QDateTime& from, const QDateTime& to) const
        {
            QList<CalendarEntry> found;
            for (const CalendarEntry& entry : stored) {
                if (entry.start < to && entry.end > from)
                    found.append(entry);
            }
            return found;
        }
        void publish()
        {
            for (const Watch& watch : watches) {
                if (!watch.state->isCancelled())
                    watch.state->addItem(storedBetween(watch.from, watch.to));
            }
        }
    };

    explicit FakeCalendarAccess(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    bool signedIn() const override { return m_core->signedIn; }

    Stream<QList<CalendarEntry>> entries(const QDateTime& from, const QDateTime& to) override
    {
        auto state = StreamState<QList<CalendarEntry>>::create();
        m_core->watches.append({from, to, state});
        if (m_core->liveEntries)
            state->addItem(m_core->storedBetween(from, to));
        return Stream<QList<CalendarEntry>>(state);
    }
    Stream<QUuid> addEntry(const AddCalendarEntry& entry) override
    {
        m_core->added.append(entry);
        return answer(m_core->nextId);
    }
    Stream<Done> editEntry(const CalendarEntry& entry) override
    {
        m_core->edited.append(entry);
        return answer(Done{});
    }
    Stream<Done> removeEntry(const QUuid& id) override
    {
        m_core->removed.append(id);
        return answer(Done{});
    }
    QCoro::Task<QByteArray> readNotes(QUuid id, std::chrono::milliseconds) override
    {
        if (!m_core->notes.contains(id))
            throw MervantaError(QStringLiteral("Calendar notes unreadable"));
        co_return m_core->notes.value(id);
    }
    QCoro::Task<void> writeNotes(QUuid id, QByteArray bytes, std::chrono::milliseconds) override
    {
        ++m_core->notesWrites;
        if (m_core->failNotesWrite)
            throw MervantaError(*m_core->failNotesWrite);
        m_core->notes.insert(id, bytes);
        co_return;
    }

private:
    template <typename T>
    Stream<T> answer(T value)
    {
        auto state = StreamState<T>::create();
        if (!m_core->commandsHang)
            state->addItem(std::move(value));
        m_hanging.append(state);
        return Stream<T>(state);
    }

    std::shared_ptr<Core> m_core;
    QList<std::shared_ptr<void>> m_hanging;
};

} // namespace mervanta::test
