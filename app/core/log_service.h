#pragma once

#include "api/startup/log_filter.h"
#include "app/core/log_category.h"
#include "app/core/ordered_json_map.h"

#include <QString>

#include <optional>

namespace mervanta {

// The event log: turns an event into one line "event|screen|details-JSON"
// and writes it into the core library's log under the target "UI." followed
// by the category's name, at the category's level. Stateless; one instance
// for the process.
class LogService {
public:
    static LogService& instance();

    LogService(const LogService&) = delete;
    LogService& operator=(const LogService&) = delete;

    // Returns when the core library has taken the line. Details that JSON
    // cannot encode fail with a JsonEncodingError before anything is logged;
    // a failing core call reaches the caller as well.
    void logEvent(const QString& event, LogCategory category, const std::optional<QString>& screen = std::nullopt,
                  const OrderedJsonMap& details = {});

    // "UI." followed by the category's name.
    static QString targetOf(LogCategory category);
    // error for the error category; info for call, system and lifecycle
    // events; debug for every other category.
    static LogFilter levelOf(LogCategory category);
    // The line written for an event.
    static QString lineOf(const QString& event, const std::optional<QString>& screen, const OrderedJsonMap& details);

private:
    LogService() = default;
};

} // namespace mervanta
