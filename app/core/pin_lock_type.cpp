/*
 * Converts the kind of PIN lock to its stored text and back, with reading built on the same texts
 * that writing produces.
 */
#include "app/core/pin_lock_type.h"

namespace mervanta {

QString PinLockTypeExtension::storedForm(PinLockType type)
{
    switch (type) {
    case PinLockType::fourDigits: return QStringLiteral("four_digits");
    case PinLockType::sixDigits: return QStringLiteral("six_digits");
    case PinLockType::password: return QStringLiteral("password");
    }
    return QStringLiteral("four_digits");
}

PinLockType PinLockTypeExtension::fromStored(const QString& text)
{
    const QString lower = text.toLower();
    // "Six_Digits" is lowered to "six_digits" and matches the second candidate; a text that
    // matches none leaves the loop.
    for (PinLockType type : {PinLockType::fourDigits, PinLockType::sixDigits, PinLockType::password}) {
        if (lower == storedForm(type))
            return type;
    }
    return PinLockType::fourDigits;
}

} // namespace mervanta
