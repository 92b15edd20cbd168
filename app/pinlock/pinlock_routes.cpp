/*
 * Registers the full-screen lock page, the PIN lock settings page and the two pages beneath it,
 * for setting up a secret and for choosing the time-out.
 */
#include "app/pinlock/pinlock_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

using Extra = RouteDefinition::Extra;

void addPinLockRoutes(RouteTableBuilder& routes)
{
    // A path without a leading slash continues its parent's: "setup" under "/settings/pin-lock" is
    // the "/settings/pin-lock/setup" that PinLockSettingsState pushes.
    routes.add({.path = "/pin-lock", .extra = Extra::operation, .page = "PinLock/qml/PinLockScreen.qml"})
        .add({.path = "pin-lock", .branch = Branch::settings, .parent = "/settings", .page = "PinLock/qml/PinLockSettings.qml"})
        .add({.path = "setup", .branch = Branch::settings, .parent = "/settings/pin-lock", .extra = Extra::requiredValue,
              .extraType = "PinLockSetupExtra", .page = "PinLock/qml/PinLockSetup.qml"})
        .add({.path = "lockout", .branch = Branch::settings, .parent = "/settings/pin-lock", .page = "PinLock/qml/LockoutDialog.qml"});
}

} // namespace mervanta
