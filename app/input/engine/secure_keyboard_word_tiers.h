#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// How common an English word is, as a tier number (lower is more common),
// for swipe decoding and word completion. The table holds no words yet, so
// every word is without a tier and the callers rank by their own rules.
class SecureKeyboardWordTiers {
public:
    // The tier of exactly `word` (no case folding); none when it has none.
    static std::optional<int> tierOf(const QString& word);
};

} // namespace mervanta
