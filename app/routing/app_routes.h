#pragma once

#include "app/routing/route_definition.h"

#include <QList>

namespace mervanta {

// The application's route table: the top-level routes of the root
// navigator, then the five branches of the shell.
class AppRoutes {
public:
    static const QList<RouteDefinition>& table();
    static constexpr int branchCount = 5;
    // Location of each branch's root page.
    static QString branchRoot(int branch);
    // The page that shows a route of a later part of the system.
    static QString placeholderPage();
};

} // namespace mervanta
