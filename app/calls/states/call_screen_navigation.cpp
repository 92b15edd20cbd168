// Leaving the call screen: back (refused while a call runs), the page it
// returns to, and the return to the application while a call is shown.

#include "app/calls/states/call_screen_state.h"

#include "api/async/detached_task.h"
#include "api/async/uncaught_error_hook.h"
#include "app/calls/engine/calling_service.h"
#include "app/calls/states/call_screen_detail.h"

namespace mervanta {

using namespace call_screen_detail;

QCoro::Task<void> CallScreenState::navigateBack()
{
    QPointer<CallScreenState> self(this);
    if (m_left)
        co_return;
    DetachedTask::start([](MethodChannel channel) -> QCoro::Task<void> {
        try {
            co_await channel.invokeMethod(QStringLiteral("callEnded"));
        } catch (...) {
        }
    }(channel()));
    if (m_openedWhileLocked) {
        try {
            const QVariant locked = co_await channel().invokeMethod(QStringLiteral("isDeviceLocked"));
            if (!self || !self->m_shown)
                co_return;
            if (locked.toBool()) {
                self->m_awaitingUnlock = true;
                co_return;
            }
            self->m_openedWhileLocked = false;
        } catch (...) {
            if (!self || !self->m_shown)
                co_return;
        }
    }
    self->popOrGoHome();
}

void CallScreenState::popOrGoHome()
{
    // One leave per screen: later triggers (the end timer, a snapshot
    // without call, the back control) find it gone.
    if (m_left || !m_shown)
        return;
    m_left = true;
    if (m_leaveTimer) {
        Clock::instance().cancel(*m_leaveTimer);
    }
    if (!m_router)
        return;
    if (m_router->hasLockPage()) {
        // Going to the conversation would replace the stack and drop the
        // PIN lock page that waits under the call screen: only the call
        // screen goes.
        if (m_router->isOnCallRoute())
            m_router->pop();
        return;
    }
    if (m_peerUidText) {
        m_router->go(QStringLiteral("/conversations/") + *m_peerUidText);
    } else if (m_router->isOnCallRoute()) {
        m_router->pop();
    } else if (!m_router->hasCallPage()) {
        m_router->go(QStringLiteral("/conversations"));
    }
}

QCoro::Task<void> CallScreenState::handleBack()
{
    QPointer<CallScreenState> self(this);
    try {
        const QVariant answer = co_await channel().invokeMethod(QStringLiteral("openAppFromCall"));
        if (!self || !self->m_shown || !answer.toBool())
            co_return;
        self->m_openedWhileLocked = false;
        emit self->changed();
    } catch (...) {
        if (!self || !self->m_shown)
            co_return;
    }
    co_await self->navigateBack();
}

void CallScreenState::applicationResumed()
{
    if (!m_awaitingUnlock)
        return;
    QPointer<CallScreenState> self(this);
    DetachedTask::start([](QPointer<CallScreenState> self, MethodChannel channel) -> QCoro::Task<void> {
        try {
            const QVariant locked = co_await channel.invokeMethod(QStringLiteral("isDeviceLocked"));
            if (!self || !self->m_shown || !self->m_awaitingUnlock || locked.toBool())
                co_return;
        } catch (...) {
            if (!self || !self->m_shown)
                co_return;
        }
        self->m_awaitingUnlock = false;
        self->m_openedWhileLocked = false;
        self->popOrGoHome();
    }(self, channel()));
}

} // namespace mervanta
