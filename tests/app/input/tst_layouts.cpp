/*
 * Checks the layouts that SecureKeyboardLayout hands out by language code: the language order, the
 * fallback to English, row shapes, shifted forms, alternatives and flags. Qt Test runs the private
 * slots; a slot ending in _data fills a table, and the slot of the same name then runs once per
 * row, reading its columns with QFETCH. The tests keep no state between them and reach a layout
 * through of(code) or english(). Expected text is spelled as code points through cps where letters
 * or marks would be hard to tell apart in the source.
 */
#include "app/input/engine/secure_keyboard_layout.h"
#include "tests/support/code_points.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

using test::cps;

class TestLayouts : public QObject {
    Q_OBJECT

private slots:
    // The comparison covers order as well as content, so adding, dropping or moving a language in
    // the table also means changing this list.
    void languagesInTableOrder()
    {
        const QStringList expected{"en", "es", "fr", "de", "it", "pt", "nl", "da", "no", "sv",
                                   "fi", "pl", "cs", "hu", "ro", "tr", "id", "ms", "ru", "uk",
                                   "el", "vi", "ko", "ar", "fa", "ur", "hi", "bn", "th"};
        QCOMPARE(SecureKeyboardLayout::languages(), expected);
    }

    // Codes without a layout, the empty string and a wrongly cased code all land on English: "DE"
    // does not find "de". The last two rows guard the opposite case, where a listed code resolves
    // to itself.
    void resolveFallsBackToEnglish_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("ja") << "ja" << "en";
        QTest::newRow("zh") << "zh" << "en";
        QTest::newRow("empty") << "" << "en";
        QTest::newRow("upper case") << "DE" << "en";
        QTest::newRow("uk") << "uk" << "uk";
        QTest::newRow("th") << "th" << "th";
    }

    void resolveFallsBackToEnglish()
    {
        QFETCH(QString, code);
        QFETCH(QString, resolved);
        QCOMPARE(SecureKeyboardLayout::resolve(code), resolved);
        const bool english = resolved == QStringLiteral("en");
        // Compares addresses, not contents: a fallback has to return the very object english()
        // returns, and a listed language has to return a different one.
        QCOMPARE(&SecureKeyboardLayout::of(code) == &SecureKeyboardLayout::english(), english);
    }

    // Every key of every row is a key: no row holds a double space, and the
    // shapes are those of the table.
    void rowsSplitIntoKeys()
    {
        for (const QString& code : SecureKeyboardLayout::languages()) {
            const SecureKeyboardLayout& layout = SecureKeyboardLayout::of(code);
            // Three rows is the minimum, not the exact number; th has four.
            QVERIFY2(layout.rows().size() >= 3, qPrintable(code));
            for (const QStringList& row : layout.rows()) {
                for (const QString& key : row)
                    QVERIFY2(!key.isEmpty(), qPrintable(code));
            }
            // Holds for th as well, although its numberRow() is false, so the digits are present
            // whether or not a layout has a number row.
            QCOMPARE(layout.digits().size(), 10);
        }
        // Gives the number of keys in each row, top to bottom, so a key lost or split in two shows
        // up as a wrong count.
        const auto sizes = [](const QString& code) {
            QList<qsizetype> result;
            for (const QStringList& row : SecureKeyboardLayout::of(code).rows())
                result.append(row.size());
            return result;
        };
        // The parentheses around the expected list are needed: without them the preprocessor would
        // take the commas inside the braces as separators between macro arguments.
        QCOMPARE(sizes("en"), (QList<qsizetype>{10, 9, 7}));
        QCOMPARE(sizes("fr"), (QList<qsizetype>{10, 10, 6}));
        QCOMPARE(sizes("tr"), (QList<qsizetype>{12, 11, 9}));
        QCOMPARE(sizes("ur"), (QList<qsizetype>{12, 12, 11}));
        QCOMPARE(sizes("hi"), (QList<qsizetype>{12, 11, 7}));
        QCOMPARE(sizes("th"), (QList<qsizetype>{12, 12, 11, 10}));
        // Third row, fourth key: a letter and its nukta form one key of two code points, so rows
        // must not be split character by character.
        QCOMPARE(SecureKeyboardLayout::of("bn").rows()[2][3], cps({0x09A1, 0x09BC}));
    }

    void upper_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("upper");
        QTest::newRow("en a") << "en" << "a" << "A";
        // The default Unicode mapping turns "i" into "I"; Turkish needs the dotted capital here
        // and keeps "I" for the dotless letter in the next row.
        QTest::newRow("tr dotted i") << "tr" << "i" << "İ";
        QTest::newRow("tr dotless i") << "tr" << "ı" << "I";
        // Unicode upper-cases ß to "SS", two characters for one, so the key is expected to stay as
        // it is.
        QTest::newRow("de sharp s keeps its length") << "de" << "ß" << "ß";
        QTest::newRow("ru by Unicode") << "ru" << "ж" << "Ж";
        QTest::newRow("el final sigma") << "el" << "ς" << "Σ";
        QTest::newRow("el semicolon") << "el" << ";" << ";";
        QTest::newRow("ko shifted") << "ko" << "ㅂ" << "ㅃ";
        QTest::newRow("ko equal shifted key") << "ko" << "ㅛ" << "ㅛ";
        // A key with no counterpart in the shifted keys comes back unchanged rather than empty.
        QTest::newRow("ko beyond the shifted row") << "ko" << "ㅁ" << "ㅁ";
        QTest::newRow("hi first key") << "hi" << cps({0x094C}) << cps({0x0914});
        // Grows from one code point to two, so the rule that keeps ß unchanged must not be applied
        // to shifted keys that a layout spells out itself.
        QTest::newRow("hi two code points") << "hi" << cps({0x092F}) << cps({0x092F, 0x093C});
        QTest::newRow("bn nukta key") << "bn" << cps({0x09A1, 0x09BC}) << cps({0x09A2, 0x09BC});
        QTest::newRow("th slash") << "th" << "/" << cps({0x0E51});
        QTest::newRow("ar has no case") << "ar" << "ب" << "ب";
        // The capital of U+01F0 exists only as J plus a combining caron, two code points, so it
        // falls under the same length rule as ß.
        QTest::newRow("upper case needing a mark stays") << "en" << cps({0x01F0}) << cps({0x01F0});
    }

    void upper()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, upper);
        QCOMPARE(SecureKeyboardLayout::of(code).upper(key), upper);
    }

    // The order of the alternatives is part of the expectation: fi and sv offer the same three for
    // "s", but fi puts š first.
    void accentsFor_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("accents");
        QTest::newRow("es a") << "es" << "a" << QStringList{"á", "à", "ä", "â", "ã", "å", "ā", "æ"};
        QTest::newRow("es q") << "es" << "q" << QStringList{};
        // The list for es takes the place of the base entry instead of adding to it: ñ, which en
        // offers on the same key, is gone.
        QTest::newRow("es n replaced") << "es" << "n" << QStringList{"ń"};
        QTest::newRow("en n from the base table") << "en" << "n" << QStringList{"ñ", "ń"};
        QTest::newRow("fi s") << "fi" << "s" << QStringList{"š", "ß", "ś"};
        QTest::newRow("sv s from the base table") << "sv" << "s" << QStringList{"ß", "ś", "š"};
        QTest::newRow("tr own table") << "tr" << "l" << QStringList{};
        QTest::newRow("vi d") << "vi" << "d" << QStringList{"đ"};
        QTest::newRow("en digit") << "en" << "1" << QStringList{};
        // A native digit offers its ASCII counterpart; the th row below expects the same although
        // that layout has no number row.
        QTest::newRow("ar native digit") << "ar" << "١" << QStringList{"1"};
        QTest::newRow("th digit without a digit row") << "th" << cps({0x0E51}) << QStringList{"1"};
        QTest::newRow("ar hamza marks")
            << "ar" << "ء"
            << QStringList{cps({0x064E}), cps({0x064B}), cps({0x064F}), cps({0x064C}),
                           cps({0x0650}), cps({0x064D}), cps({0x0652}), cps({0x0651})};
        // Exactly one alternative is expected, so a trailing space must not produce a second,
        // empty one.
        QTest::newRow("hi ta with a trailing space") << "hi" << cps({0x0924}) << QStringList{cps({0x0924, 0x094D, 0x0930})};
        QTest::newRow("hi ka") << "hi" << cps({0x0915})
                               << QStringList{cps({0x0915, 0x093C}), cps({0x0915, 0x094D, 0x0937})};
        // Nukta letters are one alternative each, never the letter and a
        // loose nukta sign.
        QTest::newRow("hi kha") << "hi" << cps({0x0916}) << QStringList{cps({0x0916, 0x093C})};
        QTest::newRow("hi ga") << "hi" << cps({0x0917}) << QStringList{cps({0x0917, 0x093C})};
        // The alternative is built on U+092B, not on the key's own U+092A, so it cannot be derived
        // by adding a nukta to the key.
        QTest::newRow("hi pa") << "hi" << cps({0x092A}) << QStringList{cps({0x092B, 0x093C})};
        QTest::newRow("hi anusvara") << "hi" << cps({0x0902}) << QStringList{cps({0x0950})};
        QTest::newRow("bn ra") << "bn" << cps({0x09B0}) << QStringList{cps({0x09C3})};
    }

    void accentsFor()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QStringList, accents);
        const SecureKeyboardLayout& layout = SecureKeyboardLayout::of(code);
        QCOMPARE(layout.accentsFor(key), accents);
        // hasAccents() has to agree with accentsFor() on every row, including those where the list
        // is empty.
        QCOMPARE(layout.hasAccents(key), !accents.isEmpty());
    }

    void keysAndFlags()
    {
        const SecureKeyboardLayout& en = SecureKeyboardLayout::english();
        QCOMPARE(en.label(), QStringLiteral("ABC"));
        QVERIFY(en.latin() && en.shift() && en.autoShift() && en.numberRow() && !en.rightToLeft());
        QCOMPARE(en.punctuation(), (QStringList{",", "?", "!", "'", "\"", "-", ":", ";", "@", "#", "/", "&"}));
        QCOMPARE(toString(en.composition()), QStringLiteral("SecureKeyboardComposition.none"));

        const SecureKeyboardLayout& ar = SecureKeyboardLayout::of("ar");
        QVERIFY(!ar.latin() && !ar.shift() && !ar.autoShift() && ar.rightToLeft());
        QCOMPARE(ar.comma(), QStringLiteral("،"));
        QCOMPARE(ar.punctuation().first(), QStringLiteral("؟"));
        QCOMPARE(ar.digits().first(), QStringLiteral("١"));

        const SecureKeyboardLayout& ur = SecureKeyboardLayout::of("ur");
        QCOMPARE(ur.fullStop(), QStringLiteral("۔"));
        // One more than the twelve of English: the full stop key holds "۔", and the ASCII "."
        // leads the punctuation instead.
        QCOMPARE(ur.punctuation().size(), 13);
        QCOMPARE(ur.punctuation().first(), QStringLiteral("."));
        QCOMPARE(ur.digits(), SecureKeyboardLayout::of("fa").digits());

        const SecureKeyboardLayout& hi = SecureKeyboardLayout::of("hi");
        QCOMPARE(hi.fullStop(), cps({0x0964}));
        QCOMPARE(hi.punctuation().size(), 13);
        // A shift key does not imply automatic shifting: hi has a second set of keys, yet
        // autoShift() is false.
        QVERIFY(hi.shift() && !hi.autoShift() && !hi.latin());

        const SecureKeyboardLayout& th = SecureKeyboardLayout::of("th");
        QVERIFY(!th.numberRow() && !th.autoShift());
        QCOMPARE(th.label(), cps({0x0E01, 0x0E02, 0x0E04}));

        QCOMPARE(toString(SecureKeyboardLayout::of("vi").composition()), QStringLiteral("SecureKeyboardComposition.telex"));
        QCOMPARE(toString(SecureKeyboardLayout::of("ko").composition()), QStringLiteral("SecureKeyboardComposition.hangul"));
        QVERIFY(!SecureKeyboardLayout::of("ko").autoShift());
        QCOMPARE(SecureKeyboardLayout::of("ru").label(), QStringLiteral("АБВ"));
        QCOMPARE(SecureKeyboardLayout::of("el").label(), QStringLiteral("ΑΒΓ"));
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file, and the
// generated code needs the full class definition.
MERVANTA_TEST_GUILESS_MAIN(TestLayouts)
#include "tst_layouts.moc"
