#pragma once

namespace mervanta {

class RouteTableBuilder;

// The calendar branch (no calendar screen yet: the placeholder page).
void addCalendarRoutes(RouteTableBuilder& routes);

} // namespace mervanta
