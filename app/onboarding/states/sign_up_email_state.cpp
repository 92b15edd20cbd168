/*
 * Validates an e-mail address, has the checker ask the chosen server about it, and pushes the next
 * step from the checker's success callback. The checker's busy and failure signals are wired to
 * the page in the constructor, so continueToUsername sets no busy state itself.
 */
#include "app/onboarding/states/sign_up_email_state.h"

#include "app/widgets/validator.h"

namespace mervanta {

SignUpEmailState::SignUpEmailState(QObject* parent)
    : OnboardingPageState(parent)
{
    connect(&m_checker, &AliasAvailabilityChecker::busyChanged, this, [this] { setBusy(m_checker.busy()); });
    connect(&m_checker, &AliasAvailabilityChecker::failed, this, [this](const QString& message) { showFailure(message); });
}

void SignUpEmailState::continueToUsername(const QString& email)
{
    if (busy() || covered())
        return;
    const Validator validator(catalogue());
    if (!setFieldErrors({{QStringLiteral("email"), validator.validateEmail(email)}}))
        return;
    logEvent(QStringLiteral("continue"), LogCategory::userAction, QStringLiteral("sign_up_email"));
    const QString api = extraText("api");
    // The default server is filled in for this check only. The extras keep the empty text, and the
    // later steps apply the default again themselves.
    const QString server = api.isEmpty() ? defaultServerUrl() : api;
    const QVariantMap extras{{QStringLiteral("firstName"), extraText("firstName")},
                             {QStringLiteral("lastName"), extraText("lastName")},
                             {QStringLiteral("api"), api},
                             {QStringLiteral("inviteCode"), extraText("inviteCode")},
                             {QStringLiteral("email"), email}};
    // The answer may come after the page has been destroyed, so the callback holds a guarded
    // pointer and pushes nothing once it is null.
    QPointer<SignUpEmailState> self(this);
    m_checker.check(email.trimmed(), server, catalogue(), [self, extras] {
        if (self)
            self->pushRoute(QStringLiteral("/sign-up-email-username"), extras);
    }, true);
}

} // namespace mervanta

#include "moc_sign_up_email_state.cpp"
