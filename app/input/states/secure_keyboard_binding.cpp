/*
 * Points the keyboard state at the controller's source and passes back requests to the router. The
 * flag only records that install has run.
 */
#include "app/input/states/secure_keyboard_binding.h"

#include "app/routing/app_router.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "app/input/states/secure_keyboard_controller_source.h"
#include "app/input/states/secure_keyboard_state.h"

namespace mervanta {

namespace {
bool g_installed = false;
} // namespace

void SecureKeyboardBinding::install()
{
    g_installed = true;
    // The main window's keyboard panel edits through the keyboard controller.
    SecureKeyboardState::setDefaultSource(&SecureKeyboardControllerSource::instance());
}

bool SecureKeyboardBinding::installed()
{
    return g_installed;
}

bool SecureKeyboardBinding::handlePopRoute(AppRouter& router)
{
    // Called for its effect alone: the first call creates the controller.
    SecureKeyboardController::instance();
    return router.maybePop();
}

} // namespace mervanta
