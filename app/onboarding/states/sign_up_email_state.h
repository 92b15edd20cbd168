#pragma once

#include "app/onboarding/engine/alias_availability_checker.h"
#include "app/widgets/onboarding_page_state.h"

namespace mervanta {

// The e-mail step of sign-up: checks that the address is free on the chosen
// server before the user-name step. Its busy state is the checker's.
class SignUpEmailState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SignUpEmailState(QObject* parent = nullptr);

    // Validates, then checks the trimmed address; when it is free, pushes the
    // user-name step with the extras received and the address as typed.
    // Ignored while a check runs.
    Q_INVOKABLE void continueToUsername(const QString& email);

    AliasAvailabilityChecker& checker() { return m_checker; }

private:
    AliasAvailabilityChecker m_checker;
};

} // namespace mervanta
