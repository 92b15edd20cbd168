/*
 * Finds the word at or just before the caret and proposes replacements from a spell checker kept
 * for the keyboard. find() locates the word and hands its range to build(), which mixes the
 * checker's corrections with dictionary completions while the word is still being typed, and uses
 * corrections alone once it is finished. One shared KeyboardChecker, made at first use, serves all
 * the functions here.
 */
#include "app/input/states/secure_keyboard_suggestions.h"

#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/input/engine/secure_keyboard_word_tiers.h"
#include "app/input/engine/spelling_suggestions.h"

#include <QRegularExpression>

#include <tuple>

namespace mervanta {

namespace {

// Words ranked above this tier count as rare and come after common ones.
constexpr int commonTierLimit = 35;
// The tier of a word the tier table does not know.
constexpr int untieredTier = 100;

// The keyboard's own checker, apart from those of the text fields.
struct KeyboardChecker {
    SpellChecker checker;
    // Constructed from checker, so it has to be declared after it.
    SpellingSuggestions suggestions{checker};
};

KeyboardChecker& keyboardChecker()
{
    static KeyboardChecker instance;
    return instance;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    // Accented letters and apostrophes end a word: with the caret after "don't", the word found is
    // "t".
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// A word finished by optional punctuation and one space or new line right
// before the caret. \z, not $: "$" would also match before a final new
// line, so "hi \n" would count as finishing "hi".
const QRegularExpression& finishedWord()
{
    static const QRegularExpression pattern(QStringLiteral("([a-zA-Z]+)[.,!?;:]*[ \\n]\\z"));
    return pattern;
}

QString withCapital(QString word)
{
    if (!word.isEmpty())
        word[0] = word.at(0).toUpper();
    return word;
}

std::optional<SecureKeyboardSuggestions> build(const QString& text, TextRange range, bool inProgress)
{
    KeyboardChecker& keyboard = keyboardChecker();
    // No dictionary gives no result at all, whereas a word without suggestions gives a result with
    // an empty word list.
    if (!keyboard.suggestions.isDictionaryLoaded())
        return std::nullopt;
    const QString word = text.mid(range.start, range.end - range.start);
    const QStringList corrections = keyboard.suggestions.getSuggestionsForWord(word);
    QStringList candidates;
    if (inProgress) {
        // Just the best correction goes in front, which leaves the remaining places for
        // completions.
        if (!corrections.isEmpty())
            candidates.append(corrections.first());
        candidates.append(SecureKeyboardSuggestions::completions(word));
    } else {
        candidates = corrections;
    }
    SecureKeyboardSuggestions result;
    result.range = range;
    result.prefix = text.left(range.start);
    result.inProgress = inProgress;
    for (const QString& candidate : std::as_const(candidates)) {
        // Duplicates are skipped without using up a place, as when the first correction is also a
        // completion.
        if (result.words.size() == SecureKeyboardSuggestions::maxWords)
            break;
        if (!result.words.contains(candidate))
            result.words.append(candidate);
    }
    return result;
}

} // namespace

std::optional<SecureKeyboardSuggestions> SecureKeyboardSuggestions::find(const TextEditingValue& value)
{
    if (!enabled() || !value.selectionValid() || !value.selectionCollapsed())
        return std::nullopt;
    const QString& text = value.text;
    // Clamped because the loops below index the text from this position.
    const int caret = std::clamp(value.selectionBase, 0, int(text.size()));
    int start = caret;
    while (start > 0 && isAsciiLetter(text.at(start - 1)))
        --start;
    if (start < caret) {
        // Extends to the right too, so the whole word is replaced when the caret is inside it. In
        // "say helo" with the caret at 6, start is 4 and end is 8.
        int end = caret;
        while (end < text.size() && isAsciiLetter(text.at(end)))
            ++end;
        return build(text, {start, end}, true);
    }
    const QRegularExpressionMatch match = finishedWord().match(text.left(caret));
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern begins with the word's group, so the match and the word start together. For "say
    // helo, " the match starts at 4 and group 1 has length 4, giving 4 to 8 without the comma and
    // space.
    const int wordStart = int(match.capturedStart());
    return build(text, {wordStart, wordStart + int(match.capturedLength(1))}, false);
}

QStringList SecureKeyboardSuggestions::completions(const QString& word)
{
    const SpellCheckDictionary* words = dictionary();
    if (!words || word.isEmpty())
        return {};
    const QString lower = word.toLower();
    // Matching is done in lower case; this remembers to give the results a capital again, so "Hel"
    // can yield "Hello".
    const bool capital = word.at(0) != word.at(0).toLower();

    struct Record {
        int bucket;
        qsizetype length;
        int tier;
        qsizetype index;
    };
    const auto greater = [](const Record& a, const Record& b) {
        // Orders by common before rare, then shorter, then lower tier. A nine-letter word of tier
        // 35 thus comes before a five-letter word of tier 36. The index is left out, so ties stay
        // in list order.
        return std::tie(a.bucket, a.length, a.tier) > std::tie(b.bucket, b.length, b.tier);
    };
    QList<Record> best;
    for (qsizetype i = 0; i < words->size(); ++i) {
        const QStringView candidate = words->wordAt(i);
        // Only strictly longer words count, as the word itself completes nothing.
        if (candidate.size() <= word.size() || !candidate.startsWith(lower))
            continue;
        const int tier = SecureKeyboardWordTiers::tierOf(candidate.toString()).value_or(untieredTier);
        const Record record{tier > commonTierLimit ? 1 : 0, candidate.size(), tier, i};
        // Before the first record that ranks lower; equal records keep the
        // list's order.
        const auto place = std::find_if(best.begin(), best.end(),
                                        [&](const Record& kept) { return greater(kept, record); });
        // The list stays sorted and holds at most maxWords records, so a record that belongs after
        // a full list can be dropped without inserting it.
        if (place == best.end() && best.size() >= maxWords)
            continue;
        best.insert(place, record);
        if (best.size() > maxWords)
            best.removeLast();
    }
    QStringList result;
    for (const Record& record : std::as_const(best))
        result.append(capital ? withCapital(words->wordAt(record.index).toString())
                              : words->wordAt(record.index).toString());
    return result;
}

bool SecureKeyboardSuggestions::isCorrection(const QString& typed, const QString& chosen)
{
    // Asks the checker again for the typed word, so a completion counts only if it is also among
    // the corrections.
    return !typed.isEmpty() && keyboardChecker().suggestions.getSuggestionsForWord(typed).contains(chosen);
}

const SpellCheckDictionary* SecureKeyboardSuggestions::dictionary()
{
    return keyboardChecker().checker.dictionary();
}

bool SecureKeyboardSuggestions::enabled()
{
    // Read at each call, so a changed preference applies from the next find().
    return CoreService::instance().preferences().getSpellCheck();
}

} // namespace mervanta
