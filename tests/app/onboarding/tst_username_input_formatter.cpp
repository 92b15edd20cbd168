/*
 * Feeds the formatter of the user-name field a table of texts with caret positions and compares
 * both the cleaned text and the new caret. In the table the new caret is the length of what the
 * characters before the old one turn into, so folding can move it forward and dropped characters
 * move it back. The last test puts one text through the object's map form.
 */
#include "app/onboarding/engine/username_input_formatter.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

// The sign-up user-name field as the user types or pastes into it.
class TestUsernameInputFormatter : public QObject {
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCaret");
        QTest::newRow("folded and lower case") << QString::fromUtf8("Ærø") << 3 << "aero" << 4;
        QTest::newRow("sharp s") << QString::fromUtf8("Straße") << 6 << "strasse" << 7;
        QTest::newRow("blank removed") << "john doe" << 8 << "johndoe" << 7;
        QTest::newRow("upper-case accent") << QString::fromUtf8("É") << 1 << "e" << 1;
        QTest::newRow("pasted name, caret at the end")
            << QString::fromUtf8("José García") << 11 << "josegarcia" << 10;
        // "ann" + "ß" typed after "an": the caret after ß (3) moves to 4.
        QTest::newRow("sharp s typed mid-name") << QString::fromUtf8("anßn") << 3 << "anssn" << 4;
        // Seventeen characters lose @, #, ! and the blank, which leaves 13; underscore, dot, plus
        // and minus stay.
        QTest::newRow("signs dropped, kept ones stay") << "a@b#c!d e_f.g+h-i" << 17 << "abcde_f.g+h-i" << 13;
        QTest::newRow("digits only kept") << "123456" << 6 << "123456" << 6;
        // A caret of -1 comes back as the end of the result, here 2.
        QTest::newRow("no selection: end") << "Ab" << -1 << "ab" << 2;
        // Carets count UTF-16 units: the emoji takes two, so 3 is the place right after it and
        // becomes 1 once both are gone.
        QTest::newRow("surrogate pair dropped whole") << QString::fromUtf8("a😀b") << 3 << "ab" << 1;
        QTest::newRow("caret before a dropped char") << "a b" << 1 << "ab" << 1;
    }
    void formats()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(int, newCaret);
        const UsernameInputFormatter::Value value = UsernameInputFormatter::formatEditUpdate(text, caret);
        QCOMPARE(value.text, result);
        QCOMPARE(value.caret, newCaret);
    }

    void qmlFormGivesTextAndCaret()
    {
        UsernameInputFormatter formatter;
        const QVariantMap value = formatter.format(QStringLiteral("Ab c"), 4);
        QCOMPARE(value.value(QStringLiteral("text")).toString(), QStringLiteral("abc"));
        QCOMPARE(value.value(QStringLiteral("caret")).toInt(), 3);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestUsernameInputFormatter)
#include "tst_username_input_formatter.moc"
