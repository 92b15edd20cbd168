/*
 * Sends each event to one of two sinks, chosen at the moment of the call.
 */
#include "app/utils/utils_event_log.h"

#include "app/core/log_service.h"

namespace mervanta {

namespace {

UtilsEventLog::Handler& currentHandler()
{
    // Built on first use, so it is ready even for a call made during static initialization
    // elsewhere.
    static UtilsEventLog::Handler handler;
    return handler;
}

} // namespace

void UtilsEventLog::log(const QString& event, LogCategory category, const std::optional<QString>& screen,
                        const OrderedJsonMap& details)
{
    // An empty std::function tests false; a set handler takes the event instead of LogService, not
    // in addition to it.
    if (const auto& handler = currentHandler()) {
        handler(Event{event, category, screen, details});
        return;
    }
    LogService::instance().logEvent(event, category, screen, details);
}

void UtilsEventLog::setHandler(Handler handler)
{
    currentHandler() = std::move(handler);
}

} // namespace mervanta
