/*
 * Checks how typed keys turn into Vietnamese syllables and Hangul characters by calling the two
 * composition engines directly. Both take the text they work on as an argument, so the table rows
 * need no set-up and do not affect one another. For Telex, typed() applies the engine's answer to
 * the text and typedAll() feeds the outcome back in for the next key; a Hangul row tests a single
 * joining or removing step. Where there is nothing to compose the engines return no value, which
 * means plain typing in the Telex helper and "-" in the Hangul tables.
 */
#include "app/input/engine/secure_keyboard_hangul.h"
#include "app/input/engine/secure_keyboard_telex.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

namespace {

// The text before the caret after typing `key`: the result's replacement in
// place of its count, or the key appended as a letter.
QString typed(const QString& before, const QString& key)
{
    // The answer counts characters to drop from the end. For "xin chao" and "f" it is 4 and
    // "chào": 8 - 4 leaves "xin ", and the word is put back with its tone.
    const auto result = SecureKeyboardTelex::apply(before, key);
    if (!result)
        return before + key;
    return before.left(before.size() - result->count) + result->replacement;
}

// Runs every key of `keys` in turn.
QString typedAll(QString text, const QString& keys)
{
    // Later keys see what earlier ones composed: "ca" with "ss" becomes "cá" after the first s,
    // and the second takes the tone off again and is typed itself, giving "cas".
    for (const QChar key : keys)
        text = typed(text, QString(key));
    return text;
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT

private slots:
    void telex_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        // Tone placement.
        QTest::newRow("two vowels, a consonant follows") << "viet" << "s" << "viét";
        QTest::newRow("circumflex then dot below") << "viet" << "ej" << "việt";
        QTest::newRow("tone replaced") << "viét" << "j" << "viẹt";
        // With two vowels the tone's place depends on what follows: the first in "hòa", where the
        // word ends, the second in "hoàn", where a consonant closes it.
        QTest::newRow("two vowels at the end") << "hoa" << "f" << "hòa";
        QTest::newRow("two vowels, consonant after") << "hoan" << "f" << "hoàn";
        QTest::newRow("modified vowel takes the tone") << "khuyen" << "es" << "khuyến";
        QTest::newRow("three vowels take the second") << "ngoai" << "f" << "ngoài";
        // The u belongs to the consonant here, leaving a as the one vowel. Treated as a pair like
        // the "oa" in "hoa", the tone would land on the u.
        QTest::newRow("qu is a consonant") << "qua" << "s" << "quá";
        QTest::newRow("gi is a consonant") << "gia" << "f" << "già";
        QTest::newRow("single vowel run after g") << "gi" << "f" << "gì";
        QTest::newRow("tone after text") << "xin cha" << "o" << "xin chao";
        // Removing tones.
        QTest::newRow("same tone twice") << "ca" << "ss" << "cas";
        QTest::newRow("z removes the tone") << "cá" << "z" << "ca";
        QTest::newRow("z without a tone") << "ca" << "z" << "caz";
        // Circumflex.
        QTest::newRow("circumflex") << "tran" << "a" << "trân";
        // Repeating the key takes the mark off and types the letter, so a word that really has
        // both letters can still be written.
        QTest::newRow("circumflex undone") << "trân" << "a" << "trana";
        QTest::newRow("tone survives the circumflex") << "má" << "a" << "mấ";
        QTest::newRow("breve becomes circumflex") << "tă" << "a" << "tâ";
        // Horn and breve.
        QTest::newRow("uo takes the horn") << "tuong" << "w" << "tương";
        QTest::newRow("horn undone") << "tương" << "w" << "tuongw";
        QTest::newRow("u horn") << "tu" << "w" << "tư";
        QTest::newRow("last of a o u") << "toa" << "w" << "toă";
        // With no word before the caret w stands for ư itself. After "bi" there is a vowel, but
        // none that takes a horn or breve, so w stays a letter.
        QTest::newRow("w at the start of a word") << "" << "w" << "ư";
        QTest::newRow("w after a space") << "a " << "w" << "a ư";
        QTest::newRow("w after consonants, upper case") << "b" << "W" << "bƯ";
        QTest::newRow("w without a vowel to mark") << "bi" << "w" << "biw";
        // Stroking.
        QTest::newRow("dd") << "d" << "d" << "đ";
        QTest::newRow("upper DD") << "D" << "d" << "Đ";
        QTest::newRow("third d") << "đ" << "d" << "dd";
        QTest::newRow("d inside a word") << "ad" << "d" << "add";
        // Case.
        QTest::newRow("upper-case word") << "VIET" << "S" << "VIÉT";
        QTest::newRow("capital first letter") << "Hoa" << "f" << "Hòa";
        // Nothing to compose.
        QTest::newRow("no word") << "" << "s" << "s";
        QTest::newRow("after punctuation") << "ca." << "s" << "ca.s";
        QTest::newRow("no vowel") << "ng" << "s" << "ngs";
        QTest::newRow("other letter") << "ca" << "b" << "cab";
        QTest::newRow("text ending with a new line") << "ca\n" << "s" << "ca\ns";
    }

