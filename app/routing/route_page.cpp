/*
 * Asks a page's script handler about back steps and hands unlocking to the router.
 */
#include "app/routing/route_page.h"

#include "app/routing/app_router.h"

namespace mervanta {

RoutePage::RoutePage(Kind kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{
}

bool RoutePage::handleBack()
{
    if (!m_backHandler.isCallable())
        return false;
    const QJSValue used = m_backHandler.call();
    // Only a boolean true counts; undefined or a thrown error means unused.
    return used.isBool() && used.toBool();
}

void RoutePage::unlock()
{
    if (m_lockPage && m_router)
        m_router->unlock(this);
}

} // namespace mervanta

#include "moc_route_page.cpp"
