#pragma once

#include "app/input/engine/spell_checker.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace mervanta {

// Ranked corrections for misspelled words, with a small cache of answers.
// A spell-check text controller holds one next to its checker and answers
// getSuggestionsForWord and isDictionaryLoaded through it.
//
// Every word of the dictionary whose length and letters are close enough to
// the typed word is scored by a keyboard-aware weighted edit distance, plus
// a penalty for a wrong first letter and one that grows with the word's
// position in the list (earlier words are the more common ones). The best
// five are the answer, capitalised like the typed word.
class SpellingSuggestions {
public:
    static constexpr int maxSuggestions = 5;
    static constexpr int maxCacheEntries = 64;
    // Distances above this are not worth offering; the distance stops
    // measuring once it is sure to exceed it.
    static constexpr int maxDistance = 200;

    // `checker` is not owned and must outlive this object.
    explicit SpellingSuggestions(const SpellChecker& checker);

    // At most five corrections, best first; empty for an empty or correctly
    // spelled word, or without a dictionary. Never fails.
    QStringList getSuggestionsForWord(const QString& word);
    // Whether the English dictionary is registered.
    bool isDictionaryLoaded() const { return m_checker->dictionary() != nullptr; }

    // The weighted restricted Damerau–Levenshtein distance from the typed
    // (lower-case) word `typed` to `candidate`; 201 as soon as a whole row
    // of the table lies above 200.
    static int weightedDistance(QStringView typed, QStringView candidate);
    // Whether `candidate` starts with another letter than `typed`, not
    // counting two swapped first letters.
    static bool hasWrongFirstLetter(QStringView typed, QStringView candidate);
    // The letters that lie next to `letter` on a QWERTY keyboard; empty for
    // anything but a lower-case letter.
    static QStringView keyboardNeighbours(QChar letter);

private:
    const SpellChecker* m_checker;
    QHash<QString, QStringList> m_cache;
    qsizetype m_cachedDictionarySize = -1;
};

} // namespace mervanta
