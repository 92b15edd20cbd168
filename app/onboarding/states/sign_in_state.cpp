/*
 * Turns the submitted sign-in and password-reset texts into streams of server calls, and their
 * items into navigation or messages. Both paths first resolve the server address to an endpoint,
 * then follow a call whose subscription is kept in a member. Items come back through handleResult
 * for a sign-in and handlePasswordResetResult for a reset. The two share the page's busy flag,
 * which signIn and sendPasswordReset check before they start anything.
 */
#include "app/onboarding/states/sign_in_state.h"

#include "api/app/api_endpoint_calls.h"
#include "api/app/app.h"
#include "app/widgets/validator.h"
#include "app_localizations.h"

namespace mervanta {

SignInState::SignInState(QObject* parent)
    : OnboardingPageState(parent)
{
}

SignInState::~SignInState() = default;

void SignInState::setPrivateServer(bool on)
{
    if (on == m_privateServer)
        return;
    m_privateServer = on;
    emit privateServerChanged();
}

void SignInState::setPasswordHidden(bool on)
{
    if (on == m_passwordHidden)
        return;
    m_passwordHidden = on;
    emit passwordHiddenChanged();
}

void SignInState::signIn(const QString& username, const QString& password, const QString& serverUrl)
{
    if (busy())
        return;
    const Validator validator(catalogue());
    QVariantMap errors{{QStringLiteral("username"), validator.validateUsernameSignIn(username)},
                       {QStringLiteral("password"), validator.validatePassword(password)}};
    // The address is checked only while the option is on; otherwise a bad text left in the hidden
    // field would block a sign-in on the default server.
    if (m_privateServer)
        errors.insert(QStringLiteral("serverUrl"), validator.validatePrivateServerUrl(serverUrl));
    // All field results go in together, so each field can show its own error at once. A rejected
    // form is neither logged nor sent.
    if (!setFieldErrors(errors))
        return;
    logEvent(QStringLiteral("sign_in_attempted"), LogCategory::userAction, QString::fromLatin1(screenName));
    setBusy(true);
    // A URL left in the hidden field while the option is off is not used.
    const QString url = m_privateServer && !serverUrl.isEmpty() ? serverUrl.trimmed() : defaultServerUrl();
    try {
        // The endpoint lookup and the start of the call both stand inside the try block, so a
        // standard exception from either becomes a message and does not escape into the view's
        // call.
        const std::optional<ApiEndpoint> endpoint = App::getApiEndpoint(url);
        if (!endpoint) {
            // No endpoint for an address that passed validation: the same answer as a server failure.
            fail(catalogue()->serverError());
            return;
        }
        // Validation saw the texts as typed, but the call gets them trimmed: " ann " is sent as
        // "ann". SignUpPasswordState trims the password in the same way, so one typed with outer
        // spaces at sign-up still matches here.
        m_signIn = follow(ApiEndpointCalls::signin(*endpoint, username.trimmed(), password.trimmed()),
                          [this](const OnboardProcessSigninData& item) { handleResult(item); });
    } catch (const std::exception& error) {
        fail(failureText(error));
    }
}

void SignInState::handleResult(const OnboardProcessSigninData& item, const QString& nextRoute)
{
    // A damaged account database found after opening is cleared and opened once more.
    const bool recover = true;
    handleSigninItem(item, {OnboardProcessVoid::serverError, OnboardProcessVoid::invalidCredentials, OnboardProcessVoid::ioError},
                     recover, nextRoute);
}

void SignInState::createNewAccount()
{
    logEvent(QStringLiteral("create_account_tapped"), LogCategory::navigation, QString::fromLatin1(screenName));
    pushRoute(QStringLiteral("/sign-up-choice"));
}

void SignInState::forgotPasswordTapped()
{
    logEvent(QStringLiteral("forgot_password_tapped"), LogCategory::userAction, QString::fromLatin1(screenName));
}

void SignInState::sendPasswordReset(const QString& alias, bool privateServer, const QString& serverUrl)
{
    if (busy())
        return;
    logEvent(QStringLiteral("password_reset_submitted"), LogCategory::userAction, QStringLiteral("forgot_password"));
    // The option decides, not the text: with it off, an address still in the dialog is dropped and
    // the empty optional selects the default server.
    processPasswordReset(alias.trimmed(), privateServer ? std::optional<QString>(serverUrl.trimmed()) : std::nullopt);
}

void SignInState::processPasswordReset(const QString& alias, const std::optional<QString>& serverUrl)
{
    const QString url = serverUrl ? *serverUrl : defaultServerUrl();
    try {
        const std::optional<ApiEndpoint> endpoint = App::getApiEndpoint(url);
        if (!endpoint) {
            // No endpoint for an address that passed validation: the same answer as a server failure.
            fail(catalogue()->serverError());
            return;
        }
        // The alias goes out as given. Trimming is done in sendPasswordReset, so any other caller
        // has to trim it first.
        m_reset = follow(ApiEndpointCalls::resetPassword(*endpoint, alias),
                         [this](OnboardProcessVoid item) { handlePasswordResetResult(item); });
    } catch (const std::exception& error) {
        fail(failureText(error));
    }
}

void SignInState::handlePasswordResetResult(OnboardProcessVoid item)
{
    // Processing is the one item that is not an outcome, so it returns before the code below
    // clears the busy flag and shows a message.
    if (item == OnboardProcessVoid::processing) {
        // The sign-in button shows its progress while the reset runs.
        setBusy(true);
        return;
    }
    // Whatever the outcome, the sign-in button is enabled again.
    setBusy(false);
    if (item == OnboardProcessVoid::success)
        showSuccess(catalogue()->resetPasswordSent());
    else
        showFailure(outcomeText(item, {OnboardProcessVoid::ioError, OnboardProcessVoid::serverError}));
}

} // namespace mervanta

#include "moc_sign_in_state.cpp"
