#include "app/widgets/secure_keyboard/secure_keyboard_binding.h"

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

} // namespace mervanta
