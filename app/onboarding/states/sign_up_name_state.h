#pragma once

#include "app/widgets/onboarding_page_state.h"

namespace mervanta {

// The name step of sign-up by e-mail: first and last name, optionally a
// private server and an invite code, handed on to the e-mail step.
class SignUpNameState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool privateServer READ privateServer WRITE setPrivateServer NOTIFY privateServerChanged)
    Q_PROPERTY(bool inviteCodeShown READ inviteCodeShown WRITE setInviteCodeShown NOTIFY inviteCodeShownChanged)

public:
    explicit SignUpNameState(QObject* parent = nullptr);

    bool privateServer() const { return m_privateServer; }
    void setPrivateServer(bool on);
    bool inviteCodeShown() const { return m_inviteCodeShown; }
    void setInviteCodeShown(bool on);

    // Validates the shown fields and pushes the e-mail step with the extras:
    // the names as typed, the trimmed URL only while the private server is
    // chosen, the invite code as typed even when its field is hidden again.
    Q_INVOKABLE void continueToEmail(const QString& firstName, const QString& lastName, const QString& inviteCode,
                                     const QString& serverUrl);

signals:
    void privateServerChanged();
    void inviteCodeShownChanged();

private:
    bool m_privateServer = false;
    bool m_inviteCodeShown = false;
};

} // namespace mervanta
