/*
 * Gathers the route rows of the shell and the features into one builder, builds a table from them
 * and hands it to AppRoutes. A constructor function starts this while the library loads. Errors
 * found while building are logged, and the table is installed all the same.
 */
#include "app/shell/app_route_table.h"

#include "app/calendar/calendar_routes.h"
#include "app/calls/calls_routes.h"
#include "app/chats/chat_routes.h"
#include "app/contacts/contact_routes.h"
#include "app/input/input_routes.h"
#include "app/mail/mail_routes.h"
#include "app/onboarding/onboarding_routes.h"
#include "app/permissions/permission_routes.h"
#include "app/pinlock/pinlock_routes.h"
#include "app/routing/app_routes.h"
#include "app/settings/settings_routes.h"

#include <QtGlobal>

namespace mervanta {

void addShellRoutes(RouteTableBuilder& routes)
{
    routes.setPlaceholderPage(QStringLiteral("Shell/qml/RoutePlaceholder.qml"));
    routes.add({.path = "/splash", .page = "Shell/qml/SplashScreen.qml"});
}

RouteTableBuilder appRouteRows()
{
    RouteTableBuilder routes;
    addShellRoutes(routes);
    addOnboardingRoutes(routes);
    addPermissionRoutes(routes);
    addCallsRoutes(routes);
    addPinLockRoutes(routes);
    addChatRoutes(routes);
    addContactRoutes(routes);
    addSettingsRoutes(routes);
    addInputRoutes(routes);
    addMailRoutes(routes);
    addCalendarRoutes(routes);
    return routes;
}

void installAppRoutes()
{
    // Kept by name because the builder is used twice: for the table, then for the placeholder
    // page.
    const RouteTableBuilder routes = appRouteRows();
    QStringList errors;
    QList<RouteDefinition> table = routes.build(&errors);
    for (const QString& error : errors)
        qCritical("route table: %s", qPrintable(error));
    AppRoutes::install(std::move(table), routes.placeholderPage());
}

} // namespace mervanta

namespace {

// The macro below pastes the function's name into an identifier, so it needs this unqualified
// wrapper.
void installAtLoad()
{
    mervanta::installAppRoutes();
}

} // namespace

// Runs during static initialization, normally before a QCoreApplication exists, so nothing called
// from here may need one.
Q_CONSTRUCTOR_FUNCTION(installAtLoad)
