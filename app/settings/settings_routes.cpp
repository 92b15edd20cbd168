#include "app/settings/settings_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addSettingsRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/crypto-level"})
        .add({.path = "/crypto-level/tls"})
        .add({.path = "/crypto-level/encryption"})
        .add({.path = "/crypto-level/pq"})
        .add({.path = "/key-exchange"});
    const int settings = 2;
    auto page = [&](const char* parent, const char* path, const char* qml = "") {
        routes.add({.path = path, .branch = settings, .parent = parent, .page = qml});
    };
    routes.add({.path = "/settings", .branch = settings, .page = "Settings/qml/Settings.qml"});
    page("/settings", "profile");
    page("/settings/profile", "picture");
    page("/settings", "mail");
    page("/settings", "preferences", "Settings/qml/Preferences.qml");
    page("/settings/preferences", "auto-download", "Settings/qml/AutoMediaDownload.qml");
    page("/settings/preferences", "auto-correct", "Settings/qml/AutoCorrect.qml");
    page("/settings", "notifications", "Settings/qml/Notifications.qml");
    // Declared, but nothing in the system opens it or has a screen for it.
    routes.add({.path = "ringtone", .branch = settings, .parent = "/settings/notifications",
                .extra = Extra::requiredValue, .extraType = "MessageRingtoneExtra", .hasScreen = false});
    page("/settings", "backup", "Settings/qml/Backup.qml");
    page("/settings", "about");
    page("/settings/about", "license");
    page("/settings/about", "advanced-info");
    page("/settings/about", "feedback");
    page("/settings", "advanced");
    page("/settings/advanced", "call-routing");
    page("/settings", "report");
    page("/settings", "permissions", "Settings/qml/Permissions.qml");
    page("/settings", "update", "Settings/qml/UpdatePage.qml");
}

} // namespace mervanta
