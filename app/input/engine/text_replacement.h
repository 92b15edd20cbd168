#pragma once

#include "app/input/engine/text_editing_value.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace mervanta {

// The user's replacement table: lower-cased typed word → replacement, in
// insertion order (a replaced entry moves to the end).
using TextReplacementTable = QList<std::pair<QString, QString>>;

// The user's replacement table and how it acts while typing: its stored list
// form, the value stored for a new pair, the lookup of a typed word with its
// letter case carried over, the word that ends at the caret and the
// characters that end a word. The session's table and its recording live in
// TextReplacementSession.
class TextReplacement {
public:
    // The table of the flat stored list [word, replacement, ...]: pairs are
    // taken while both elements exist, the word lower-cased; a pair with an
    // empty side, or whose lower-cased word equals the replacement, is
    // skipped; a later pair for the same word replaces the earlier one and
    // moves to the end. No list gives an empty table.
    static TextReplacementTable fromEntries(const std::optional<QStringList>& entries);
    // The flat list form, word then replacement, in table order.
    static QStringList toEntries(const TextReplacementTable& table);
    // Whether the lower-case forms of both are equal.
    static bool isCaseOnly(const QString& a, const QString& b);
    // The replacement in the letter case of the typed word.
    static QString cased(const QString& typed, const QString& replacement);
    // The stored value of a pair that differs in more than letter case.
    static QString normalized(const QString& word, const QString& replacement);
    // The value to store for a new pair; none when it is not stored.
    static std::optional<QString> stored(const QString& word, const QString& replacement, bool allowCaseOnly);

    // The replacement of a typed word in `table`, in the word's letter case
    // unless the stored value differs from the word in letter case alone
    // (then it is taken as stored). Words are looked up lower-cased, and
    // again with typographic apostrophes made plain. None for an empty or
    // unknown word, or when the result is the word itself.
    static std::optional<QString> replacementIn(const TextReplacementTable& table, const QString& word);
    // The replaceable word (ASCII letters and digits, apostrophes inside
    // it) that ends at `caret`; none when there is none, or when a letter,
    // mark, digit, apostrophe or underscore stands right before it (it is
    // the tail of a longer token).
    static std::optional<TextRange> wordBefore(const QString& text, int caret);
    // Whether the character ends a word: white space or . , ! ? ; : ) ] } ".
    static bool isBoundary(QChar character);

    // The table's value for `key`; none when absent.
    static std::optional<QString> valueOf(const TextReplacementTable& table, const QString& key);
    // A copy without `key`.
    static TextReplacementTable without(const TextReplacementTable& table, const QString& key);
};

} // namespace mervanta
