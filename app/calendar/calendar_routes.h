#pragma once

namespace mervanta {

class RouteTableBuilder;

// The calendar branch: its workspace page, which no control opens.
void addCalendarRoutes(RouteTableBuilder& routes);

} // namespace mervanta
