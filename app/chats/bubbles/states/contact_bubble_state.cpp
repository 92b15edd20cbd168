/*
 * Runs the click on a shared contact card as one coroutine: mark busy, resolve and add the alias,
 * then navigate or report the failure. open() starts it detached from QML, while
 * openConversation() can also be awaited directly. The resolving and navigating steps are
 * replaceable functions.
 */
#include "app/chats/bubbles/states/contact_bubble_state.h"

#include "api/async/detached_task.h"
#include "app/routing/app_router.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

namespace mervanta {

ContactBubbleState::ContactBubbleState(QObject* parent) : QObject(parent)
{
    m_resolve = [this](QString alias) -> QCoro::Task<AddContactResult> {
        // Held in the coroutine's frame, because the service gets the catalogue by reference and
        // may use it across its awaits.
        const auto l10n = onboardingCatalogue(this);
        co_return co_await ContactService(BindingServiceCore::ofCoreService())
            .resolveAndAddContact(std::move(alias), *l10n, QStringLiteral("chat"));
    };
}

void ContactBubbleState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ContactBubbleState::fail(const QString& message)
{
    showActionResults(message, ActionResultState::failure);
    emit failed(message);
}

void ContactBubbleState::open()
{
    if (m_busy)
        return;
    DetachedTask::start(openConversation());
}

QCoro::Task<void> ContactBubbleState::openConversation()
{
    // Checked here as well as in open(), since this method is public and can be started without
    // it.
    if (m_busy)
        co_return;
    setBusy(true);
    // The card may be destroyed during the await, so this pointer is tested before members are
    // touched again.
    QPointer<ContactBubbleState> self(this);
    // A coroutine lambda reads its captures from the function object, so this copy must outlive
    // the await even if setResolve() replaces the member.
    const Resolve resolve = m_resolve;
    std::optional<AddContactResult> result;
    QString error;
    try {
        QCoro::Task<AddContactResult> adding = resolve(m_alias);
        result = co_await std::move(adding);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // No result means that resolving threw, and `error` then holds the exception's text.
    if (!result) {
        fail(error);
    } else if (const auto* failure = result->failure()) {
        fail(failure->message);
    } else if (const auto* success = result->success()) {
        const QString location = QStringLiteral("/conversations/") + success->uid.toString();
        // A function set by setNavigate() takes precedence over the router.
        if (m_navigate)
            m_navigate(location);
        else if (m_router)
            m_router->go(location);
    }
    setBusy(false);
}

} // namespace mervanta

#include "moc_contact_bubble_state.cpp"
