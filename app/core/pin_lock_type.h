#pragma once

#include <QString>

namespace mervanta {

// The kind of secret the PIN lock asks for.
enum class PinLockType { fourDigits, sixDigits, password };

class PinLockTypeExtension {
public:
    // "four_digits", "six_digits" or "password".
    static QString storedForm(PinLockType type);
    // The stored text compared without regard to case; anything else,
    // including the empty text, gives `fourDigits`.
    static PinLockType fromStored(const QString& text);
};

} // namespace mervanta
