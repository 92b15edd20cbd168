/*
 * Checks which words the keyboard offers for the word at the caret, or for the one just finished
 * before it, against a small English word list. find() takes a text with its selection and gives
 * the word's range, the text before it, whether it is still being typed, and the words to offer;
 * completions() and isCorrection() are also checked on their own. The word list and the
 * spell-check preference are shared by the whole process, so tests load the words they need and
 * cleanup() turns the preference back on.
 */
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/input/engine/spell_check_word_list.h"
#include "app/input/states/secure_keyboard_suggestions.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace {

// Unregisters first, so the list holds exactly these 17 words whichever test ran before. Several
// lie close to "teh" and five begin with "hel", which gives corrections and completions something
// to choose between.
void loadWords()
{
    SpellCheckWordList& list = SpellCheckWordList::instance();
    list.unregisterEnglish();
    list.registerEnglishWords({QStringLiteral("the"), QStringLiteral("tea"), QStringLiteral("ten"), QStringLiteral("eh"),
                               QStringLiteral("tech"), QStringLiteral("hello"), QStringLiteral("help"),
                               QStringLiteral("helped"), QStringLiteral("helper"), QStringLiteral("helping"),
                               QStringLiteral("shall"), QStringLiteral("shallow"), QStringLiteral("say"),
                               QStringLiteral("now"), QStringLiteral("cat"), QStringLiteral("i"), QStringLiteral("said")});
}

// For a plain caret, where base and extent are the same.
std::optional<SecureKeyboardSuggestions> findAt(const QString& text, int caret)
{
    return SecureKeyboardSuggestions::find(TextEditingValue::withCaret(text, caret));
}

// For a selection with separate ends, including the negative ones that stand for no valid caret.
std::optional<SecureKeyboardSuggestions> findIn(const QString& text, int base, int extent)
{
    return SecureKeyboardSuggestions::find({text, base, extent, -1, -1});
}

} // namespace

