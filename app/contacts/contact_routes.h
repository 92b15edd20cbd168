#pragma once

namespace mervanta {

class RouteTableBuilder;

// The contacts branch, the participant picker and a conversation's profile pages.
void addContactRoutes(RouteTableBuilder& routes);

} // namespace mervanta
