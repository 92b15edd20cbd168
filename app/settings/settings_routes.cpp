/*
 * Registers the encryption explanation pages and the pages of the settings branch in the route
 * table. The explanation pages are added with full paths and without a branch or parent. A
 * settings page below the top one gives only its own last step and names its parent by full path,
 * and each parent is added ahead of its children.
 */
#include "app/settings/settings_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addSettingsRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/crypto-level", .page = "Settings/qml/CryptoLevelExplanation.qml"})
        .add({.path = "/crypto-level/tls", .page = "Settings/qml/CryptoLevelExplanationTls.qml"})
        .add({.path = "/crypto-level/encryption", .page = "Settings/qml/CryptoLevelExplanationEncryption.qml"})
        .add({.path = "/crypto-level/pq", .page = "Settings/qml/CryptoLevelExplanationPQ.qml"})
        .add({.path = "/key-exchange", .page = "Settings/qml/KeyExchangeInfo.qml"});
    const Branch settings = Branch::settings;
    // Fills in what the child pages have in common. "license" with the parent "/settings/about"
    // stands for "/settings/about/license".
    auto page = [&](const char* parent, const char* path, const char* qml = "") {
        routes.add({.path = path, .branch = settings, .parent = parent, .page = qml});
    };
    routes.add({.path = "/settings", .branch = settings, .page = "Settings/qml/Settings.qml"});
    // "/settings/profile" and its picture page are the own profile's rows
    // (contacts); "/settings/mail" is the mail settings page's (mail).
    page("/settings", "preferences", "Settings/qml/Preferences.qml");
    page("/settings/preferences", "auto-download", "Settings/qml/AutoMediaDownload.qml");
    page("/settings/preferences", "auto-correct", "Settings/qml/AutoCorrect.qml");
    page("/settings", "notifications", "Settings/qml/Notifications.qml");
    // Declared, but nothing in the system opens it or has a screen for it.
    routes.add({.path = "ringtone", .branch = settings, .parent = "/settings/notifications",
                .extra = Extra::requiredValue, .extraType = "MessageRingtoneExtra", .hasScreen = false});
    page("/settings", "backup", "Settings/qml/Backup.qml");
    page("/settings", "about", "Settings/qml/About.qml");
    // AboutState::open() pushes the addresses of this page and the next two as literal text, and
    // likewise "/settings/report", "/crypto-level" and "/key-exchange". A path changed here has to
    // be changed there as well.
    page("/settings/about", "license", "Settings/qml/LicenseInfo.qml");
    page("/settings/about", "advanced-info", "Settings/qml/AdvancedInfo.qml");
    page("/settings/about", "feedback", "Settings/qml/SendFeedback.qml");
    page("/settings", "advanced", "Settings/qml/AdvancedSettings.qml");
    page("/settings/advanced", "call-routing", "Settings/qml/CallRouting.qml");
    page("/settings", "report", "Settings/qml/Report.qml");
    page("/settings", "permissions", "Settings/qml/Permissions.qml");
    page("/settings", "update", "Settings/qml/UpdatePage.qml");
}

} // namespace mervanta
