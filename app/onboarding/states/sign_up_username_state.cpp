/*
 * Drives the user-name step for three routes, with the mode taken from the route's name. In the
 * e-mail and anonymous modes, continueStep has the checker ask the server about the name and then
 * pushes the password step with all extras. In the choose-handle mode somebody is already signed
 * in: start looks up the account's aliases, the form appears only if there is no handle yet, and
 * setHandle writes the chosen name to the account. In that mode start has to run first, since its
 * lookup is what brings up the form.
 */
#include "app/onboarding/states/sign_up_username_state.h"

#include "api/app/app.h"
#include "api/errors/mervanta_error.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/user_aliases_calls.h"
#include "app/routing/route_page.h"
#include "app/widgets/validator.h"
#include "app_localizations.h"

namespace mervanta {

SignUpUsernameState::SignUpUsernameState(QObject* parent)
    : OnboardingPageState(parent)
{
    // loading() reads from the page's busy flag or from the checker, depending on the mode, so
    // both have to announce a change. With only one connected, the view would miss the progress of
    // the other.
    connect(this, &OnboardingPageState::busyChanged, this, &SignUpUsernameState::loadingChanged);
    connect(&m_checker, &AliasAvailabilityChecker::busyChanged, this, &SignUpUsernameState::loadingChanged);
    connect(&m_checker, &AliasAvailabilityChecker::failed, this, [this](const QString& message) { showFailure(message); });
}

SignUpUsernameState::~SignUpUsernameState() = default;

SignUpUsernameState::Mode SignUpUsernameState::mode() const
{
    const QString name = route() ? route()->name() : QString();
    if (name == QLatin1String("/sign-up-choose-username"))
        return Mode::chooseHandle;
    if (name == QLatin1String("/sign-up-email-username"))
        return Mode::email;
    // Any other name ends here, and so does a page without a route, whose name is taken as empty.
    return Mode::anonymous;
}

QString SignUpUsernameState::screenName() const
{
    switch (mode()) {
    case Mode::anonymous:
        return QStringLiteral("sign_up_anon_username");
    case Mode::email:
        return QStringLiteral("sign_up_email_username");
    case Mode::chooseHandle:
        break;
    }
    return QStringLiteral("sign_up_choose_username");
}

bool SignUpUsernameState::loading() const
{
    // Each mode has one source of progress: setHandle raises the page's own busy flag, while the
    // other two modes wait for the checker.
    return mode() == Mode::chooseHandle ? busy() : m_checker.busy();
}

void SignUpUsernameState::setPrivateServer(bool on)
{
    if (on == m_privateServer)
        return;
    m_privateServer = on;
    emit privateServerChanged();
}

void SignUpUsernameState::setInviteCodeShown(bool on)
{
    if (on == m_inviteCodeShown)
        return;
    m_inviteCodeShown = on;
    emit inviteCodeShownChanged();
}

void SignUpUsernameState::start()
{
    // The other modes have no account to look up, so the field can take the focus at once.
    if (mode() != Mode::chooseHandle) {
        emit focusUsername();
        return;
    }
    try {
        const std::optional<Messaging> messaging = App::messaging();
        if (!messaging) {
            // Nobody is signed in: there is no account to name; onboarding starts over.
            goRoute(QStringLiteral("/licensing"));
            return;
        }
        // Kept in a member so that setHandle can use the same object later and need not ask the
        // session again.
        m_aliases = MessagingCalls::userAliases(*messaging);
        QPointer<SignUpUsernameState> self(this);
        m_aliasesSubscription = UserAliasesCalls::getCurrent(*m_aliases).listen(
            [self](Aliases aliases) {
                if (self)
                    self->onAliases(aliases);
            },
            [self](std::exception_ptr failure) {
                // Once the form is up, the lookup has done its work, and a late failure of its
                // stream is no concern of the user.
                if (self && !self->m_formShown)
                    self->showFailure(failureText(failure));
            });
    } catch (const std::exception& error) {
        showFailure(failureText(error));
    }
}

void SignUpUsernameState::onAliases(const Aliases& aliases)
{
    // Only the first item counts.
    if (m_aliasesSeen)
        return;
    // The flag is set before the cancel, so a further item that still gets through is dropped by
    // the check above and cannot navigate or show the form again.
    m_aliasesSeen = true;
    m_aliasesSubscription.cancel();
    // A page that is no longer shown must not navigate, or it would pull the user away from
    // wherever they are now.
    if (!shown())
        return;
    // A missing handle and an empty one are treated alike: both mean that the account still needs
    // a name.
    if (aliases.handle && !aliases.handle->isEmpty()) {
        // The account already has a user name: the form is never shown.
        goRoute(QStringLiteral("/conversations"));
        return;
    }
    m_formShown = true;
    emit formShownChanged();
    emit focusUsername();
}

QString SignUpUsernameState::validateUsername(const QString& username) const
{
    return Validator(catalogue()).validateUsernameSignUp(username);
}

void SignUpUsernameState::continueStep(const QString& username, const QString& inviteCode, const QString& serverUrl)
{
    // Besides a running check and a covered page, a form that is not shown yet also blocks the
    // step. Otherwise a name could be sent before the lookup has found out whether the account has
    // one.
    if (loading() || !formShown() || covered())
        return;
    const Validator validator(catalogue());
    QVariantMap errors{{QStringLiteral("username"), validator.validateUsernameSignUp(username)}};
    // Only the anonymous mode takes the server and the invite code from this page. In the e-mail
    // mode both came with the route, so the fields here are not checked.
    if (mode() == Mode::anonymous && m_privateServer)
        errors.insert(QStringLiteral("serverUrl"), validator.validatePrivateServerUrl(serverUrl));
    if (mode() == Mode::anonymous && m_inviteCodeShown)
        errors.insert(QStringLiteral("inviteCode"), validator.validateInviteCode(inviteCode));
    if (!setFieldErrors(errors))
        return;
    logEvent(QStringLiteral("continue"), LogCategory::userAction, screenName());
    // The account already exists in this mode, so the name goes straight to it, with no
    // availability check and no password step.
    if (mode() == Mode::chooseHandle) {
        setHandle(username);
        return;
    }
    const bool anonymous = mode() == Mode::anonymous;
    // The server text before the default is applied is what the password step gets.
    const QString api = anonymous ? (m_privateServer ? serverUrl.trimmed() : QString()) : extraText("api");
    // In the anonymous mode with the private server off, api is "" and the check runs on the
    // default server. The password step then receives "" as well and chooses the default by the
    // same rule.
    const QString server = api.isEmpty() ? defaultServerUrl() : api;
    // The password route requires all six keys, so names and e-mail go along even when empty. The
    // user name travels as typed while the check below uses it trimmed; signupParams trims it at
    // the end.
    const QVariantMap extras{{QStringLiteral("firstName"), extraText("firstName")},
                             {QStringLiteral("lastName"), extraText("lastName")},
                             {QStringLiteral("email"), extraText("email")},
                             {QStringLiteral("api"), api},
                             {QStringLiteral("inviteCode"), anonymous ? inviteCode : extraText("inviteCode")},
                             {QStringLiteral("username"), username}};
    QPointer<SignUpUsernameState> self(this);
    m_checker.check(username.trimmed(), server, catalogue(), [self, extras] {
        if (self)
            self->pushRoute(QStringLiteral("/sign-up-password"), extras);
    });
}

void SignUpUsernameState::setHandle(const QString& username)
{
    // Busy stays up after a success, since the page is left then. Failures go through failHandle,
    // which lowers it so that the user can try again.
    setBusy(true);
    try {
        // After a completed lookup the member is already filled. If it is not, the object is
        // fetched from the session here, and having no session ends the attempt with an error.
        if (!m_aliases) {
            const std::optional<Messaging> messaging = App::messaging();
            if (!messaging)
                throw StateError(QStringLiteral("No signed-in session"));
            m_aliases = MessagingCalls::userAliases(*messaging);
        }
        QPointer<SignUpUsernameState> self(this);
        m_setHandle = UserAliasesCalls::setHandle(*m_aliases, username.trimmed())
                          .listen(
                              [self](SetAliasResult result) {
                                  if (self)
                                      self->handleSetAlias(result);
                              },
                              [self](std::exception_ptr failure) {
                                  if (self)
                                      self->failHandle(failureText(failure));
                              });
    } catch (const std::exception& error) {
        failHandle(failureText(error));
    }
}

void SignUpUsernameState::handleSetAlias(SetAliasResult result)
{
    // Processing is only progress, so the subscription stays alive for the result that follows;
    // every other value ends the attempt.
    if (result == SetAliasResult::processing)
        return;
    // The first final result closes the stream, so a later one cannot navigate or report a second
    // time.
    m_setHandle.cancel();
    if (!shown())
        return;
    // A name that is already set counts as a success: the account has one either way, and the user
    // can go on to the conversations.
    if (result == SetAliasResult::success || result == SetAliasResult::alreadySet) {
        goRoute(QStringLiteral("/conversations"));
        return;
    }
    failHandle(errorMessage(result));
}

void SignUpUsernameState::failHandle(const QString& message)
{
    // For a page that is no longer shown, neither the busy flag nor a message matters any more.
    if (!shown())
        return;
    setBusy(false);
    showFailure(message);
}

QString SignUpUsernameState::errorMessage(SetAliasResult result) const
{
    const auto texts = catalogue();
    switch (result) {
    case SetAliasResult::ioError:
        return texts->ioError();
    case SetAliasResult::conflict:
        return texts->profileIdConflict();
    case SetAliasResult::invalidAlias:
        return texts->invalidUsername();
    case SetAliasResult::serverError:
        return texts->serverError();
    // handleSetAlias deals with these three before it asks for a text. Naming them, with no
    // default label, lets a compiler warn when the enumeration gains a value that has no case
    // here.
    case SetAliasResult::processing:
    case SetAliasResult::alreadySet:
    case SetAliasResult::success:
        break;
    }
    return texts->unknownState();
}

} // namespace mervanta

#include "moc_sign_up_username_state.cpp"
