#pragma once

namespace mervanta {

class RouteTableBuilder;

// The settings branch and the security level pages.
void addSettingsRoutes(RouteTableBuilder& routes);

} // namespace mervanta
