#pragma once

#include "app/core/log_category.h"
#include "app/core/ordered_json_map.h"

#include <QString>

#include <optional>

namespace mervanta {

// Writes one event of the settings pages into the event log. The log is
// best effort for these pages: a failing write never stops the action that
// logged it.
void logSettingsEvent(const QString& event, LogCategory category, const std::optional<QString>& screen,
                      const OrderedJsonMap& details = {});

} // namespace mervanta
