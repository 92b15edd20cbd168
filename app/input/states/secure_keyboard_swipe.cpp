/*
 * Decodes a swipe trail into at most two words. The trail is rescaled to key units and resampled,
 * the letters near its two ends select word lists from an index, and words whose keys the trail
 * misses drop out. The rest are scored by their distance from the ideal line plus a penalty for
 * the word's tier, lowest first. The index is built at first use from the word source and kept in
 * a function-local static until it is reset, while an unloaded list leaves nothing behind, so that
 * a later call tries again.
 */
#include "app/input/states/secure_keyboard_swipe.h"

#include "app/input/states/secure_keyboard_suggestions.h"
#include "app/input/engine/secure_keyboard_word_tiers.h"
#include "app/input/engine/spell_check_dictionary.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace mervanta {

namespace {

// The drawn line and each ideal line get the same count, so that their points can be compared pair
// by pair.
constexpr int kShapePoints = 40;
// Finer than the shape, so that the pass check does not step over a key: a trail 12 keys long has
// a point about every 0.1 key here, against 0.3 with 40 points.
constexpr int kTrailPoints = 120;
// How much farther than the nearest key a key may be to count as near.
constexpr double kNearSlack = 0.6;
// How close the trail must come to each key of a word.
constexpr double kPassRadius = 1.0;

struct Key {
    QChar letter;
    QPointF centre;
};

// The QWERTY letter keys in key order: q to p, a to l, z to m.
const std::array<Key, 26>& keys()
{
    static const std::array<Key, 26> model = [] {
        std::array<Key, 26> built{};
        const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        // How far each row is shifted, in key widths: 'a' has its centre at (0.5 + 0 + 0.5, 1.5) =
        // (1.0, 1.5), and 'z' at (2.0, 2.5).
        const double offsets[] = {0.0, 0.5, 1.5};
        int k = 0;
        for (int r = 0; r < 3; ++r) {
            for (int j = 0; rows[r][j] != '\0'; ++j)
                built[k++] = {QChar(QLatin1Char(rows[r][j])), QPointF(offsets[r] + j + 0.5, r + 0.5)};
        }
        return built;
    }();
    return model;
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Mean distance between corresponding points of two equally long lists.
double meanDistance(const QList<QPointF>& a, const QList<QPointF>& b)
{
    // The lists must not be empty, since the sum is divided by their size; decode passes
    // kShapePoints points in both.
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += distance(a[i], b[i]);
    return sum / double(a.size());
}

// Capitals, apostrophes and accented letters fail, so every letter of an indexed word has a key.
// An empty view would pass; the index checks the length first.
bool lettersOnly(QStringView word)
{
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

SecureKeyboardSwipe::WordSource& wordSource()
{
    static SecureKeyboardSwipe::WordSource source;
    return source;
}

std::optional<QHash<QString, QStringList>>& builtIndex()
{
    // An empty optional means not built yet, which differs from a built index that holds no words.
    static std::optional<QHash<QString, QStringList>> index;
    return index;
}

// Hands each word of the English list behind the keyboard's suggestions to
// `take`, in order; false, and nothing handed, while it has not loaded.
bool forEachEnglishWord(const std::function<void(QStringView)>& take)
{
    if (wordSource()) {
        // Null from a given source counts as not loaded; it does not fall back to the shared
        // dictionary.
        const QStringList* words = wordSource()();
        if (!words)
            return false;
        for (const QString& word : *words)
            take(word);
        return true;
    }
    const SpellCheckDictionary* dictionary = SecureKeyboardSuggestions::dictionary();
    if (!dictionary)
        return false;
    for (qsizetype i = 0; i < dictionary->size(); ++i)
        take(dictionary->wordAt(i));
    return true;
}

} // namespace

void SecureKeyboardSwipe::setWordSource(WordSource source)
{
    // An index that is already built stays in use, so resetForTest must also be called before the
    // new list counts.
    wordSource() = std::move(source);
}

void SecureKeyboardSwipe::resetForTest()
{
    builtIndex().reset();
}

const QHash<QString, QStringList>& SecureKeyboardSwipe::index()
{
    static const QHash<QString, QStringList> empty;
    if (builtIndex())
        return *builtIndex();
    QHash<QString, QStringList> built;
    const bool loaded = forEachEnglishWord([&built](QStringView word) {
        // The first and last letters form the key, so "hello" is filed under "ho". Appending keeps
        // the list's order, which later settles equal scores.
        if (word.size() >= 2 && lettersOnly(word))
            built[QString(word.front()) + word.back()].append(word.toString());
    });
    // Not loaded yet: nothing is kept, so the next call tries again.
    if (!loaded)
        return empty;
    builtIndex() = std::move(built);
    return *builtIndex();
}

void SecureKeyboardSwipe::warmUp()
{
    index();
}

QStringList SecureKeyboardSwipe::wordsFor(QChar first, QChar last)
{
    return index().value(QString(first) + last);
}

std::optional<QPointF> SecureKeyboardSwipe::keyCentre(QChar letter)
{
    for (const Key& key : keys()) {
        if (key.letter == letter)
            return key.centre;
    }
    return std::nullopt;
}

QList<QPointF> SecureKeyboardSwipe::resample(const QList<QPointF>& points, int n)
{
    QList<QPointF> out;
    if (points.isEmpty() || n <= 0)
        return out;
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += distance(points[i - 1], points[i]);
    // Without length the interval would be zero, and with one point its divisor would be. A word
    // with a single key visit ends up here too, its ideal line being that key n times.
    if (length == 0 || n == 1)
        return QList<QPointF>(n, points.first());
    const double interval = length / (n - 1);
    out.append(points.first());
    double walked = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        QPointF p = points[i - 1];
        const QPointF q = points[i];
        double d = distance(p, q);
        // While the segment holds another point, emit it and go on from it.
        while (walked + d >= interval && out.size() < n) {
            // `walked` is the length covered since the last emitted point. For x = 0, 0.6, 2 and n
            // = 3 the interval is 1; the first segment leaves 0.6, so the next point lies 0.4 into
            // the second, at x = 1. `d` cannot be zero here, as `walked` alone stays below the
            // interval.
            const QPointF next = p + (q - p) * ((interval - walked) / d);
            out.append(next);
            p = next;
            walked = 0;
            d = distance(p, q);
        }
        walked += d;
    }
    // Rounding can leave the last step just short of the interval; filling up keeps the promised
    // count.
    while (out.size() < n)
        out.append(points.last());
    return out;
}

QList<QPointF> SecureKeyboardSwipe::normalise(const QList<QPointF>& points)
{
    if (points.isEmpty())
        return {};
    QPointF centroid;
    double left = points.first().x();
    double right = left;
    double top = points.first().y();
    double bottom = top;
    for (const QPointF& p : points) {
        centroid += p;
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    centroid /= double(points.size());
    // One scale for both axes keeps the proportions. The floor of 1 avoids dividing by zero and
    // keeps the jitter of a very short trail from being blown up to full size.
    const double scale = std::max({right - left, bottom - top, 1.0});
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points)
        out.append((p - centroid) / scale);
    return out;
}

QList<QChar> SecureKeyboardSwipe::near(const QPointF& point)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const Key& key : keys())
        nearest = std::min(nearest, distance(point, key.centre));
    QList<QChar> letters;
    for (const Key& key : keys()) {
        // The limit moves with the nearest key, so that key itself is included. Halfway between
        // 'g' and 'h' both are 0.5 away and the limit is 1.1, so 'y', 1.0 above, counts as well.
        if (distance(point, key.centre) <= nearest + kNearSlack)
            letters.append(key.letter);
    }
    return letters;
}

