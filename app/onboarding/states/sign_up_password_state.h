#pragma once

#include "api/app/onboard_process_signin_data.h"
#include "api/app/signup_params.h"
#include "api/async/stream_subscription.h"
#include "app/widgets/onboarding_page_state.h"

namespace mervanta {

// The password step, the last of sign-up: the password and its confirmation,
// then the account is created with the sign-up extras of the route.
class SignUpPasswordState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool confirmationHidden READ confirmationHidden WRITE setConfirmationHidden NOTIFY confirmationHiddenChanged)

public:
    static constexpr const char* screenName = "sign_up_password";

    explicit SignUpPasswordState(QObject* parent = nullptr);
    ~SignUpPasswordState() override;

    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool on);
    bool confirmationHidden() const { return m_confirmationHidden; }
    void setConfirmationHidden(bool on);

    // Validates (the confirmation against the password exactly as typed) and
    // creates the account; ignored while the sign-up runs.
    Q_INVOKABLE void createAccount(const QString& password, const QString& confirmation);

    // The sign-up record from the route's extras and the typed password: the
    // texts trimmed, the user name as first name when there is none, "User"
    // as last name when there is none, empty optional texts absent.
    SignupParams signupParams(const QString& password) const;
    // One item of the sign-up stream.
    void handleResult(const OnboardProcessSigninData& item);

signals:
    void passwordHiddenChanged();
    void confirmationHiddenChanged();

protected:
    QString logScreen() const override { return QString::fromLatin1(screenName); }

private:

    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
    StreamSubscription m_signUp;
};

} // namespace mervanta
