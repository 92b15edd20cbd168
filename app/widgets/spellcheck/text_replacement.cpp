/*
 * Turns a flat stored list into a table of pairs and back, and decides the form in which a new
 * pair is kept. No state is held: each method works on its arguments and returns a new value. The
 * stored form is chosen so that cased() can rebuild the wanted spelling from what was typed.
 */
#include "app/widgets/spellcheck/text_replacement.h"

namespace mervanta {

TextReplacementTable TextReplacement::fromEntries(const std::optional<QStringList>& entries)
{
    TextReplacementTable table;
    if (!entries)
        return table;
    // The bound leaves out an unpaired last element: a list of three yields one pair.
    for (qsizetype i = 0; i + 1 < entries->size(); i += 2) {
        const QString key = entries->at(i).toLower();
        const QString& replacement = entries->at(i + 1);
        if (key.isEmpty() || replacement.isEmpty() || key == replacement)
            continue;
        // Removing the old entry first keeps each word unique, since valueOf() stops at the first
        // match.
        table = without(table, key);
        table.append({key, replacement});
    }
    return table;
}

QStringList TextReplacement::toEntries(const TextReplacementTable& table)
{
    QStringList entries;
    entries.reserve(table.size() * 2);
    for (const auto& [word, replacement] : table)
        entries << word << replacement;
    return entries;
}

bool TextReplacement::isCaseOnly(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

QString TextReplacement::cased(const QString& typed, const QString& replacement)
{
    if (typed.isEmpty() || replacement.isEmpty())
        return replacement;
    // A single capital is left to the first-letter rule below, so "U" gives "You", while "BRB"
    // gives "BE RIGHT BACK".
    if (typed.size() > 1 && typed == typed.toUpper())
        return replacement.toUpper();
    const QString first = typed.left(1);
    if (first == first.toLower())
        return replacement;
    return replacement.left(1).toUpper() + replacement.mid(1);
}

QString TextReplacement::normalized(const QString& word, const QString& replacement)
{
    const QString lower = replacement.toLower();
    // "Brb" with "Be right back" is kept as "be right back", because cased() restores the capital;
    // "brb" with "Paris" keeps its capital.
    if (cased(word, lower) == replacement)
        return lower;
    return replacement;
}

std::optional<QString> TextReplacement::stored(const QString& word, const QString& replacement, bool allowCaseOnly)
{
    if (word.isEmpty() || replacement.isEmpty())
        return std::nullopt;
    if (!isCaseOnly(word, replacement))
        return normalized(word, replacement);
    if (allowCaseOnly && word != replacement)
        return replacement;
    return std::nullopt;
}

std::optional<QString> TextReplacement::valueOf(const TextReplacementTable& table, const QString& key)
{
    for (const auto& [word, replacement] : table) {
        if (word == key)
            return replacement;
    }
    return std::nullopt;
}

TextReplacementTable TextReplacement::without(const TextReplacementTable& table, const QString& key)
{
    TextReplacementTable copy;
    copy.reserve(table.size());
    for (const auto& entry : table) {
        if (entry.first != key)
            copy.append(entry);
    }
    return copy;
}

} // namespace mervanta
