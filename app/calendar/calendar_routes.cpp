/*
 * Adds a single route, /calendar, which ties the calendar branch to its page.
 */
#include "app/calendar/calendar_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

void addCalendarRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/calendar", .branch = Branch::calendar, .page = "Calendar/qml/CalendarPage.qml"});
}

} // namespace mervanta
