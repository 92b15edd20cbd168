#pragma once

namespace mervanta {

class RouteTableBuilder;

// The mail branch; its media viewers cover the whole shell.
void addMailRoutes(RouteTableBuilder& routes);

} // namespace mervanta
