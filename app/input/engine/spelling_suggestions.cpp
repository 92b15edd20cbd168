/*
 * Ranks dictionary words as corrections for a misspelled word. getSuggestionsForWord drops words
 * by length and letter mask, measures the rest with weightedDistance, adds penalties for a late
 * place in the list and a wrong first letter, and keeps the lowest scores. Answers are cached per
 * lower-cased word and capitalisation, and the cache lives only as long as the dictionary keeps
 * its size.
 */
#include "app/input/engine/spelling_suggestions.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace mervanta {

namespace {

// Costs are scaled so that 100 is one ordinary edit. With maxDistance at 200, two ordinary edits
// are still allowed, or more of the cheap ones.
constexpr int swapCost = 40;
constexpr int replaceCost = 100;
constexpr int neighbourReplaceCost = 85;
constexpr int deleteCost = 100;
constexpr int doubledDeleteCost = 45;
constexpr int insertCost = 100;
constexpr int doubledInsertCost = 55;
constexpr int wrongFirstLetterPenalty = 60;
constexpr int positionPenaltyStep = 10;

// A code unit typed twice costs less to remove or add than any other.
bool isDoubled(QStringView word, qsizetype k)
{
    const QChar c = word.at(k);
    // Both copies of a pair count as doubled, so the price is the same whichever of the two is
    // removed or added.
    return (k > 0 && word.at(k - 1) == c) || (k + 1 < word.size() && word.at(k + 1) == c);
}

int deletion(QStringView typed, qsizetype k)
{
    return isDoubled(typed, k) ? doubledDeleteCost : deleteCost;
}

int insertion(QStringView candidate, qsizetype k)
{
    return isDoubled(candidate, k) ? doubledInsertCost : insertCost;
}

int replacement(QChar typed, QChar wanted)
{
    if (typed == wanted)
        return 0;
    // The typed key's row is the one asked, and the rows are not symmetric: a typed "a" for "x"
    // costs 85, a typed "x" for "a" costs 100.
    return SpellingSuggestions::keyboardNeighbours(typed).contains(wanted) ? neighbourReplaceCost : replaceCost;
}

struct Candidate {
    int score;
    qsizetype index;
};

} // namespace

QStringView SpellingSuggestions::keyboardNeighbours(QChar letter)
{
    static constexpr std::array<const char16_t*, 26> rows{
        u"qwsxz", u"vghn", u"xdfv", u"serfcx", u"wsdr", u"drtgvc", u"ftyhbv", u"gyujnb", u"ujko",
        u"huikmn", u"jiolm", u"kop", u"njk", u"bhjm", u"iklp", u"ol", u"wa", u"edft", u"awedxz",
        u"rfgy", u"yhji", u"cfgb", u"qase", u"zsdc", u"tghu", u"asx"};
    const char16_t u = letter.unicode();
    // The range check also guards the index below, since the table has exactly one row per letter
    // from a to z.
    if (u < u'a' || u > u'z')
        return {};
    return QStringView(rows[std::size_t(u - u'a')]);
}

int SpellingSuggestions::weightedDistance(QStringView typed, QStringView candidate)
{
    const qsizetype n = candidate.size();
    // Three rows: the one before the previous (for swaps), the previous and
    // the current; they take turns in one buffer.
    QVarLengthArray<int, 3 * 32> buffer(3 * (n + 1));
    int* older = buffer.data();
    int* previous = older + (n + 1);
    int* current = previous + (n + 1);
    previous[0] = 0;
    // Row zero builds the candidate from nothing by insertions alone. For "all" it reads 0, 100,
    // 155, 210, as each "l" is doubled.
    for (qsizetype j = 1; j <= n; ++j)
        previous[j] = previous[j - 1] + insertion(candidate, j - 1);
    for (qsizetype i = 1; i <= typed.size(); ++i) {
        const QChar a = typed.at(i - 1);
        const int remove = deletion(typed, i - 1);
        current[0] = previous[0] + remove;
        int rowMinimum = current[0];
        for (qsizetype j = 1; j <= n; ++j) {
            const QChar b = candidate.at(j - 1);
            int best = std::min({previous[j] + remove, current[j - 1] + insertion(candidate, j - 1),
                                 previous[j - 1] + replacement(a, b)});
            // Two adjacent letters typed in the wrong order are one edit: "teh" against "the"
            // costs 40, not two replacements. The test i > 1 also keeps `older` from being read
            // before it has been filled.
            if (i > 1 && j > 1 && a == candidate.at(j - 2) && typed.at(i - 2) == b)
                best = std::min(best, older[j - 2] + swapCost);
            current[j] = best;
            rowMinimum = std::min(rowMinimum, best);
        }
        // The caller only compares with maxDistance, so one more than the limit is enough to
        // reject the candidate.
        if (rowMinimum > maxDistance)
            return maxDistance + 1;
        // The three rows rotate without copying. The oldest becomes the next `current`, which is
        // written from column 0 on before it is read.
        int* const reused = older;
        older = previous;
        previous = current;
        current = reused;
    }
    return previous[n];
}

