/*
 * Offers three ways to register: two only log and push a route, the third runs a Google sign-in as
 * a detached coroutine. That coroutine obtains an identity token, exchanges it at the default
 * server and passes the items of the resulting stream to handleResult. All three refuse to start
 * while the page is busy or covered, so one choice cannot overtake another.
 */
#include "app/onboarding/states/sign_up_choice_state.h"

#include "api/app/api_endpoint_calls.h"
#include "api/app/app.h"
#include "api/async/detached_task.h"
#include "app/onboarding/engine/google_sign_in.h"
#include "app_localizations.h"

namespace mervanta {

SignUpChoiceState::SignUpChoiceState(QObject* parent)
    : OnboardingPageState(parent)
{
}

SignUpChoiceState::~SignUpChoiceState() = default;

void SignUpChoiceState::registerWithEmail()
{
    if (busy() || covered())
        return;
    logEvent(QStringLiteral("register_with_email"), LogCategory::navigation, QString::fromLatin1(screenName));
    pushRoute(QStringLiteral("/sign-up-name"));
}

void SignUpChoiceState::registerAnonymously()
{
    if (busy() || covered())
        return;
    logEvent(QStringLiteral("register_anonymously"), LogCategory::navigation, QString::fromLatin1(screenName));
    pushRoute(QStringLiteral("/sign-up-anon-username"));
}

void SignUpChoiceState::registerWithGoogle()
{
    if (busy() || covered())
        return;
    logEvent(QStringLiteral("register_with_google_attempted"), LogCategory::userAction, QString::fromLatin1(screenName));
    // Without a client identifier of this deployment (or a platform sign-in)
    // there is no Google sign-in: say so instead of failing silently.
    if (GoogleSignIn::clientId().isEmpty() || GoogleSignIn::instance() == nullptr) {
        showFailure(catalogue()->googleSignInUnavailable());
        return;
    }
    // Busy goes up before the coroutine starts, so a second tap is turned away even while the
    // first is still waiting for Google.
    setBusy(true);
    DetachedTask::start(runGoogle());
}

QCoro::Task<void> SignUpChoiceState::runGoogle()
{
    // The page can be destroyed while the coroutine is suspended. The guarded pointer then turns
    // null, and the code after the awaits has to test it before it touches the page.
    QPointer<SignUpChoiceState> self(this);
    GoogleSignIn* google = GoogleSignIn::instance();
    try {
        // Signing out first keeps the sign-in from simply continuing an earlier Google session.
        co_await google->signOut();
        const std::optional<GoogleSignIn::Account> account = co_await google->signIn();
        if (!self)
            co_return;
        if (!account) {
            // Cancelled by the user: nothing to say.
            self->setBusy(false);
            co_return;
        }
        // An account can arrive without an identity token. The server call cannot be made without
        // one, so this ends with the same message as a server failure.
        if (!account->idToken) {
            self->fail(self->catalogue()->serverError());
            co_return;
        }
        // This path always uses the default server.
        const std::optional<ApiEndpoint> endpoint = App::getApiEndpoint(defaultServerUrl());
        if (!endpoint) {
            self->fail(self->catalogue()->serverError());
            co_return;
        }
        self->m_tokenSignIn =
            self->follow(ApiEndpointCalls::signinWithToken(*endpoint, account->email, *account->idToken),
                         [this](const OnboardProcessSigninData& item) { handleResult(item); });
    } catch (const std::exception& error) {
        // A failure can also arrive after the page is gone; then there is nobody to tell and it is
        // dropped.
        if (self)
            self->fail(failureText(error));
    }
}

// A success goes to the user-name page and not to the conversations, because no user name has been
// asked for on this path. That page looks up the account and moves on by itself when a name is
// already set.
void SignUpChoiceState::handleResult(const OnboardProcessSigninData& item)
{
    // No corrupted-database recovery on this path.
    const bool recover = false;
    handleSigninItem(item,
                     {OnboardProcessVoid::serverError, OnboardProcessVoid::invalidCredentials,
                      OnboardProcessVoid::userNeedsVerification, OnboardProcessVoid::ioError},
                     recover, QStringLiteral("/sign-up-choose-username"));
}

} // namespace mervanta

#include "moc_sign_up_choice_state.cpp"
