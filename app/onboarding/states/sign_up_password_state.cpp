/*
 * Completes the sign-up: the extras gathered by the earlier steps and the typed password become
 * one record, which is sent to the server named in the extras. createAccount validates, raises the
 * busy flag, resolves the endpoint and follows the sign-up stream, whose items go to handleResult.
 * The earlier steps pass their texts on mostly as typed, so the trimming and the fallback names
 * are applied here.
 */
#include "app/onboarding/states/sign_up_password_state.h"

#include "api/app/api_endpoint_calls.h"
#include "api/app/app.h"
#include "app/widgets/validator.h"
#include "app_localizations.h"

namespace mervanta {

namespace {

// Callers pass trimmed text, so a field holding only blanks counts as absent too: "  " is trimmed
// to "" and gives an empty optional.
std::optional<QString> presentOrAbsent(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

SignUpPasswordState::SignUpPasswordState(QObject* parent)
    : OnboardingPageState(parent)
{
}

SignUpPasswordState::~SignUpPasswordState() = default;

void SignUpPasswordState::setPasswordHidden(bool on)
{
    if (on == m_passwordHidden)
        return;
    m_passwordHidden = on;
    emit passwordHiddenChanged();
}

void SignUpPasswordState::setConfirmationHidden(bool on)
{
    if (on == m_confirmationHidden)
        return;
    m_confirmationHidden = on;
    emit confirmationHiddenChanged();
}

SignupParams SignUpPasswordState::signupParams(const QString& password) const
{
    const QString username = extraText("username").trimmed();
    const QString firstName = extraText("firstName").trimmed();
    const QString lastName = extraText("lastName").trimmed();
    SignupParams params;
    // The anonymous way asks for no names, yet both name fields get a value. With the user name "
    // ann " and no other names, the record holds first name "ann", last name "User" and user name
    // "ann".
    params.firstName = firstName.isEmpty() ? username : firstName;
    params.lastName = lastName.isEmpty() ? QStringLiteral("User") : lastName;
    params.email = presentOrAbsent(extraText("email").trimmed());
    params.username = presentOrAbsent(username);
    params.password = password.trimmed();
    params.inviteCode = presentOrAbsent(extraText("inviteCode").trimmed());
    return params;
}

void SignUpPasswordState::createAccount(const QString& password, const QString& confirmation)
{
    if (busy())
        return;
    const Validator validator(catalogue());
    if (!setFieldErrors({{QStringLiteral("password"), validator.validatePassword(password)},
                         {QStringLiteral("confirmation"), validator.validateConfirmPassword(confirmation, password)}}))
        return;
    logEvent(QStringLiteral("sign_up_attempted"), LogCategory::userAction, QString::fromLatin1(screenName));
    // Busy goes up before the call starts, so a second press of the button is turned away by the
    // check at the top and does not send another sign-up.
    setBusy(true);
    const QString api = extraText("api").trimmed();
    // An empty "api" is how the earlier steps say that no private server was chosen. The text is
    // trimmed first, so blanks alone also lead to the default server.
    const QString server = api.isEmpty() ? defaultServerUrl() : api;
    try {
        const std::optional<ApiEndpoint> endpoint = App::getApiEndpoint(server);
        if (!endpoint) {
            // No endpoint for the server text: the same answer as a server failure.
            fail(catalogue()->serverError());
            return;
        }
        m_signUp = follow(ApiEndpointCalls::signup(*endpoint, signupParams(password)),
                          [this](const OnboardProcessSigninData& item) { handleResult(item); });
    } catch (const std::exception& error) {
        fail(failureText(error));
    }
}

void SignUpPasswordState::handleResult(const OnboardProcessSigninData& item)
{
    // No corrupted-database recovery after a sign-up.
    const bool recover = false;
    // Compared with the sign-in screen, the outcome list has the invalid invite code in place of
    // invalid credentials: a new account has a code to be refused but no earlier password to get
    // wrong.
    handleSigninItem(item, {OnboardProcessVoid::serverError, OnboardProcessVoid::invalidInviteCode, OnboardProcessVoid::ioError},
                     recover, QStringLiteral("/conversations"));
}

} // namespace mervanta

#include "moc_sign_up_password_state.cpp"
