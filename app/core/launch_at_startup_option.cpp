/*
 * Converts the startup choice to its stored text and to the key of its label, and reads the stored
 * text back. Reading compares against the text that storedForm() produces, so the two directions
 * cannot drift apart.
 */
#include "app/core/launch_at_startup_option.h"

namespace mervanta {

QString LaunchAtStartupOptionExtension::storedForm(LaunchAtStartupOption option)
{
    switch (option) {
    case LaunchAtStartupOption::disabled: return QStringLiteral("disabled");
    case LaunchAtStartupOption::systemTray: return QStringLiteral("system_tray");
    case LaunchAtStartupOption::enabled: return QStringLiteral("enabled");
    }
    return QStringLiteral("disabled");
}

const char* LaunchAtStartupOptionExtension::labelKey(LaunchAtStartupOption option)
{
    switch (option) {
    case LaunchAtStartupOption::disabled: return "disabled";
    case LaunchAtStartupOption::systemTray: return "minimizeToTray";
    case LaunchAtStartupOption::enabled: return "launchAtStartup";
    }
    return "disabled";
}

LaunchAtStartupOption LaunchAtStartupOptionExtension::fromStored(const QString& text)
{
    const QString lower = text.toLower();
    // `disabled` is left out because the fallback below returns it anyway; "System_Tray" is
    // lowered to "system_tray" and matches `systemTray`.
    for (LaunchAtStartupOption option : {LaunchAtStartupOption::systemTray, LaunchAtStartupOption::enabled}) {
        if (lower == storedForm(option))
            return option;
    }
    return LaunchAtStartupOption::disabled;
}

} // namespace mervanta
