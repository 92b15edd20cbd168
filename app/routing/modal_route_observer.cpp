/*
 * Turns a navigator's pops into didPopNext, leaving out those with no page below.
 */
#include "app/routing/modal_route_observer.h"

#include "app/routing/app_navigator.h"
#include "app/routing/route_page.h"

namespace mervanta {

ModalRouteObserver::ModalRouteObserver(QObject* parent)
    : QObject(parent)
{
}

void ModalRouteObserver::watch(AppNavigator* navigator)
{
    // With `this` as context, the connection ends when either object is destroyed.
    connect(navigator, &AppNavigator::popped, this, [this](RoutePage*, RoutePage* below) {
        if (below)
            emit didPopNext(below);
    });
}

} // namespace mervanta

#include "moc_modal_route_observer.cpp"
