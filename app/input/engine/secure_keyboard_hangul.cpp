/*
 * Composes Korean syllables and takes them apart by arithmetic on their code points. combine()
 * takes the character before the caret and one typed jamo, turns a syllable into three indices,
 * changes one of them and rebuilds the code point, while decompose() goes one step back. Both find
 * positions in the three jamo strings and halves in the two compound tables, so the order of those
 * strings is part of the arithmetic. No typing state is kept: the progress of a syllable is read
 * back from the text itself.
 */
#include "app/input/engine/secure_keyboard_hangul.h"

#include <QList>
#include <QStringList>

#include <utility>

namespace mervanta {

namespace {

// The orders of Unicode's Hangul syllable composition.
const QString& initials()
{
    static const QString value = QStringLiteral("ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ");
    return value;
}

const QString& vowels()
{
    static const QString value = QStringLiteral("ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ");
    return value;
}

// Index 0 is "no final".
const QString& finals()
{
    // The blank keeps index 0 free, so a consonant found here has an index from 1 to 27. ㄸ, ㅃ and
    // ㅉ are absent because no syllable ends in them.
    static const QString value = QStringLiteral(" ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ");
    return value;
}

using Compounds = QList<std::pair<QString, QChar>>;

const Compounds& compoundVowels()
{
    static const Compounds value{
        {QStringLiteral("ㅗㅏ"), u'ㅘ'}, {QStringLiteral("ㅗㅐ"), u'ㅙ'}, {QStringLiteral("ㅗㅣ"), u'ㅚ'},
        {QStringLiteral("ㅜㅓ"), u'ㅝ'}, {QStringLiteral("ㅜㅔ"), u'ㅞ'}, {QStringLiteral("ㅜㅣ"), u'ㅟ'},
        {QStringLiteral("ㅡㅣ"), u'ㅢ'},
    };
    return value;
}

const Compounds& compoundFinals()
{
    // ㄲ and ㅆ have no entry, so they move and are deleted whole: decompose() turns 있 into 이, not
    // into 잇.
    static const Compounds value{
        {QStringLiteral("ㄱㅅ"), u'ㄳ'}, {QStringLiteral("ㄴㅈ"), u'ㄵ'}, {QStringLiteral("ㄴㅎ"), u'ㄶ'},
        {QStringLiteral("ㄹㄱ"), u'ㄺ'}, {QStringLiteral("ㄹㅁ"), u'ㄻ'}, {QStringLiteral("ㄹㅂ"), u'ㄼ'},
        {QStringLiteral("ㄹㅅ"), u'ㄽ'}, {QStringLiteral("ㄹㅌ"), u'ㄾ'}, {QStringLiteral("ㄹㅍ"), u'ㄿ'},
        {QStringLiteral("ㄹㅎ"), u'ㅀ'}, {QStringLiteral("ㅂㅅ"), u'ㅄ'},
    };
    return value;
}

std::optional<QChar> join(const Compounds& map, QChar first, QChar second)
{
    const QString key = QString(first) + second;
    for (const auto& [pair, compound] : map) {
        if (pair == key)
            return compound;
    }
    return std::nullopt;
}

// The two jamo that make up a compound, or none.
std::optional<QString> split(const Compounds& map, QChar compound)
{
    for (const auto& [pair, value] : map) {
        if (value == compound)
            return pair;
    }
    return std::nullopt;
}

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kLastSyllable = 0xD7A3;

struct Syllable {
    int l = 0;
    int v = 0;
    int t = 0;
};

std::optional<Syllable> syllableOf(const QString& text)
{
    if (text.size() != 1 || text[0].unicode() < kFirstSyllable || text[0].unicode() > kLastSyllable)
        return std::nullopt;
    // 588 is 21 vowels times 28 finals. For 한 (0xD55C) the offset is 10588, which gives l = 18
    // (ㅎ), v = 0 (ㅏ) and t = 4 (ㄴ).
    const int offset = text[0].unicode() - kFirstSyllable;
    return Syllable{offset / 588, (offset % 588) / 28, offset % 28};
}

QString syllable(int l, int v, int t)
{
    return QString(QChar(char16_t(kFirstSyllable + l * 588 + v * 28 + t)));
}

bool single(const QString& text, const QString& set)
{
    return text.size() == 1 && set.contains(text[0]);
}

} // namespace

bool SecureKeyboardHangul::isJamo(const QString& key)
{
    return single(key, initials()) || single(key, vowels());
}

std::optional<QString> SecureKeyboardHangul::combine(const QString& previous, const QString& jamo)
{
    if (jamo.size() != 1)
        return std::nullopt;
    const QChar j = jamo[0];
    const bool vowel = vowels().contains(j);
    const std::optional<Syllable> s = syllableOf(previous);
    if (!s) {
        // Two lone consonants never join: ㅅ after ㄱ starts a new character instead of forming ㄳ.
        if (previous.size() != 1 || !vowel)
            return std::nullopt;
        const QChar p = previous[0];
        if (initials().contains(p))
            return syllable(int(initials().indexOf(p)), int(vowels().indexOf(j)), 0);
        if (vowels().contains(p)) {
            const std::optional<QChar> compound = join(compoundVowels(), p, j);
            return compound ? std::optional<QString>(QString(*compound)) : std::nullopt;
        }
        return std::nullopt;
    }
    if (vowel) {
        if (s->t != 0) {
            // The final moves on to start the new syllable; of a compound
            // final only its second consonant moves.
            const QChar last = finals()[s->t];
            // 닭 + ㅏ gives 달가: ㄺ splits, ㄹ stays behind as final 8 and ㄱ moves. A simple final
            // leaves 0 here, so 간 + ㅏ gives 가나.
            int remaining = 0;
            QChar moved = last;
            if (const std::optional<QString> parts = split(compoundFinals(), last)) {
                remaining = int(finals().indexOf((*parts)[0]));
                moved = (*parts)[1];
            }
            if (!initials().contains(moved))
                return std::nullopt;
            return syllable(s->l, s->v, remaining)
                + syllable(int(initials().indexOf(moved)), int(vowels().indexOf(j)), 0);
        }
        // An open syllable can only extend its vowel: 고 + ㅏ gives 과, while 가 + ㅏ has no compound
        // and returns none.
        const std::optional<QChar> compound = join(compoundVowels(), vowels()[s->v], j);
        if (!compound)
            return std::nullopt;
        return syllable(s->l, int(vowels().indexOf(*compound)), 0);
    }
    if (!initials().contains(j))
        return std::nullopt;
    // A second final is accepted only if the two form a compound: 갑 + ㅅ gives 값.
    if (s->t != 0) {
        const std::optional<QChar> compound = join(compoundFinals(), finals()[s->t], j);
        if (!compound)
            return std::nullopt;
        return syllable(s->l, s->v, int(finals().indexOf(*compound)));
    }
    const int t = int(finals().indexOf(j));
    // indexOf() gives -1 for ㄸ, ㅃ and ㅉ, so these start a new character after an open syllable.
    if (t <= 0)
        return std::nullopt;
    return syllable(s->l, s->v, t);
}

// Repeated calls take 값 through 갑, 가 and ㄱ to the empty string. A compound vowel loses its second
// half first, so 과 becomes 고.
std::optional<QString> SecureKeyboardHangul::decompose(const QString& character)
{
    if (const std::optional<Syllable> s = syllableOf(character)) {
        if (s->t != 0) {
            const std::optional<QString> parts = split(compoundFinals(), finals()[s->t]);
            return syllable(s->l, s->v, parts ? int(finals().indexOf((*parts)[0])) : 0);
        }
        if (const std::optional<QString> parts = split(compoundVowels(), vowels()[s->v]))
            return syllable(s->l, int(vowels().indexOf((*parts)[0])), 0);
        return QString(initials()[s->l]);
    }
    if (single(character, vowels())) {
        const std::optional<QString> parts = split(compoundVowels(), character[0]);
        return parts ? QString((*parts)[0]) : QString();
    }
    // finals() adds compounds such as ㄳ, which are not initials. Its blank at index 0 has to be
    // excluded, or a space would be taken for a jamo.
    if (single(character, initials()) || (character.size() == 1 && character[0] != u' ' && finals().contains(character[0])))
        return QString();
    return std::nullopt;
}

} // namespace mervanta
