#pragma once

#include "api/app/onboard_process_signin_data.h"
#include "api/async/stream_subscription.h"
#include "app/widgets/onboarding_page_state.h"

namespace mervanta {

// The sign-up choice page: an account with a Google identity (default server
// only), by e-mail or anonymously. While the Google path runs every choice is
// disabled.
class SignUpChoiceState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr const char* screenName = "sign_up_choice";

    explicit SignUpChoiceState(QObject* parent = nullptr);
    ~SignUpChoiceState() override;

    Q_INVOKABLE void registerWithGoogle();
    Q_INVOKABLE void registerWithEmail();
    Q_INVOKABLE void registerAnonymously();

    // One item of the token sign-in stream.
    void handleResult(const OnboardProcessSigninData& item);

protected:
    QString logScreen() const override { return QString::fromLatin1(screenName); }

private:
    QCoro::Task<void> runGoogle();

    StreamSubscription m_tokenSignIn;
};

} // namespace mervanta
