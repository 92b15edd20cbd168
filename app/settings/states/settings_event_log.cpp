#include "app/settings/states/settings_event_log.h"

#include "app/core/log_service.h"

#include <exception>

namespace mervanta {

void logSettingsEvent(const QString& event, LogCategory category, const std::optional<QString>& screen,
                      const OrderedJsonMap& details)
{
    try {
        LogService::instance().logEvent(event, category, screen, details);
    } catch (const std::exception&) {
        // The event log is best effort; the page goes on.
    }
}

} // namespace mervanta