bool SpellingSuggestions::hasWrongFirstLetter(QStringView typed, QStringView candidate)
{
    if (!typed.isEmpty() && !candidate.isEmpty() && typed.at(0) == candidate.at(0))
        return false;
    if (typed.size() < 2 || candidate.size() < 2)
        return true;
    // A swapped pair at the front is not a wrong first letter: "hte" for "the" goes without the
    // penalty.
    return !(typed.at(0) == candidate.at(1) && typed.at(1) == candidate.at(0));
}

SpellingSuggestions::SpellingSuggestions(const SpellChecker& checker)
    : m_checker(&checker)
{
}

QStringList SpellingSuggestions::getSuggestionsForWord(const QString& word)
{
    const SpellCheckDictionary* dictionary = m_checker->dictionary();
    if (word.isEmpty() || !dictionary || dictionary->isEmpty())
        return {};
    // A learned word changes the answers: start afresh.
    if (dictionary->size() != m_cachedDictionarySize) {
        m_cache.clear();
        // The initial size of -1 matches no dictionary, so the first lookup always records the
        // real size here.
        m_cachedDictionarySize = dictionary->size();
    }
    if (m_checker->isWordValid(word))
        return {};

    const QString lower = word.toLower();
    const bool capitalised = word.at(0) != word.at(0).toLower();
    // The prefix keeps "Teh" and "teh" apart as "Ateh" and "ateh", because their answers differ in
    // the capital. Capitals after the first letter make no difference.
    const QString key = (capitalised ? QLatin1Char('A') : QLatin1Char('a')) + lower;
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
        return *cached;

    // The cheap filters (length, letter set) run before the distance.
    const quint32 mask = SpellCheckDictionary::letterMask(lower);
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < dictionary->size(); ++i) {
        const QStringView candidate = dictionary->wordAt(i);
        if (candidate.isEmpty() || std::abs(candidate.size() - lower.size()) >= 3)
            continue;
        // The XOR leaves the bits that only one of the two masks has; up to four of them pass.
        if (std::popcount(dictionary->maskAt(i) ^ mask) >= 5)
            continue;
        const int distance = weightedDistance(lower, candidate);
        if (distance > maxDistance)
            continue;
        // The penalty grows with the logarithm of the position: nothing for the first 64 words, 10
        // up to index 127, and 40 at index 1000 (1000 / 64 is 15, four bits wide).
        int score = distance + positionPenaltyStep * int(std::bit_width(quint64(i) / 64));
        if (hasWrongFirstLetter(lower, candidate))
            score += wrongFirstLetterPenalty;
        candidates.push_back({score, i});
    }
    // partial_sort needs a middle within the range, so fewer than five candidates must lower it.
    const auto best = candidates.begin() + std::min<std::ptrdiff_t>(maxSuggestions, std::ssize(candidates));
    std::partial_sort(candidates.begin(), best, candidates.end(), [](const Candidate& a, const Candidate& b) {
        // Equal scores go to the earlier word, which keeps the order the same from call to call.
        return a.score != b.score ? a.score < b.score : a.index < b.index;
    });

    QStringList suggestions;
    for (auto it = candidates.begin(); it != best; ++it) {
        // Empty words were skipped above, so the first letter can be replaced without a length
        // check.
        QString suggestion = dictionary->wordAt(it->index).toString();
        if (capitalised)
            suggestion[0] = suggestion.at(0).toUpper();
        suggestions.append(suggestion);
    }
    // A full cache is emptied as a whole instead of dropping single entries. Empty answers are
    // cached too.
    if (m_cache.size() >= maxCacheEntries)
        m_cache.clear();
    m_cache.insert(key, suggestions);
    return suggestions;
}

} // namespace mervanta
