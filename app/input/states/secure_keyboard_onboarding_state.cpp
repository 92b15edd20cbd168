/*
 * Tells the keyboard controller, passing this object along, whether an onboarding screen is
 * current.
 */
#include "app/input/states/secure_keyboard_onboarding_state.h"

#include "app/input/states/secure_keyboard_controller.h"

namespace mervanta {

SecureKeyboardOnboardingState::SecureKeyboardOnboardingState(QObject* parent)
    : QObject(parent)
{
    // m_current starts true, so the screen counts as current before any binding sets the property.
    SecureKeyboardController::instance().setOnboardingScreen(this, m_current);
}

SecureKeyboardOnboardingState::~SecureKeyboardOnboardingState()
{
    // Sends false whatever m_current holds, since the object is about to disappear.
    SecureKeyboardController::instance().setOnboardingScreen(this, false);
}

void SecureKeyboardOnboardingState::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    SecureKeyboardController::instance().setOnboardingScreen(this, m_current);
    emit currentChanged();
}

} // namespace mervanta

#include "moc_secure_keyboard_onboarding_state.cpp"
