#pragma once

namespace mervanta {

// The binding that routes text input of the main window through the secure
// keyboard. For now a pass-through: installing it changes nothing, and text
// input goes to the platform's own input method.
class SecureKeyboardBinding {
public:
    // Installs the binding for the whole main window; runs before anything
    // else touches text input.
    static void install();
    static bool installed();
};

} // namespace mervanta
