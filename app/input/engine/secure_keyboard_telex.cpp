/*
 * Rewrites the word before the caret when a Telex key is typed. apply cuts out the trailing run of
 * letters, handles the two cases that need no vowel cluster (w in a word without vowels, and d),
 * then finds the last vowel cluster and hands it to tone, circumflex or horn. These split a letter
 * into base, tone and case, change one part and rebuild it, so a tone survives a new vowel
 * modifier and case survives both. No typing state is kept between calls: a repeated key is
 * recognised from the marks already in the word.
 */
#include "app/input/engine/secure_keyboard_telex.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

namespace mervanta {

namespace {

// One row per base vowel: the base followed by its five toned forms (acute,
// grave, hook above, tilde, dot below).
const char16_t* const kVowelRows[] = {
    u"aáàảãạ", u"ăắằẳẵặ", u"âấầẩẫậ", u"eéèẻẽẹ", u"êếềểễệ", u"iíìỉĩị",
    u"oóòỏõọ", u"ôốồổỗộ", u"ơớờởỡợ", u"uúùủũụ", u"ưứừửữự", u"yýỳỷỹỵ",
};

struct Vowel {
    QChar base;
    int tone = 0;
    bool upper = false;
};

// Every toned or plain vowel, in both cases, to its base, tone and case.
const QHash<QChar, Vowel>& telexVowels()
{
    static const QHash<QChar, Vowel> table = [] {
        QHash<QChar, Vowel> map;
        for (const char16_t* row : kVowelRows) {
            const QString forms = QString::fromUtf16(row);
            for (int tone = 0; tone < forms.size(); ++tone) {
                // The position in the row is the tone number, 0 for plain up to 5 for dot below,
                // so each form has to be a single UTF-16 unit.
                map.insert(forms[tone], {forms[0], tone, false});
                map.insert(forms[tone].toUpper(), {forms[0], tone, true});
            }
        }
        return map;
    }();
    return table;
}

bool isVowel(QChar c)
{
    return telexVowels().contains(c);
}

QChar vowel(QChar base, int tone, bool upper)
{
    for (const char16_t* row : kVowelRows) {
        if (row[0] == base.unicode()) {
            const QChar form(row[tone]);
            return upper ? form.toUpper() : form;
        }
    }
    return base;
}

// The run of letters that ends at the caret.
const QRegularExpression& wordAtEnd()
{
    // \z matches only at the very end, so a space, digit or newline before the caret leaves no
    // word.
    static const QRegularExpression re(QStringLiteral("\\p{L}+\\z"), QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

using Letters = QList<QChar>;

QString joined(const Letters& letters)
{
    return QString(letters.constData(), letters.size());
}

struct Cluster {
    int start = 0;
    int end = 0; // exclusive
    int size() const { return end - start; }
};

std::optional<Cluster> cluster(const Letters& letters, const QString& word)
{
    // Only the last vowel run counts: "hoan" gives start 1 and end 3, the "oa".
    int end = -1;
    for (int i = int(letters.size()) - 1; i >= 0; --i) {
        if (isVowel(letters[i])) {
            end = i + 1;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    int start = end - 1;
    while (start > 0 && isVowel(letters[start - 1]))
        --start;
    // The u of qu and the i of gi belong to the consonant.
    const QString lower = word.toLower();
    // "qua" is cut to its "a", while "gi" alone keeps its i, as a cluster of one has no other
    // vowel to carry the tone.
    if (start == 1 && end - start >= 2
        && (lower.startsWith(QStringLiteral("qu")) || lower.startsWith(QStringLiteral("gi"))))
        start = 2;
    return Cluster{start, end};
}

std::optional<SecureKeyboardTelex::Result> stroke(const QString& word, const QString& key)
{
    // Only a word that is a single d or đ is changed: "d" and d give "đ", a further d gives "dd".
    // In longer words the key is left to be typed.
    if (word.size() != 1)
        return std::nullopt;
    const QChar c = word[0];
    if (c == u'd')
        return SecureKeyboardTelex::Result{1, QStringLiteral("đ")};
    if (c == u'D')
        return SecureKeyboardTelex::Result{1, QStringLiteral("Đ")};
    if (c == u'đ')
        return SecureKeyboardTelex::Result{1, QStringLiteral("d") + key};
    if (c == u'Đ')
        return SecureKeyboardTelex::Result{1, QStringLiteral("D") + key};
    return std::nullopt;
}

std::optional<SecureKeyboardTelex::Result> tone(Letters letters, const Cluster& c, int tone, const QString& key)
{
    static const QString modified = QStringLiteral("ăâêôơư");
    int target = -1;
    // A vowel that already has a breve, circumflex or horn takes the tone, the rightmost one
    // first: "dương" and f give "dường".
    for (int i = c.end - 1; i >= c.start; --i) {
        if (modified.contains(telexVowels().value(letters[i]).base)) {
            target = i;
            break;
        }
    }
    // Otherwise the place depends on the cluster's size and on whether letters follow it: "hoa"
    // and f give "hòa", "hoan" gives "hoàn", and "ngoai" gives "ngoài" on the middle vowel.
    if (target < 0) {
        if (c.size() == 1)
            target = c.start;
        else if (c.size() == 2)
            target = c.end < letters.size() ? c.start + 1 : c.start;
        else
            target = c.start + 1;
    }
    bool toned = false;
    for (int i = c.start; i < c.end; ++i)
        toned = toned || telexVowels().value(letters[i]).tone != 0;
    // With no tone to remove, z is typed as a letter.
    if (tone == 0 && !toned)
        return std::nullopt;
    // Copied before the loop below clears the tones, because the check for a repeated key needs
    // the old tone.
    const Vowel aimed = telexVowels().value(letters[target]);
    const bool same = tone != 0 && aimed.tone == tone;
    // Clearing the whole cluster first keeps it to one tone and lets a tone move: "hòan" and f
    // give "hoàn".
    for (int i = c.start; i < c.end; ++i) {
        const Vowel v = telexVowels().value(letters[i]);
        letters[i] = vowel(v.base, 0, v.upper);
    }
    if (!same && tone != 0)
        letters[target] = vowel(aimed.base, tone, aimed.upper);
    // Letters are swapped one for one, so the count is the whole word's length. The same tone
    // typed again is taken off and its key appended: "á" and s give "as".
    return SecureKeyboardTelex::Result{int(letters.size()), joined(letters) + (same ? key : QString())};
}

std::optional<SecureKeyboardTelex::Result> circumflex(Letters letters, const Cluster& c, QChar lower,
                                                      const QString& key)
{
    const QChar target = lower == u'a' ? u'â' : lower == u'e' ? u'ê' : u'ô';
    int chosen = -1;
    for (int i = c.end - 1; i >= c.start; --i) {
        const Vowel v = telexVowels().value(letters[i]);
        // A breve or horn gives way to the circumflex, so "ă" and a give "â", with the tone kept.
        if (v.base == lower || (lower == u'a' && v.base == u'ă') || (lower == u'o' && v.base == u'ơ')) {
            chosen = i;
            break;
        }
        if (v.base == target) {
            // A second a, e or o undoes the circumflex and is typed itself.
            letters[i] = vowel(lower, v.tone, v.upper);
            return SecureKeyboardTelex::Result{int(letters.size()), joined(letters) + key};
        }
    }
    if (chosen < 0)
        return std::nullopt;
    const Vowel v = telexVowels().value(letters[chosen]);
    letters[chosen] = vowel(target, v.tone, v.upper);
    return SecureKeyboardTelex::Result{int(letters.size()), joined(letters)};
}

std::optional<SecureKeyboardTelex::Result> horn(Letters letters, const Cluster& c, const QString& key)
{
    // One base per cluster letter, without tone or case, so an index into this string plus c.start
    // is an index into letters.
    QString bases;
    for (int i = c.start; i < c.end; ++i)
        bases.append(telexVowels().value(letters[i]).base);
    const auto hooked = [](QChar b) { return b == u'ă' || b == u'ơ' || b == u'ư'; };
    if (bases.contains(QStringLiteral("ươ")) || std::any_of(bases.cbegin(), bases.cend(), hooked)) {
        // Typed again: every breve and horn goes, and the w is typed itself.
        for (int i = c.start; i < c.end; ++i) {
            const Vowel v = telexVowels().value(letters[i]);
            if (hooked(v.base)) {
                const QChar plain = v.base == u'ă' ? u'a' : v.base == u'ơ' ? u'o' : u'u';
                letters[i] = vowel(plain, v.tone, v.upper);
            }
        }
        return SecureKeyboardTelex::Result{int(letters.size()), joined(letters) + key};
    }
    const auto replace = [&](int i, QChar base) {
        const Vowel v = telexVowels().value(letters[i]);
        letters[i] = vowel(base, v.tone, v.upper);
    };
    // The pair changes together: "duong" and w give "dương". This has to come before the
    // single-vowel search, which would change only the o.
    const int uo = int(bases.indexOf(QStringLiteral("uo")));
    if (uo >= 0) {
        replace(c.start + uo, u'ư');
        replace(c.start + uo + 1, u'ơ');
        return SecureKeyboardTelex::Result{int(letters.size()), joined(letters)};
    }
    // The rightmost plain a, o or u is changed: "tu" and w give "tư". The bases â, ê and ô do not
    // match, so "ân" leaves the w to be typed.
    for (int i = c.end - 1; i >= c.start; --i) {
        const QChar b = telexVowels().value(letters[i]).base;
        if (b == u'a' || b == u'o' || b == u'u') {
            replace(i, b == u'a' ? u'ă' : b == u'o' ? u'ơ' : u'ư');
            return SecureKeyboardTelex::Result{int(letters.size()), joined(letters)};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<SecureKeyboardTelex::Result> SecureKeyboardTelex::apply(const QString& textBeforeCaret, const QString& key)
{
    const QString lower = key.toLower();
    const bool upper = key != lower;
    const QRegularExpressionMatch match = wordAtEnd().match(textBeforeCaret);
    const QString word = match.hasMatch() ? match.captured(0) : QString();
    const Letters letters(word.cbegin(), word.cend());

    // Comes before the empty-word check because w also works with no word at all, where the count
    // is 0 and "ư" is simply inserted; "th" gives "thư". Only here does the key's own case decide
    // the new letter's case.
    if (lower == QStringLiteral("w") && std::none_of(letters.cbegin(), letters.cend(), isVowel))
        return Result{int(word.size()), word + (upper ? QStringLiteral("Ư") : QStringLiteral("ư"))};
    if (word.isEmpty())
        return std::nullopt;
    if (lower == QStringLiteral("d"))
        return stroke(word, key);
    const std::optional<Cluster> c = cluster(letters, word);
    if (!c || lower.size() != 1)
        return std::nullopt;
    const QChar k = lower[0];
    // The order must match the columns of kVowelRows: s is index 0 and so tone 1, the acute.
    static const QString toneKeys = QStringLiteral("sfrxj");
    if (const int index = int(toneKeys.indexOf(k)); index >= 0)
        return tone(letters, *c, index + 1, key);
    if (k == u'z')
        return tone(letters, *c, 0, key);
    if (k == u'a' || k == u'e' || k == u'o')
        return circumflex(letters, *c, k, key);
    if (k == u'w')
        return horn(letters, *c, key);
    return std::nullopt;
}

} // namespace mervanta
