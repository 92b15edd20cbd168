/*
 * Looks a word up by exact match in a function-local table built without entries, so each call
 * returns no tier.
 */
#include "app/input/engine/secure_keyboard_word_tiers.h"

#include <QHash>

namespace mervanta {

std::optional<int> SecureKeyboardWordTiers::tierOf(const QString& word)
{
    static const QHash<QString, int> tiers;
    const auto found = tiers.constFind(word);
    if (found == tiers.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace mervanta
