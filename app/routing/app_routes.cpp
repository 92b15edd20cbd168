/*
 * Holds the route table and placeholder page in one function-local static that install replaces as
 * a whole. Until then the table is empty, so a router that looks up routes earlier matches none.
 */
#include "app/routing/app_routes.h"

namespace mervanta {

namespace {

struct Installed {
    QList<RouteDefinition> table;
    QString placeholder;
};

Installed& installed()
{
    static Installed routes;
    return routes;
}

} // namespace

const QList<RouteDefinition>& AppRoutes::table()
{
    return installed().table;
}

void AppRoutes::install(QList<RouteDefinition> table, QString placeholderPage)
{
    installed() = Installed{std::move(table), std::move(placeholderPage)};
}

QString AppRoutes::branchRoot(int branch)
{
    static const char* const roots[branchCount] = {"/conversations", "/contacts", "/settings", "/mail", "/calendar"};
    // An index outside 0..4 gives a null string.
    return branch >= 0 && branch < branchCount ? QString::fromLatin1(roots[branch]) : QString();
}

QString AppRoutes::placeholderPage()
{
    return installed().placeholder;
}

} // namespace mervanta
