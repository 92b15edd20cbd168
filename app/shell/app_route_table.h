#pragma once

#include "app/routing/route_table_builder.h"

namespace mervanta {

// The shell's own route (the splash page) and its placeholder page.
void addShellRoutes(RouteTableBuilder& routes);

// The features' route rows put together in order: the shell's, then each
// feature's.
RouteTableBuilder appRouteRows();

// Builds the table from the features' rows and installs it as the
// application's route table. Runs when the application library loads, so
// every router, in the program and in the tests, finds the table.
void installAppRoutes();

} // namespace mervanta
