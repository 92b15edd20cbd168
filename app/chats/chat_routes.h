#pragma once

namespace mervanta {

class RouteTableBuilder;

// The conversations branch and the capture, confirmation and sharing pages.
void addChatRoutes(RouteTableBuilder& routes);

} // namespace mervanta
