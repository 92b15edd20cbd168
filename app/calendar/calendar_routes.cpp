#include "app/calendar/calendar_routes.h"

#include "app/routing/route_table_builder.h"

namespace mervanta {

void addCalendarRoutes(RouteTableBuilder& routes)
{
    routes.add({.path = "/calendar", .branch = 4, .page = "Calendar/qml/CalendarPage.qml"});
}

} // namespace mervanta
