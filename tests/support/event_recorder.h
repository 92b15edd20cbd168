/*
 * Installs itself as the handler of UtilsEventLog on construction and appends what arrives to a
 * public list, from which the helpers pull names, detail keys or single values for a test to
 * compare.
 */
#pragma once

#include "app/utils/utils_event_log.h"

#include <QList>
#include <QStringList>

namespace mervanta::test {

// Collects the events of UtilsEventLog while it lives.
class EventRecorder {
public:
    EventRecorder()
    {
        UtilsEventLog::setHandler([this](const UtilsEventLog::Event& event) { events << event; });
    }
    ~EventRecorder() { UtilsEventLog::setHandler({}); }
    // The handler captures this object's address, so a copy would receive nothing, yet its
    // destructor would remove the handler for both.
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    QStringList names() const
    {
        QStringList result;
        for (const auto& event : events) {
            result << event.event;
        }
        return result;
    }

    // The detail keys of an event, in their order.
    static QStringList keys(const UtilsEventLog::Event& event)
    {
        QStringList result;
        for (const auto& [key, value] : event.details.entries()) {
            result << key;
        }
        return result;
    }

    static QVariant detail(const UtilsEventLog::Event& event, const QString& key)
    {
        return event.details.value(key);
    }

    QList<UtilsEventLog::Event> events;
};

} // namespace mervanta::test
