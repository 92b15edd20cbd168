/*
 * Records in a process-wide flag that the binding was installed; nothing here clears it, so a
 * repeated install() changes nothing.
 */
#include "app/widgets/secure_keyboard/secure_keyboard_binding.h"

#include "app/routing/app_router.h"
#include "app/widgets/secure_keyboard/secure_keyboard_controller.h"

namespace mervanta {

namespace {
bool g_installed = false;
} // namespace

void SecureKeyboardBinding::install()
{
    g_installed = true;
}

bool SecureKeyboardBinding::installed()
{
    return g_installed;
}

bool SecureKeyboardBinding::handlePopRoute(AppRouter& router)
{
    SecureKeyboardController::instance();
    return router.maybePop();
}

} // namespace mervanta
