#pragma once

#include "app/core/log_category.h"
#include "app/core/ordered_json_map.h"

#include <QString>

#include <functional>
#include <optional>

namespace mervanta {

// The way the utilities and the export flows write to the event log: every
// event goes to LogService unless a handler is set, which tests use to read
// exactly what was logged.
class UtilsEventLog {
public:
    struct Event {
        QString event;
        LogCategory category;
        std::optional<QString> screen;
        OrderedJsonMap details;
    };

    using Handler = std::function<void(const Event&)>;

    static void log(const QString& event, LogCategory category, const std::optional<QString>& screen,
                    const OrderedJsonMap& details);

    // Replaces the handler; an empty one restores LogService.
    static void setHandler(Handler handler);
};

} // namespace mervanta
