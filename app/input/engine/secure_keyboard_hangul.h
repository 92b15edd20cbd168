#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// Hangul syllable composition from compatibility jamo: the Korean layout's
// keys build syllables in the character before the caret, and backspace
// takes them apart again one jamo at a time.
class SecureKeyboardHangul {
public:
    // Whether `key` is one of the 19 initial consonants or 21 vowels.
    static bool isJamo(const QString& key);
    // The text that replaces the one character `previous` when `jamo` is
    // typed after it; none starts a new character.
    static std::optional<QString> combine(const QString& previous, const QString& jamo);
    // The text that replaces `character` on backspace: the empty string
    // deletes it; none means an ordinary backspace.
    static std::optional<QString> decompose(const QString& character);
};

} // namespace mervanta
