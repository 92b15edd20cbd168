// The set-up of the calendar's view tests: the store reads a calendar core
// in memory whose entries the tests set.

#include "app/calendar/engine/calendar_store.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/widgets/engine_context.h"
#include "tests/support/fake_calendar_access.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;
using mervanta::test::FakeCalendarAccess;

// What the view tests may do: store entries (they reach every watched
// range at once), and read what the views saved.
class CalendarViewsHost : public QObject {
    Q_OBJECT

public:
    explicit CalendarViewsHost(QQmlEngine& engine) : QObject(&engine) { reset(); }

    // Forgets every entry and range.
    Q_INVOKABLE void reset()
    {
        m_core = std::make_shared<FakeCalendarAccess::Core>();
        m_core->liveEntries = true;
        CalendarStore::instance().setCoreAccess(std::make_unique<FakeCalendarAccess>(m_core));
    }
    // Stores an entry (start and end as local date-times) and publishes.
    Q_INVOKABLE void add(const QString& title, const QDateTime& start, const QDateTime& end,
                         const QString& location = {})
    {
        m_core->stored.append({QUuid::createUuid(), title,
                               location.isEmpty() ? std::nullopt : std::optional<QString>(location), start.toUTC(),
                               end.toUTC()});
        m_core->publish();
    }
    // The user's replacement table: `word` → `replacement`, with spell
    // checking on (none and off when `word` is empty).
    Q_INVOKABLE void useReplacement(const QString& word, const QString& replacement)
    {
        Preferences& preferences = CoreService::instance().preferences();
        preferences.setSpellCheckValue(!word.isEmpty());
        QCoro::waitFor(preferences.setTextReplacements(word.isEmpty() ? TextReplacementTable{}
                                                                      : TextReplacementTable{{word, replacement}}));
    }
    Q_INVOKABLE int addedCount() const { return int(m_core->added.size()); }
    Q_INVOKABLE int editedCount() const { return int(m_core->edited.size()); }
    Q_INVOKABLE QVariantMap lastAdded() const
    {
        if (m_core->added.isEmpty())
            return {};
        const AddCalendarEntry& entry = m_core->added.last();
        return {{"title", entry.title},
                {"start", entry.start.toLocalTime()},
                {"end", entry.end.toLocalTime()},
                {"hasLocation", entry.location.has_value()}};
    }

private:
    std::shared_ptr<FakeCalendarAccess::Core> m_core;
};

MERVANTA_VIEW_TEST_HOST(calendar_views, "calendarHost", CalendarViewsHost, core)
#include "tst_calendar_views_setup.moc"
