/*
 * Collects the names and two optional settings and pushes them to the e-mail step. It makes no
 * server call, so a submit is stopped only by a covered page or a field error. The two flags
 * decide which optional fields are validated.
 */
#include "app/onboarding/states/sign_up_name_state.h"

#include "app/widgets/validator.h"

namespace mervanta {

SignUpNameState::SignUpNameState(QObject* parent)
    : OnboardingPageState(parent)
{
}

void SignUpNameState::setPrivateServer(bool on)
{
    if (on == m_privateServer)
        return;
    m_privateServer = on;
    emit privateServerChanged();
}

void SignUpNameState::setInviteCodeShown(bool on)
{
    if (on == m_inviteCodeShown)
        return;
    m_inviteCodeShown = on;
    emit inviteCodeShownChanged();
}

void SignUpNameState::continueToEmail(const QString& firstName, const QString& lastName, const QString& inviteCode,
                                      const QString& serverUrl)
{
    // Without this check, a second tap while the next page already lies on top would push that
    // page twice.
    if (covered())
        return;
    const Validator validator(catalogue());
    QVariantMap errors{{QStringLiteral("firstName"), validator.validateFirstName(firstName)},
                       {QStringLiteral("lastName"), validator.validateLastName(lastName)}};
    // Optional fields join the check only while they are shown. With the private server off and
    // the invite code on, three fields are checked: both names and the code.
    if (m_privateServer)
        errors.insert(QStringLiteral("serverUrl"), validator.validatePrivateServerUrl(serverUrl));
    if (m_inviteCodeShown)
        errors.insert(QStringLiteral("inviteCode"), validator.validateInviteCode(inviteCode));
    if (!setFieldErrors(errors))
        return;
    // The same screen name as the e-mail step's continue.
    logEvent(QStringLiteral("continue"), LogCategory::userAction, QStringLiteral("sign_up_email"));
    // All four keys are present even when their text is empty, because the route lists them as
    // required. An empty "api" stands for the default server.
    pushRoute(QStringLiteral("/sign-up-email"),
              QVariantMap{{QStringLiteral("firstName"), firstName},
                          {QStringLiteral("lastName"), lastName},
                          {QStringLiteral("api"), m_privateServer ? serverUrl.trimmed() : QString()},
                          {QStringLiteral("inviteCode"), inviteCode}});
}

} // namespace mervanta

#include "moc_sign_up_name_state.cpp"
