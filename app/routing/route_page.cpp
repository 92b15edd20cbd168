#include "app/routing/route_page.h"

#include "app/routing/app_router.h"

namespace mervanta {

RoutePage::RoutePage(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

void RoutePage::unlock()
{
    if (m_lockPage && m_router)
        m_router->unlock(this);
}

} // namespace mervanta

#include "moc_route_page.cpp"