class TestSecureKeyboardSuggestions : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test, also after a failed one, so a test that turned spell
    // check off can't affect the next.
    void cleanup() { CoreService::instance().preferences().setSpellCheckValue(true); }

    void nothingBeforeTheWordListLoads()
    {
        SpellCheckWordList::instance().unregisterEnglish();
        // enabled() follows the preference alone and is true even without words. Callers must
        // still expect dictionary() to be null.
        QVERIFY(SecureKeyboardSuggestions::enabled());
        QVERIFY(!SecureKeyboardSuggestions::dictionary());
        QVERIFY(!findAt(QStringLiteral("hel"), 3));
        QVERIFY(SecureKeyboardSuggestions::completions(QStringLiteral("hel")).isEmpty());
        QVERIFY(!SecureKeyboardSuggestions::isCorrection(QStringLiteral("teh"), QStringLiteral("the")));

        loadWords();
        QCOMPARE(SecureKeyboardSuggestions::dictionary()->size(), 17);
        QVERIFY(findAt(QStringLiteral("hel"), 3));
    }

    void nothingWhileSpellCheckIsOffOrTextIsSelected()
    {
        loadWords();
        QVERIFY(findIn(QStringLiteral("say hel"), 7, 7));
        // The same text and end as above, but with "hel" selected: suggestions need a collapsed
        // selection. The two lines after it cover a missing selection and one with only its extent
        // missing.
        QVERIFY(!findIn(QStringLiteral("say hel"), 4, 7));
        QVERIFY(!findIn(QStringLiteral("say hel"), -1, -1));
        QVERIFY(!findIn(QStringLiteral("say hel"), 7, -1));

        CoreService::instance().preferences().setSpellCheckValue(false);
        QVERIFY(!SecureKeyboardSuggestions::enabled());
        // One text with a word being typed at its end, one with a finished word and one with the
        // caret inside a word, so that both ways of finding a word are seen to be off.
        for (const auto& [text, caret] : {std::pair{QStringLiteral("say hel"), 7}, std::pair{QStringLiteral("teh, "), 5},
                                          std::pair{QStringLiteral("helpo"), 2}})
            QVERIFY2(!findAt(text, caret), qPrintable(text));
    }

    void wordAtTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start");  // -1: no suggestions at all
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<QStringList>("words");
        // The caret stands between "l" and "p", but the range covers the whole word, 4 to 9, not
        // just the part before the caret.
        QTest::newRow("middle of a word") << "say helpo now" << 7 << 4 << 9 << true << QStringList{"hello"};
        QTest::newRow("end of a word") << "say helpo" << 9 << 4 << 9 << true << QStringList{"hello"};
        // A caret of 40 in a text of 7 is taken as the end, so the word is "hel" at 4 to 7. Five
        // listed words begin with it, but only three are offered.
        QTest::newRow("caret past the end") << "say hel" << 40 << 4 << 7 << true
                                            << QStringList{"help", "hello", "helped"};
        // While a word is being typed only one correction is offered, and it takes over the
        // capital; the finished "teh" below gets three.
        QTest::newRow("capitalised, typing") << "Teh" << 3 << 0 << 3 << true << QStringList{"The"};
        // The accented letter ends the run of ASCII letters, so the word starts at 4, after it.
        QTest::newRow("only the ASCII run") << QStringLiteral(u"caf\u00e9teh") << 7 << 4 << 7 << true
                                            << QStringList{"the"};
        // The punctuation and one space between the word and the caret are skipped: the caret is
        // at 5, the range 0 to 3.
        QTest::newRow("finished by a comma") << "teh, " << 5 << 0 << 3 << false << QStringList{"the", "ten", "tea"};
        QTest::newRow("finished by a new line") << "I said teh!?\n" << 13 << 7 << 10 << false
                                                << QStringList{"the", "ten", "tea"};
        // A finished word that is in the dictionary is still found, with its range but with no
        // words to offer. That differs from the rows below, where nothing is found.
        QTest::newRow("finished, spelled right") << "I said hello, " << 14 << 7 << 12 << false << QStringList{};
        QTest::newRow("after a digit") << "42 " << 3 << -1 << -1 << false << QStringList{};
        QTest::newRow("after a non-ASCII letter") << QStringLiteral(u"caf\u00e9 ") << 5 << -1 << -1 << false
                                                  << QStringList{};
        // Only one space or new line may separate a finished word from the caret; with a second
        // one, as here and in the next row, the word is left alone.
        QTest::newRow("after two spaces") << "hello  " << 7 << -1 << -1 << false << QStringList{};
        QTest::newRow("after a space and a new line") << "hello \n" << 7 << -1 << -1 << false << QStringList{};
        QTest::newRow("empty text") << "" << 0 << -1 << -1 << false << QStringList{};
    }

    void wordAtTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, inProgress);
        QFETCH(QStringList, words);
        loadWords();
        const auto found = findAt(text, caret);
        // A start of -1 means that find() must give nothing, so the other columns are not looked
        // at.
        if (start < 0) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        QCOMPARE(found->range, (TextRange{start, end}));
        // The text before the word, unchanged. For "say helpo" that is "say " with its space.
        QCOMPARE(found->prefix, text.left(start));
        QCOMPARE(found->inProgress, inProgress);
        QCOMPARE(found->words, words);
    }

    void completionsPreferShortLongerWords()
    {
        loadWords();
        // Ordered by length: 4, 5 and 6 letters. "helper" and "helping" fall outside the limit of
        // three. A capital at the start is carried over, but "HEL" too gives only a first capital.
        const QStringList help{QStringLiteral("Help"), QStringLiteral("Hello"), QStringLiteral("Helped")};
        QCOMPARE(SecureKeyboardSuggestions::completions(QStringLiteral("Hel")), help);
        QCOMPARE(SecureKeyboardSuggestions::completions(QStringLiteral("HEL")), help);
        // Never the word itself nor a word of its length.
        QCOMPARE(SecureKeyboardSuggestions::completions(QStringLiteral("help")),
                 (QStringList{QStringLiteral("helped"), QStringLiteral("helper"), QStringLiteral("helping")}));
        // No listed word is longer than "helping" and begins with it. An empty prefix gives
        // nothing either, rather than the whole list.
        QVERIFY(SecureKeyboardSuggestions::completions(QStringLiteral("helping")).isEmpty());
        QVERIFY(SecureKeyboardSuggestions::completions(QString()).isEmpty());
    }

    void correctionThatIsAlsoACompletionIsListedOnce()
    {
        loadWords();
        // "shall" is both the best correction of "shal" (a doubled letter
        // added) and its shortest completion.
        const auto found = findAt(QStringLiteral("we shal"), 7);
        QVERIFY(found);
        // The correction comes first and the completions follow without repeating it, which leaves
        // room for "shallow".
        QCOMPARE(found->words, (QStringList{QStringLiteral("shall"), QStringLiteral("shallow")}));
    }

    void correctionsOfTheSpellChecker()
    {
        loadWords();
        QVERIFY(SecureKeyboardSuggestions::isCorrection(QStringLiteral("teh"), QStringLiteral("the")));
        QVERIFY(SecureKeyboardSuggestions::isCorrection(QStringLiteral("Teh"), QStringLiteral("The")));
        QVERIFY(!SecureKeyboardSuggestions::isCorrection(QStringLiteral("teh"), QStringLiteral("cat")));
        QVERIFY(!SecureKeyboardSuggestions::isCorrection(QString(), QString()));
        QVERIFY(!SecureKeyboardSuggestions::isCorrection(QString(), QStringLiteral("the")));
        // "hello" is in the dictionary, so nothing counts as its correction: not the word itself,
        // not its neighbour "help", and not an empty choice.
        for (const QString& chosen : {QStringLiteral("hello"), QStringLiteral("help"), QString()})
            QVERIFY(!SecureKeyboardSuggestions::isCorrection(QStringLiteral("hello"), chosen));
    }
};

MERVANTA_TEST_MAIN(TestSecureKeyboardSuggestions)
#include "tst_secure_keyboard_suggestions.moc"
