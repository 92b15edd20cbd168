#pragma once

#include "api/app/onboard_process_signin_data.h"
#include "api/app/onboard_process_void.h"
#include "api/async/stream_subscription.h"
#include "app/widgets/onboarding_page_state.h"

#include <optional>

namespace mervanta {

// The sign-in screen: sign-in on the default or a private server, the way
// to sign-up and the password reset. The entered texts stay in the view and
// come with each submit; the flags live here.
class SignInState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool privateServer READ privateServer WRITE setPrivateServer NOTIFY privateServerChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)

public:
    static constexpr const char* screenName = "sign_in";

    explicit SignInState(QObject* parent = nullptr);
    ~SignInState() override;

    bool privateServer() const { return m_privateServer; }
    void setPrivateServer(bool on);
    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool on);

    // Validates the shown fields and starts a sign-in (the button and Enter
    // in any field). Ignored while a sign-in or a reset runs.
    Q_INVOKABLE void signIn(const QString& username, const QString& password, const QString& serverUrl);
    // "Create New Account": logs and pushes the sign-up choice.
    Q_INVOKABLE void createNewAccount();
    // "Forgot Password": logs; the view then opens the reset dialog.
    Q_INVOKABLE void forgotPasswordTapped();
    // The reset dialog's send, already validated by the dialog: logs and
    // starts the reset with the trimmed alias, on the dialog's URL when its
    // private-server option is on, else on the default server.
    Q_INVOKABLE void sendPasswordReset(const QString& alias, bool privateServer, const QString& serverUrl);

    // One item of the sign-in stream; `nextRoute` is where a success goes.
    void handleResult(const OnboardProcessSigninData& item, const QString& nextRoute = QStringLiteral("/conversations"));
    // Starts a password reset; no URL means the default server.
    void processPasswordReset(const QString& alias, const std::optional<QString>& serverUrl);
    // One item of the reset stream.
    void handlePasswordResetResult(OnboardProcessVoid item);

signals:
    void privateServerChanged();
    void passwordHiddenChanged();

protected:
    QString logScreen() const override { return QString::fromLatin1(screenName); }

private:

    bool m_privateServer = false;
    bool m_passwordHidden = true;
    StreamSubscription m_signIn;
    StreamSubscription m_reset;
};

} // namespace mervanta
