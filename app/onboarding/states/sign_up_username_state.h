#pragma once

#include "api/async/stream_subscription.h"
#include "api/handles/handle_types.h"
#include "api/messaging/aliases.h"
#include "api/messaging/set_alias_result.h"
#include "app/onboarding/engine/alias_availability_checker.h"
#include "app/widgets/onboarding_page_state.h"

#include <optional>

namespace mervanta {

// The user-name step of sign-up, in one of three modes named by its route:
// anonymous ("/sign-up-anon-username": checks the name on the chosen server,
// then the password step), email ("/sign-up-email-username": on the server of
// the extras) and chooseHandle ("/sign-up-choose-username": sets the user name
// of the account already signed in, then the conversations).
class SignUpUsernameState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool chooseHandle READ isChooseHandle NOTIFY routeChanged)
    Q_PROPERTY(bool showExtraOptions READ showExtraOptions NOTIFY routeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool formShown READ formShown NOTIFY formShownChanged)
    Q_PROPERTY(bool privateServer READ privateServer WRITE setPrivateServer NOTIFY privateServerChanged)
    Q_PROPERTY(bool inviteCodeShown READ inviteCodeShown WRITE setInviteCodeShown NOTIFY inviteCodeShownChanged)

public:
    enum class Mode { anonymous, email, chooseHandle };

    explicit SignUpUsernameState(QObject* parent = nullptr);
    ~SignUpUsernameState() override;

    Mode mode() const;
    bool isChooseHandle() const { return mode() == Mode::chooseHandle; }
    // The private server and invite code are offered in the anonymous mode only.
    bool showExtraOptions() const { return mode() == Mode::anonymous; }
    QString screenName() const;
    // The own busy state in chooseHandle mode, else the checker's.
    bool loading() const;
    bool formShown() const { return mode() != Mode::chooseHandle || m_formShown; }
    bool privateServer() const { return m_privateServer; }
    void setPrivateServer(bool on);
    bool inviteCodeShown() const { return m_inviteCodeShown; }
    void setInviteCodeShown(bool on);

    // Called once the page is shown: in chooseHandle mode reads the
    // account's aliases (the form stays hidden until then).
    Q_INVOKABLE void start();
    // The user name's message while typing (the rule runs as soon as the
    // user has typed).
    Q_INVOKABLE QString validateUsername(const QString& username) const;
    // Validates and continues; ignored while loading.
    Q_INVOKABLE void continueStep(const QString& username, const QString& inviteCode, const QString& serverUrl);

    // The first aliases item of the signed-in account.
    void onAliases(const Aliases& aliases);
    QString errorMessage(SetAliasResult result) const;

    AliasAvailabilityChecker& checker() { return m_checker; }

signals:
    void loadingChanged();
    void formShownChanged();
    void privateServerChanged();
    void inviteCodeShownChanged();
    // The form has been shown: the user-name field takes the focus.
    void focusUsername();

private:
    void setHandle(const QString& username);
    void handleSetAlias(SetAliasResult result);
    void failHandle(const QString& message);

    AliasAvailabilityChecker m_checker;
    bool m_formShown = false;
    bool m_aliasesSeen = false;
    bool m_privateServer = false;
    bool m_inviteCodeShown = false;
    std::optional<UserAliases> m_aliases;
    StreamSubscription m_aliasesSubscription;
    StreamSubscription m_setHandle;
};

} // namespace mervanta
