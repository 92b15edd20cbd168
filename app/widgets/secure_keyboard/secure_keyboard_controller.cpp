/*
 * Keeps one process-wide language choice and announces each time it is set, even when the values
 * are the same.
 */
#include "app/widgets/secure_keyboard/secure_keyboard_controller.h"

#include "app/widgets/secure_keyboard/secure_keyboard_layout.h"

namespace mervanta {

SecureKeyboardController& SecureKeyboardController::instance()
{
    // Lives as long as the process, like the services that push into it.
    static auto* controller = new SecureKeyboardController;
    return *controller;
}

void SecureKeyboardController::setLanguages(std::optional<QString> selected, QStringList allowed)
{
    m_selected = std::move(selected);
    m_allowed = std::move(allowed);
    emit languagesChanged();
}

void SecureKeyboardController::resetForOnboarding()
{
    // Cleared before setLanguages() emits, so listeners already see the whole reset state.
    m_shown = false;
    setLanguages(std::nullopt, {});
}

QString SecureKeyboardController::languageFor(const QString& appLanguage)
{
    // A selected code without a layout ends up as "en", not as the application language.
    const auto& selected = instance().m_selected;
    return SecureKeyboardLayout::resolve(selected ? *selected : appLanguage);
}

} // namespace mervanta
