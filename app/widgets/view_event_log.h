#pragma once

#include "app/core/log_category.h"
#include "app/core/ordered_json_map.h"

#include <QString>

namespace mervanta {

// The event log as the views' states write it: a tap or a drag never fails
// for its log line, so a line that cannot be written is only printed.
class ViewEventLog {
public:
    static void log(const QString& event, LogCategory category, const QString& screen, const OrderedJsonMap& details);
};

} // namespace mervanta
