#pragma once

#include "app/input/engine/spell_checker.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

class SpellCheckDictionary;

// What the secure keyboard's suggestion bar offers for the English layout:
// up to three words for the word at the caret, and the range a chosen word
// replaces. The keyboard keeps one spell checker of its own for it, made at
// first use and kept for the life of the process, over the shared English
// word list.
class SecureKeyboardSuggestions {
public:
    static constexpr int maxWords = 3;

    // The word that a chosen suggestion replaces.
    TextRange range;
    // The text before `range`.
    QString prefix;
    // True while the caret touches the word being typed; false for a word
    // already finished by punctuation and a space or new line.
    bool inProgress = false;
    // Best first, without repeats; may be empty.
    QStringList words;

    // The suggestions for the word at the caret of `value`; none while
    // spell checking is off, for a selection that is not collapsed or lies
    // at a negative offset, without an ASCII word at the caret, or before
    // the word list has loaded.
    static std::optional<SecureKeyboardSuggestions> find(const TextEditingValue& value);
    // Up to three longer words of the list that start with `word` (ignoring
    // case): common words first, then shorter ones, then earlier ones;
    // capitalised when `word` is.
    static QStringList completions(const QString& word);
    // Whether `chosen` is among the spell checker's corrections of `typed`.
    static bool isCorrection(const QString& typed, const QString& chosen);
    // The English word list; null while it is not loaded.
    static const SpellCheckDictionary* dictionary();
    // The spell-check preference: suggestions and swiping are offered only
    // while it is on.
    static bool enabled();
};

} // namespace mervanta
