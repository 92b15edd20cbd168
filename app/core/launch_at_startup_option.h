#pragma once

#include <QString>

namespace mervanta {

// What happens at login: nothing, start into the tray, or start with the
// window shown.
enum class LaunchAtStartupOption { disabled, systemTray, enabled };

class LaunchAtStartupOptionExtension {
public:
    // "disabled", "system_tray" or "enabled".
    static QString storedForm(LaunchAtStartupOption option);
    // The catalogue key of the option's label.
    static const char* labelKey(LaunchAtStartupOption option);
    // The stored text without regard to case; empty or unknown text gives
    // `disabled`.
    static LaunchAtStartupOption fromStored(const QString& text);
};

} // namespace mervanta
