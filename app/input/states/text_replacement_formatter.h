#pragma once

#include "app/input/engine/text_input_formatter.h"

namespace mervanta {

class Preferences;

// Applies the user's replacement table while typing: when one boundary
// character (white space or . , ! ? ; : ) ] } ") is typed, replacing any
// selection, the word that it ends is replaced by its replacement
// (TextReplacementSession::replacementFor) and the caret stays after the boundary
// character. Pastes, several characters in one edit and deletions are left
// as they are.
class TextReplacementFormatter : public TextInputFormatter {
public:
    // With the session's preferences, or with `preferences`.
    TextReplacementFormatter() = default;
    explicit TextReplacementFormatter(const Preferences& preferences)
        : m_preferences(&preferences)
    {
    }

    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;

private:
    const Preferences* m_preferences = nullptr;
};

} // namespace mervanta
