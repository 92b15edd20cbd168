/*
 * Turns typed words into the user's replacements. A table is a list of pairs with lower-cased
 * keys, searched from the front; fromEntries and toEntries convert it from and to the flat stored
 * list. While typing, wordBefore finds the token that ends at the caret, and replacementIn looks a
 * word up and carries its letter case over. For a new pair, stored drops letter case that cased
 * can rebuild later. Nothing here keeps state: changed tables are returned as copies.
 */
#include "app/input/engine/text_replacement.h"


namespace mervanta {

namespace {

constexpr char16_t kTypographicApostrophe = u'\u2019';

bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == kTypographicApostrophe;
}

// Whether the character that ends at `end` (a surrogate pair counts as one)
// makes a word starting at `end` part of a longer token: a letter, a mark,
// a digit of any script, an apostrophe or an underscore.
bool isAttachedBefore(const QString& text, int end)
{
    // `end` must be at least 1; wordBefore calls this only when something stands before the word.
    const QChar last = text.at(end - 1);
    if (isApostrophe(last) || last == u'_')
        return true;
    // Half of a surrogate pair has no letter class of its own, so a pair is joined before it is
    // classified.
    char32_t codePoint = last.unicode();
    if (last.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
        codePoint = QChar::surrogateToUcs4(text.at(end - 2), last);
    return QChar::isLetter(codePoint) || QChar::isMark(codePoint) || QChar::isNumber(codePoint);
}

} // namespace

TextReplacementTable TextReplacement::fromEntries(const std::optional<QStringList>& entries)
{
    TextReplacementTable table;
    if (!entries)
        return table;
    // The bound i + 1 leaves out a last word that has no replacement.
    for (qsizetype i = 0; i + 1 < entries->size(); i += 2) {
        const QString key = entries->at(i).toLower();
        const QString& replacement = entries->at(i + 1);
        // Only the key is lower-cased, so "iphone" with "iPhone" stays while "teh" with "teh" is
        // dropped.
        if (key.isEmpty() || replacement.isEmpty() || key == replacement)
            continue;
        // Removing the old pair first keeps keys unique, which lets valueOf stop at its first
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
    // "TEH" with "the" gives "THE". A single capital does not count as all capitals: "U" with
    // "you" gives "You" through the first-letter rule below.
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
    // If the typed word's own case would produce the replacement, the lower-case form is enough:
    // "Teh" with "The" is stored as "the". For "teh" with "The" the capital is kept.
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
    // A pair such as "i" and "I" carries its whole meaning in the case, so it is stored as
    // written, and only when the caller allows it.
    if (allowCaseOnly && word != replacement)
        return replacement;
    return std::nullopt;
}

std::optional<QString> TextReplacement::replacementIn(const TextReplacementTable& table, const QString& word)
{
    if (word.isEmpty())
        return std::nullopt;
    const QString lower = word.toLower();
    std::optional<QString> found = valueOf(table, lower);
    if (!found) {
        // The word as typed is tried first. Only then does a typographic "don’t" find the key
        // "don't".
        QString plain = lower;
        plain.replace(QChar(kTypographicApostrophe), QLatin1Char('\''));
        found = valueOf(table, plain);
    }
    if (!found)
        return std::nullopt;
    // For the key "iphone" with "iPhone", typing "Iphone" gives "iPhone" exactly as stored. Other
    // values are lower-cased first, so "Teh" gives "The".
    const QString result = isCaseOnly(*found, word) ? *found : cased(word, found->toLower());
    if (result == word)
        return std::nullopt;
    return result;
}

std::optional<TextRange> TextReplacement::wordBefore(const QString& text, int caret)
{
    if (caret <= 0 || caret > text.size())
        return std::nullopt;
    int b = caret;
    while (b > 0) {
        const QChar c = text.at(b - 1);
        if (isAsciiAlphanumeric(c)) {
            --b;
            continue;
        }
        // An apostrophe between letters belongs to the word ("can't").
        if (b < caret && b >= 2 && isApostrophe(c) && isAsciiAlphanumeric(text.at(b - 2))) {
            // Because b < caret is required, an apostrophe right at the caret ends the search with
            // no word, as after "can'".
            --b;
            continue;
        }
        break;
    }
    if (b == caret)
        return std::nullopt;
    // The walk back knows only ASCII. In "naïve" it stops after "ve", and the "ï" before it shows
    // that this is only a tail.
    if (b > 0 && isAttachedBefore(text, b))
        return std::nullopt;
    return TextRange{b, caret};
}

bool TextReplacement::isBoundary(QChar character)
{
    // Opening brackets and apostrophes are absent, since neither completes the word before it.
    switch (character.unicode()) {
    case u'.':
    case u',':
    case u'!':
    case u'?':
    case u';':
    case u':':
    case u')':
    case u']':
    case u'}':
    case u'"':
        return true;
    default:
        return character.isSpace();
    }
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
    // The argument stays untouched, so fromEntries can assign the result to the very table it
    // passed in.
    TextReplacementTable copy;
    copy.reserve(table.size());
    for (const auto& entry : table) {
        if (entry.first != key)
            copy.append(entry);
    }
    return copy;
}

} // namespace mervanta