    void telex()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QCOMPARE(typedAll(before, keys), after);
    }

    void telexReplacesOnlyTheWord()
    {
        const auto result = SecureKeyboardTelex::apply(QStringLiteral("xin chao"), QStringLiteral("f"));
        QVERIFY(result);
        QCOMPARE(*result, (SecureKeyboardTelex::Result{4, QStringLiteral("chào")}));
        QVERIFY(!SecureKeyboardTelex::apply(QStringLiteral("ca"), QStringLiteral("b")));
    }

    void combine_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("jamo");
        QTest::addColumn<QString>("result"); // "-" for none
        QTest::newRow("initial and vowel") << "ㄱ" << "ㅏ" << "가";
        QTest::newRow("final") << "가" << "ㄱ" << "각";
        QTest::newRow("compound final") << "각" << "ㅅ" << "갃";
        // A following vowel needs an initial consonant. The final ㄳ gives up its second part: ㄱ
        // stays in 각 and ㅅ opens 사. A simple final, as in the next row, moves over whole.
        QTest::newRow("compound final splits") << "갃" << "ㅏ" << "각사";
        QTest::newRow("final moves") << "각" << "ㅏ" << "가가";
        QTest::newRow("second of a compound moves") << "닭" << "ㅏ" << "달가";
        QTest::newRow("compound vowel") << "고" << "ㅏ" << "과";
        QTest::newRow("no triple vowel") << "과" << "ㅣ" << "-";
        QTest::newRow("vowel pair alone") << "ㅗ" << "ㅏ" << "ㅘ";
        QTest::newRow("vowels that do not join") << "ㅏ" << "ㅏ" << "-";
        QTest::newRow("no final for ㄸ") << "가" << "ㄸ" << "-";
        QTest::newRow("no compound ㄱㄱ") << "각" << "ㄱ" << "-";
        QTest::newRow("ㄲ is a final and an initial") << "갂" << "ㅏ" << "가까";
        QTest::newRow("consonant after consonant") << "ㄱ" << "ㄴ" << "-";
        QTest::newRow("after a Latin letter") << "a" << "ㅏ" << "-";
        QTest::newRow("after a compound final alone") << "ㄳ" << "ㅏ" << "-";
    }

    void combine()
    {
        QFETCH(QString, previous);
        QFETCH(QString, jamo);
        QFETCH(QString, result);
        const auto combined = SecureKeyboardHangul::combine(previous, jamo);
        QCOMPARE(combined.value_or(QStringLiteral("-")), result);
    }

    void decompose_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("result"); // "-" for none
        // Removal goes one step at a time, the reverse of typing: 갃, 각, 가, ㄱ and then nothing.
        QTest::newRow("compound final") << "갃" << "각";
        QTest::newRow("simple final") << "각" << "가";
        QTest::newRow("compound vowel") << "과" << "고";
        QTest::newRow("simple vowel") << "가" << "ㄱ";
        QTest::newRow("vowel pair alone") << "ㅘ" << "ㅗ";
        // An empty result means the jamo was removed and nothing is left. It differs from "-", no
        // result, which a Latin letter or a space gives.
        QTest::newRow("vowel alone") << "ㅏ" << "";
        QTest::newRow("initial alone") << "ㄱ" << "";
        QTest::newRow("compound final alone") << "ㄳ" << "";
        QTest::newRow("Latin letter") << "a" << "-";
        QTest::newRow("space") << " " << "-";
    }

    void decompose()
    {
        QFETCH(QString, character);
        QFETCH(QString, result);
        QCOMPARE(SecureKeyboardHangul::decompose(character).value_or(QStringLiteral("-")), result);
    }

    void isJamo()
    {
        QVERIFY(SecureKeyboardHangul::isJamo(QStringLiteral("ㄱ")));
        QVERIFY(SecureKeyboardHangul::isJamo(QStringLiteral("ㅏ")));
        QVERIFY(SecureKeyboardHangul::isJamo(QStringLiteral("ㅃ")));
        // ㄳ is refused although decompose() accepts it: in the tables above it comes about by
        // joining two consonants, not as a jamo to add.
        QVERIFY(!SecureKeyboardHangul::isJamo(QStringLiteral("ㄳ")));
        QVERIFY(!SecureKeyboardHangul::isJamo(QStringLiteral("a")));
        QVERIFY(!SecureKeyboardHangul::isJamo(QString()));
        QVERIFY(!SecureKeyboardHangul::isJamo(QStringLiteral("ㄱㅏ")));
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
