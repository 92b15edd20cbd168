/*
 * Turns a view object into three callbacks and uses them to open a conversation and, on request,
 * call the contact. Navigation comes first and the call is queued behind the next frame. Absent
 * callbacks end the sequence early instead of being invoked.
 */
#include "app/mail/workspace/engine/mail_open_conversation.h"

#include "api/async/detached_task.h"
#include "app/calls/engine/calling_service.h"
#include "app/routing/app_router.h"
#include "app/widgets/after_next_frame.h"
#include "app/widgets/engine_context.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>


namespace mervanta {

void mailAfterNextFrame(QObject* window, std::function<void()> step)
{
    runAfterNextFrame(qobject_cast<QQuickWindow*>(window), std::move(step));
}

MailLeaveHooks mailLeaveHooksOf(QObject* viewObject)
{
    QQmlEngine* engine = viewObject ? qmlEngine(viewObject) : nullptr;
    EngineContext* context = engine ? EngineContext::of(engine) : nullptr;
    // The hooks capture guarded pointers, so one that runs after the router is destroyed does
    // nothing.
    QPointer<AppRouter> router = context ? context->router() : nullptr;
    QPointer<QQuickWindow> window;
    if (context && context->contentParent())
        window = context->contentParent()->window();
    // The view's own window is only a fallback for when the content parent gave none.
    if (auto* item = qobject_cast<QQuickItem*>(viewObject); !window && item)
        window = item->window();
    MailLeaveHooks hooks;
    hooks.go = [router](const QString& location) {
        if (router)
            router->go(location);
    };
    hooks.afterNextFrame = [window](std::function<void()> step) { mailAfterNextFrame(window, std::move(step)); };
    hooks.placeCall = [](const Contact& contact) { DetachedTask::start(CallingService::instance().callPeer(contact)); };
    return hooks;
}

void openMailConversation(const MailLeaveHooks& hooks, const MailDirectory& directory,
                          const MailDirectoryContact& contact, bool call)
{
    if (!hooks.go)
        return;
    hooks.go(QStringLiteral("/conversations/") + directory.uidText(contact.uid));
    if (!call || !contact.handle || !hooks.afterNextFrame || !hooks.placeCall)
        return;
    // The step runs later, when `contact` may be gone, so it captures its own copy of the handle.
    const Contact handle = *contact.handle;
    hooks.afterNextFrame([placeCall = hooks.placeCall, handle] { placeCall(handle); });
}

} // namespace mervanta