QList<QPointF> SecureKeyboardSwipe::keySequence(const QString& word)
{
    QList<QPointF> sequence;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (i > 0 && word[i] == word[i - 1])
            continue;
        if (const std::optional<QPointF> centre = keyCentre(word[i]))
            sequence.append(*centre);
    }
    return sequence;
}

bool SecureKeyboardSwipe::passes(const QList<QPointF>& sequence, const QList<QPointF>& trail)
{
    // Never moves back, which enforces the order of the keys, and stays put after a match, so one
    // trail point may serve two neighbouring keys.
    qsizetype at = 0;
    for (const QPointF& centre : sequence) {
        while (at < trail.size() && distance(trail[at], centre) > kPassRadius)
            ++at;
        if (at == trail.size())
            return false;
    }
    return true;
}

double SecureKeyboardSwipe::tierPenalty(std::optional<int> tier)
{
    // Penalties add to distances in key units: a word of no known tier must fit 0.7 better than
    // one of tier 10 to draw level.
    switch (tier.value_or(100)) {
    case 10:
        return 0.0;
    case 20:
        return 0.05;
    case 35:
        return 0.1;
    case 40:
        return 0.15;
    case 50:
        return 0.2;
    default:
        return 0.7;
    }
}

QStringList SecureKeyboardSwipe::decode(const QList<QPointF>& points, double keyWidth, double rowHeight,
                                        double firstRowHeight)
{
    if (points.size() < 2 || keyWidth <= 0 || rowHeight <= 0)
        return {};
    QList<QPointF> trail;
    trail.reserve(points.size());
    // With keys 40 wide, rows 50 high and a first row of 30, the point (80, 105) becomes (2.0,
    // 1.5), the centre of 's'.
    for (const QPointF& p : points)
        trail.append(QPointF(p.x() / keyWidth, (p.y() - firstRowHeight) / rowHeight));
    const QList<QPointF> drawn = resample(trail, kShapePoints);
    const QList<QPointF> drawnForm = normalise(drawn);
    const QList<QPointF> fine = resample(trail, kTrailPoints);

    QList<std::pair<double, QString>> candidates;
    for (const QChar first : near(trail.first())) {
        for (const QChar last : near(trail.last())) {
            for (const QString& word : wordsFor(first, last)) {
                const QList<QPointF> sequence = keySequence(word);
                if (!passes(sequence, fine))
                    continue;
                const QList<QPointF> ideal = resample(sequence, kShapePoints);
                // Compares actual positions on the keyboard, while `form` below ignores place and
                // size and so forgives a trail drawn beside the keys. Shape 0.3, form 0.1 and tier
                // 20 score 0.3 + 0.05 + 0.05 = 0.4.
                const double shape = meanDistance(drawn, ideal);
                const double form = meanDistance(drawnForm, normalise(ideal));
                candidates.append({shape + 0.5 * form + tierPenalty(SecureKeyboardWordTiers::tierOf(word)), word});
            }
        }
    }
    // Stable, so equal scores keep the order of collection: by first letter, then last letter,
    // both in key order, then by place in the list.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList words;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, candidates.size()); ++i)
        words.append(candidates[i].second);
    return words;
}

} // namespace mervanta
