/*
 * Moves the application off the splash page, at most once, to a place chosen from CoreService's
 * readiness and account state. start() keeps the page and detaches run(), which after its delay
 * calls navigate() at once, leaves that to a servicesReadyChanged handler, or goes to licensing.
 * navigate() changes the page under the overlays first and then adds whichever lock or call page
 * is still absent.
 */
#include "app/shell/splash_screen_state.h"

#include "api/async/detached_task.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/clock.h"
#include "app/core/core_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"

#include <chrono>

namespace mervanta {

SplashScreenState::SplashScreenState(QObject* parent)
    : QObject(parent)
{
}

void SplashScreenState::start(RoutePage* page)
{
    m_page = page;
    DetachedTask::start(run());
}

bool SplashScreenState::shown() const
{
    return m_page && m_page->router() && m_page->router()->rootNavigator()->pages().contains(m_page.data());
}

QCoro::Task<void> SplashScreenState::run()
{
    // The object can be destroyed during the delay, so self is tested before shown() reads a
    // member.
    QPointer<SplashScreenState> self(this);
    co_await Clock::instance().delay(std::chrono::seconds(1));
    if (!self || !shown())
        co_return;
    CoreService& core = CoreService::instance();
    if (core.servicesReady()) {
        navigate();
        co_return;
    }
    if (core.appState() == AppState::open) {
        // No time limit: the session opens when the core library is ready.
        connect(&core, &CoreService::servicesReadyChanged, this, [this] {
            // The connection outlasts the first signal, so readiness and the page are checked each
            // time; m_navigated stops a second run.
            if (CoreService::instance().servicesReady() && shown())
                navigate();
        });
        co_return;
    }
    m_page->router()->go(QStringLiteral("/licensing"));
}

void SplashScreenState::navigate()
{
    if (m_navigated)
        return;
    m_navigated = true;
    AppRouter* router = m_page->router();
    CoreService& core = CoreService::instance();
    const bool inCall = CallingService::instance().isInCall();
    const bool pinSet = core.preferences().pinSet();

    // Lock and call pages that the root view put over the splash meanwhile
    // stay on top of the conversations.
    router->goKeepingOverlays(QStringLiteral("/conversations"));
    if (!pinSet) {
        if (inCall && !router->isOnCallRoute())
            router->push(QStringLiteral("/call"));
        return;
    }
    if (inCall) {
        // Nothing was ever unlocked: the lock waits under the call screen.
        if (!router->hasLockPage())
            router->pushLockBelowCall({});
        if (!router->isOnCallRoute())
            router->push(QStringLiteral("/call"));
        return;
    }
    if (router->hasLockPage())
        return;
    QPointer<AppRouter> guard(router);
    // The callback holds only a guarded router and not this object, because the splash page has
    // already been replaced.
    router->push(QStringLiteral("/pin-lock"), std::function<void()>([guard] {
        if (!guard)
            return;
        guard->goKeepingOverlays(QStringLiteral("/conversations"));
        // Read afresh: inCall was false when the lock went up, but a call may have begun since.
        if (CallingService::instance().isInCall() && !guard->isOnCallRoute())
            guard->push(QStringLiteral("/call"));
    }));
}

} // namespace mervanta

#include "moc_splash_screen_state.cpp"
