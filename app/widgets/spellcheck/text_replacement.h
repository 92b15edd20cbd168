#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace mervanta {

// The user's replacement table: lower-cased typed word → replacement, in
// insertion order (a replaced entry moves to the end).
using TextReplacementTable = QList<std::pair<QString, QString>>;

// The stored forms of the replacement table and of a new pair.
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

    // The table's value for `key`; none when absent.
    static std::optional<QString> valueOf(const TextReplacementTable& table, const QString& key);
    // A copy without `key`.
    static TextReplacementTable without(const TextReplacementTable& table, const QString& key);
};

} // namespace mervanta
