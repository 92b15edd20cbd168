#pragma once

#include "app/routing/route_definition.h"

#include <QList>

namespace mervanta {

// The application's route table: the top-level routes of the root
// navigator, then the five branches of the shell. The features add their
// rows (add<Feature>Routes) and the shell installs the table they make
// together before any router uses it.
class AppRoutes {
public:
    static const QList<RouteDefinition>& table();
    static void install(QList<RouteDefinition> table, QString placeholderPage);
    static constexpr int branchCount = 5;
    // Location of each branch's root page.
    static QString branchRoot(int branch);
    // The page that shows a route of a later part of the system.
    static QString placeholderPage();
};

} // namespace mervanta
