/*
 * Pins down how a word list, the checker built on it and the suggestions built on the checker
 * behave together, mostly with a few words registered by the test itself so that answers can be
 * worked out by hand. A list starts without a dictionary; registration or a deferred read gives it
 * one, and checkers and suggestions made earlier see it through the shared list. Learning a word
 * changes that list and voids remembered suggestions. The cost of single typing slips is checked
 * on word pairs, and the same costs explain the order expected of whole suggestion lists.
 */
#include "app/input/engine/spell_checker.h"
#include "app/input/engine/spelling_suggestions.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

using namespace mervanta;

namespace {

// The styles only need to be told apart.
enum class Style { normal, error };

using Span = SpellCheckSpan<Style>;

QStringList filler(int count)
{
    // Words that no test word comes near: three or more letters longer.
    QStringList words;
    // The number keeps the words distinct, so each takes a place of its own and pushes later words
    // back by exactly one.
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("zzfiller%1").arg(i);
    return words;
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in `_data` is no test: it fills the
// table for the slot of the same name, which then runs once for each row.
class TestSpellChecker : public QObject {
    Q_OBJECT

private slots:
    void validityIgnoresCaseAndKnowsApostrophes_data();
    void validityIgnoresCaseAndKnowsApostrophes();
    void checkMarksOnlyMisspelledWords();
    void withoutDictionaryNothingIsMarkedOrSuggested();
    void wordAroundFindsTheAsciiWordUnderAPosition_data();
    void wordAroundFindsTheAsciiWordUnderAPosition();
    void distanceWeighsKeyboardAndTypingSlips_data();
    void distanceWeighsKeyboardAndTypingSlips();
    void correctionsAreRankedAndCapitalised();
    void lengthFilterKeepsTwoAndDropsThree();
    void laterWordsPayForTheirPosition();
    void learnedWordIsValidAndEmptiesTheCache();
    void registrationReadsTheListOnceInItsOrder();
    void dictionaryFindsEveryWordAsItGrows();
    void englishListFromTheSystem();
    void deferredListIsReadWhenTheFirstCheckerAsks();
};

void TestSpellChecker::validityIgnoresCaseAndKnowsApostrophes_data()
{
    // Column names and types must match the QFETCH lines of the test, or the fetch fails at run
    // time.
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "hello" << true;
    QTest::newRow("capitalised") << "Hello" << true;
    QTest::newRow("capitals") << "HELLO" << true;
    QTest::newRow("surrounding blanks") << "  hello\t" << true;
    // Empty and blank text count as valid, because there is no word in them to mark.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank") << "   " << true;
    // The list holds only "don't", so leaving the apostrophe out is a mistake and is not forgiven.
    QTest::newRow("no apostrophe") << "dont" << false;
    QTest::newRow("straight apostrophe") << "don't" << true;
    QTest::newRow("typographic apostrophe") << QStringLiteral(u"don\u2019t") << true;
    // The list has "peter" but no "peter's": the possessive ending is accepted on any listed word,
    // whatever its case or kind of apostrophe. "Petra's" below fails because "petra" itself is not
    // listed.
    QTest::newRow("possessive") << "Peter's" << true;
    QTest::newRow("typographic possessive") << QStringLiteral(u"PETER\u2019S") << true;
    QTest::newRow("possessive of unknown word") << "Petra's" << false;
    // An apostrophe is not simply skipped. If it were, "pe'ter" would turn into "peter" and pass.
    QTest::newRow("apostrophe elsewhere") << "pe'ter" << false;
    QTest::newRow("misspelled") << "helo" << false;
}

void TestSpellChecker::validityIgnoresCaseAndKnowsApostrophes()
{
    QFETCH(QString, word);
    QFETCH(bool, valid);
    SpellCheckWordList list;
    // All three words are in lower case, so the rows with capitals pass only because the lookup
    // ignores case.
    list.registerEnglishWords({QStringLiteral("hello"), QStringLiteral("don't"), QStringLiteral("peter")});
    QCOMPARE(SpellChecker(list).isWordValid(word), valid);
}

void TestSpellChecker::checkMarksOnlyMisspelledWords()
{
    SpellCheckWordList list;
    list.registerEnglishWords({QStringLiteral("cat"), QStringLiteral("the"), QStringLiteral("caf\u00e9")});
    const SpellChecker checker(list);

    auto spans = checker.check(QStringLiteral("teh cat"), Style::normal, Style::error);
    QVERIFY(spans);
    // Two spans and not three: the space needs no style of its own and joins the valid word after
    // it, which is why the second span starts at 3 and not at 4.
    QCOMPARE(spans->size(), 2);
    QCOMPARE(spans->at(0).text, QStringLiteral("teh"));
    QCOMPARE(spans->at(0).style, Style::error);
    QCOMPARE(spans->at(1).text, QStringLiteral(" cat"));
    QCOMPARE(spans->at(1).style, Style::normal);
    QCOMPARE(spans->at(1).start, 3);

    // Words of other scripts are checked whole; digits and punctuation are
    // no words. The spans cover the text in order.
    const QString text = QStringLiteral(u"the caf\u00e9, 42 na\u00efve cat x\u00e9z.");
    spans = checker.check(text, Style::normal, Style::error);
    QVERIFY(spans);
    QStringList marked;
    QString joined;
    for (const Span& span : *spans) {
        // Each span must start where the text gathered so far ends, so a gap, an overlap or a
        // wrong order fails here. Positions count UTF-16 units, as QString does.
        QCOMPARE(span.start, int(joined.size()));
        joined += span.text;
        if (span.style == Style::error)
            marked << span.text;
    }
    QCOMPARE(joined, text);
    // "naïve" is marked as one word, not as the pieces "na" and "ve". "café" is in the list and
    // stays unmarked, and so do "42", the comma and the full stop.
    QCOMPARE(marked, (QStringList{QStringLiteral(u"na\u00efve"), QStringLiteral(u"x\u00e9z")}));

    spans = checker.check(QStringLiteral("the cat"), Style::normal, Style::error);
    QVERIFY(spans);
    QCOMPARE(spans->size(), 1);
    QCOMPARE(spans->at(0).text, QStringLiteral("the cat"));
    QCOMPARE(spans->at(0).style, Style::normal);

    // Empty text gives a result without spans. That differs from having no dictionary, where there
    // is no result at all.
    spans = checker.check(QString(), Style::normal, Style::error);
    QVERIFY(spans);
    QVERIFY(spans->isEmpty());
}

void TestSpellChecker::withoutDictionaryNothingIsMarkedOrSuggested()
{
    SpellCheckWordList list;
    const SpellChecker checker(list);
    SpellingSuggestions suggestions(checker);
    // Without a dictionary the answer is missing rather than a single normal span, so a caller can
    // tell unchecked text from text without mistakes.
    QVERIFY(!checker.check(QStringLiteral("teh cat"), Style::normal, Style::error));
    QVERIFY(!suggestions.isDictionaryLoaded());
    QVERIFY(suggestions.getSuggestionsForWord(QStringLiteral("teh")).isEmpty());
    // Learning before the list exists is dropped.
    list.learnWord(QStringLiteral("teh"));
    // Learning must not create a dictionary of one word, or every other word would suddenly count
    // as misspelled.
    QVERIFY(!list.english());

    // An empty list is registered but offers nothing.
    list.registerEnglishWords({});
    // The suggestions were made before this registration and still see it, so they ask the list
    // each time instead of remembering that it was missing.
    QVERIFY(suggestions.isDictionaryLoaded());
    QVERIFY(suggestions.getSuggestionsForWord(QStringLiteral("teh")).isEmpty());
}

void TestSpellChecker::wordAroundFindsTheAsciiWordUnderAPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("start");  // -1: none
    QTest::addColumn<int>("end");
    QTest::newRow("start of word with apostrophe") << "it's here" << 0 << 0 << 4;
    // Position 2 is the apostrophe itself. It belongs to the word, so the range is still 0 to 4,
    // with the end just past the "s".
    QTest::newRow("inside word with apostrophe") << "it's here" << 2 << 0 << 4;
    QTest::newRow("typographic apostrophe") << QStringLiteral(u"it\u2019s here") << 3 << 0 << 4;
    // The space at 4 touches the end of "it's", but a position must lie on a character of the
    // word; touching its end is not enough.
    QTest::newRow("on the space") << "it's here" << 4 << -1 << -1;
    QTest::newRow("second word") << "it's here" << 5 << 5 << 9;
    // The text is 9 units long, so 9 is already past the last letter. It gives no range, and
    // neither does a position far outside such as 20.
    QTest::newRow("at the end") << "it's here" << 9 << -1 << -1;
    QTest::newRow("after the end") << "it's here" << 20 << -1 << -1;
    // Here words are made of ASCII letters only, unlike in `check`: "ï" splits "naïve" into 0 to 2
    // and 3 to 5.
    QTest::newRow("only ASCII letters") << QStringLiteral(u"na\u00efve") << 0 << 0 << 2;
    QTest::newRow("letter after non-ASCII") << QStringLiteral(u"na\u00efve") << 3 << 3 << 5;
    QTest::newRow("empty text") << "" << 0 << -1 << -1;
}

void TestSpellChecker::wordAroundFindsTheAsciiWordUnderAPosition()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, start);
    QFETCH(int, end);
    const auto range = SpellChecker::wordAround(text, position);
    if (start < 0) {
        QVERIFY(!range);
    } else {
        QVERIFY(range);
        QCOMPARE(*range, (TextRange{start, end}));
    }
}

void TestSpellChecker::distanceWeighsKeyboardAndTypingSlips_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("wrongFirstLetter");
    QTest::newRow("same") << "cat" << "cat" << 0 << false;
    // Two letters in the wrong order cost 40 once, far less than changing both of them would.
    QTest::newRow("swap") << "teh" << "the" << 40 << false;
    // Swapping the first two letters is not counted as a wrong first letter, although "h" and "t"
    // differ at the start.
    QTest::newRow("swapped first letters") << "hte" << "the" << 40 << false;
    QTest::newRow("neighbour key") << "teh" << "ten" << 85 << false;
    // The distance is 85 here as for a neighbour key in the middle. The wrong first letter is
    // reported separately and is not part of the distance.
    QTest::newRow("neighbour first key") << "xat" << "cat" << 85 << true;
    QTest::newRow("neighbour in the middle") << "cst" << "cat" << 85 << false;
    QTest::newRow("other key") << "cbt" << "cat" << 100 << false;
    QTest::newRow("inserted letter") << "teh" << "tech" << 100 << false;
    // A letter missing next to its twin costs 55 instead of the 100 of any other missing letter,
    // and a twin too many costs 45 instead of 100.
    QTest::newRow("inserted doubled letter") << "tomorow" << "tomorrow" << 55 << false;
    QTest::newRow("deleted doubled letter") << "tomorrrow" << "tomorrow" << 45 << false;
    QTest::newRow("deleted letter") << "teh" << "eh" << 100 << true;
    QTest::newRow("one letter against other") << "a" << "b" << 100 << true;
    // The distance takes letters as they stand. "S" gets no neighbour discount against "a", so
    // text has to be put in lower case before it is compared.
    QTest::newRow("capital has no neighbours") << "cSt" << "cat" << 100 << false;
    // "cat" to "dog" changes three letters and the next row eight, yet both give 201. That value
    // is a ceiling meaning too far, not a sum of costs.
    QTest::newRow("far apart") << "cat" << "dog" << 201 << true;
    QTest::newRow("row above the limit") << "abcdefgh" << "zyxwvuts" << 201 << true;
}

void TestSpellChecker::distanceWeighsKeyboardAndTypingSlips()
{
    QFETCH(QString, typed);
    QFETCH(QString, candidate);
    QFETCH(int, distance);
    QFETCH(bool, wrongFirstLetter);
    QCOMPARE(SpellingSuggestions::weightedDistance(typed, candidate), distance);
    QCOMPARE(SpellingSuggestions::hasWrongFirstLetter(typed, candidate), wrongFirstLetter);
}

void TestSpellChecker::correctionsAreRankedAndCapitalised()
{
    SpellCheckWordList list;
    list.registerEnglishWords({QStringLiteral("the"), QStringLiteral("tea"), QStringLiteral("ten"), QStringLiteral("eh"),
                               QStringLiteral("tech")});
    const SpellChecker checker(list);
    SpellingSuggestions suggestions(checker);

    // The order follows from the costs against "teh": "the" 40 for a swap, "ten" 85 for a
    // neighbour key, "tea" and "tech" 100 each with "tea" earlier in the list. "eh" costs 100 too
    // and is listed before "tech", but its wrong first letter puts it last.
    const QStringList lower{QStringLiteral("the"), QStringLiteral("ten"), QStringLiteral("tea"), QStringLiteral("tech"),
                            QStringLiteral("eh")};
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("teh")), lower);
    const QStringList capitalised{QStringLiteral("The"), QStringLiteral("Ten"), QStringLiteral("Tea"),
                                  QStringLiteral("Tech"), QStringLiteral("Eh")};
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("Teh")), capitalised);
    // Both answers are kept apart, and asked again they stay the same.
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("teh")), lower);
    // All capitals are answered with one leading capital, the same answer as for "Teh".
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("TEH")), capitalised);

    // A correctly spelled word, in any case, gets nothing.
    QVERIFY(suggestions.getSuggestionsForWord(QStringLiteral("Tea")).isEmpty());
    QVERIFY(suggestions.getSuggestionsForWord(QString()).isEmpty());
    // Nothing close enough: an empty answer.
    QVERIFY(suggestions.getSuggestionsForWord(QStringLiteral("xylophone")).isEmpty());
}

void TestSpellChecker::lengthFilterKeepsTwoAndDropsThree()
{
    // Every candidate is within reach by doubled letters alone, so only the
    // difference in length keeps one out.
    SpellCheckWordList list;
    // Against "cat" the lengths differ by 2, 3 and 1; against "caaat" further down by 0, 1 and 3.
    // A different word is therefore dropped in each half.
    list.registerEnglishWords({QStringLiteral("caatt"), QStringLiteral("caattt"), QStringLiteral("ca")});
    const SpellChecker checker(list);
    SpellingSuggestions suggestions(checker);
    // Three doubled letters at 55 each make 165. That is below the ceiling of 201, so the distance
    // alone would have let the word in.
    QCOMPARE(SpellingSuggestions::weightedDistance(QStringLiteral("cat"), QStringLiteral("caattt")), 165);
    // "ca" loses the "t" for 100 and "caatt" gains two doubled letters for 110, which decides
    // their order.
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("cat")),
             (QStringList{QStringLiteral("ca"), QStringLiteral("caatt")}));
    // Two doubled letters deleted at 45 each and the "t" at 100 make 190, again within reach, yet
    // "ca" is three letters shorter and must not appear below.
    QCOMPARE(SpellingSuggestions::weightedDistance(QStringLiteral("caaat"), QStringLiteral("ca")), 190);
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("caaat")),
             (QStringList{QStringLiteral("caatt"), QStringLiteral("caattt")}));
}

void TestSpellChecker::laterWordsPayForTheirPosition()
{
    // "cat" is 45 from "catt" (a doubled letter deleted), "cattt" 55 (one
    // inserted). At index 100 "cat" pays 10 and ties, and the earlier word
    // wins the tie; at index 63 it pays nothing and comes first.
    for (const int index : {63, 100}) {
        // With index 63 the list becomes "cattt", 62 fillers, "cat" and the last filler. "cattt"
        // goes in first, since adding it after "cat" would push "cat" one place too far.
        QStringList words = filler(index);
        words.insert(0, QStringLiteral("cattt"));
        words.insert(index, QStringLiteral("cat"));
        SpellCheckWordList list;
        list.registerEnglishWords(words);
        // Checks the setup: the price depends on the exact index, so a change in how the list
        // keeps its order should fail here and not in the ranking.
        QCOMPARE(list.english()->wordAt(index).toString(), QStringLiteral("cat"));
        const SpellChecker checker(list);
        SpellingSuggestions suggestions(checker);
        const QStringList expected = index == 63 ? QStringList{QStringLiteral("cat"), QStringLiteral("cattt")}
                                                 : QStringList{QStringLiteral("cattt"), QStringLiteral("cat")};
        QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("catt")), expected);
    }
}

void TestSpellChecker::learnedWordIsValidAndEmptiesTheCache()
{
    SpellCheckWordList list;
    list.registerEnglishWords({QStringLiteral("the"), QStringLiteral("tea")});
    const SpellChecker checker(list);
    SpellingSuggestions suggestions(checker);
    // The spy is made after registration, so it counts only the changes made by learning.
    QSignalSpy changed(&list, &SpellCheckWordList::englishChanged);

    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("tha")),
             (QStringList{QStringLiteral("the"), QStringLiteral("tea")}));
    // These two questions fill the cache. Without them the checks after learning would pass even
    // if old answers were never dropped.
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("teh")),
             (QStringList{QStringLiteral("the"), QStringLiteral("tea")}));

    // The word is learned through the checker, and the spy on `list` sees it: `wordList` gives the
    // same list, not a copy.
    checker.wordList().learnWord(QStringLiteral("teh"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(checker.isWordValid(QStringLiteral("Teh")));
    // "teh" is now a correct word and gets no corrections. A leftover answer from the cache would
    // still give "the" and "tea".
    QVERIFY(suggestions.getSuggestionsForWord(QStringLiteral("teh")).isEmpty());
    QCOMPARE(checker.check(QStringLiteral("teh"), Style::normal, Style::error)->at(0).style, Style::normal);

    // A learned word closer than the rest leads the next answer for a word
    // asked before.
    list.learnWord(QStringLiteral("thaa"));
    // "thaa" costs 55 for a doubled letter, "the" and "tea" 100 each in list order. The learned
    // "teh" needs two changes, 200 in all, which is still just near enough to be offered.
    QCOMPARE(suggestions.getSuggestionsForWord(QStringLiteral("tha")),
             (QStringList{QStringLiteral("thaa"), QStringLiteral("the"), QStringLiteral("tea"), QStringLiteral("teh")}));
    // A word already there is not learned twice.
    list.learnWord(QStringLiteral("the"));
    // Learning a known word sends no signal, so answers already remembered are not thrown away for
    // nothing.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(list.english()->size(), 4);
}

void TestSpellChecker::registrationReadsTheListOnceInItsOrder()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // The lines bring capitals, blanks, a carriage return, an empty line, repeats and a last line
    // without a line end. The literal is split before "clair" because "c" is a hex digit and would
    // be read as part of the `\x89` escape.
    file.write("The\n  apple \r\n\nthe\nBanana\napple\n\xc3\x89" "clair");
    // Closing writes the buffered bytes out before the list opens the file by name. The file
    // itself stays until `file` is destroyed.
    file.close();

    SpellCheckWordList list;
    QSignalSpy changed(&list, &SpellCheckWordList::englishChanged);
    // A failed read answers false, registers nothing and sends no signal; the count of 1 further
    // down includes only the successful read.
    QVERIFY(!list.registerEnglish(file.fileName() + QStringLiteral(".missing")));
    QVERIFY(!list.english());
    QVERIFY(list.registerEnglish(file.fileName()));
    QCOMPARE(list.english()->words(), (QStringList{QStringLiteral("the"), QStringLiteral("apple"),
                                                   QStringLiteral("banana"), QStringLiteral(u"\u00e9clair")}));
    // Only while none is registered.
    QVERIFY(list.registerEnglishWords({QStringLiteral("other")}));
    // The call above answers true although its word is ignored: true means that a list is
    // registered, not that these words were taken.
    QCOMPARE(list.english()->size(), 4);
    QCOMPARE(changed.size(), 1);

    // Unregistering is the way to exchange the list, as a second registration alone has no effect.
    list.unregisterEnglish();
    QVERIFY(!list.english());
    QVERIFY(list.registerEnglishWords({QStringLiteral("other")}));
    QCOMPARE(list.english()->words(), QStringList{QStringLiteral("other")});
}

void TestSpellChecker::dictionaryFindsEveryWordAsItGrows()
{
    // Grown a word at a time, from nothing and from room for fewer words,
    // the table is rebuilt many times over: every word stays found at its
    // place, and words next to it stay out.
    for (const qsizetype reserved : {qsizetype(0), qsizetype(100)}) {
        SpellCheckDictionary dictionary;
        dictionary.reserve(reserved, reserved * 5);
        QStringList added;
        for (int i = 0; i < 3000; ++i) {
            // Every seventh word starts with "é", so words inside and outside ASCII are mixed in
            // one table. The closing "q" matters below: without it "w12" cut by one letter would
            // be "w1", a word that really is in the table.
            const QString word = (i % 7 == 0 ? QStringLiteral(u"\u00e9%1q") : QStringLiteral("w%1q")).arg(i);
            QVERIFY(dictionary.add(word));
            // A word already there is refused and must not take a second place, or the indexes
            // checked below would drift.
            QVERIFY(!dictionary.add(word));
            added << word;
        }
        QVERIFY(!dictionary.add(QString()));
        QCOMPARE(dictionary.size(), added.size());
        QCOMPARE(dictionary.words(), added);
        for (qsizetype i = 0; i < added.size(); ++i) {
            const QString& word = added.at(i);
            QVERIFY2(dictionary.contains(word), qPrintable(word));
            QCOMPARE(dictionary.wordAt(i).toString(), word);
            // The mask is kept beside the word, so it has to stay with the same index through each
            // rebuild.
            QCOMPARE(dictionary.maskAt(i), SpellCheckDictionary::letterMask(word));
            QVERIFY(!dictionary.contains(QStringView(word).chopped(1)));
            QVERIFY(!dictionary.contains(word + u'q'));
            // The dictionary compares exactly. Ignoring case is left to the code above it, so its
            // callers must pass words in lower case.
            QVERIFY(!dictionary.contains(word.toUpper()));
        }
        dictionary.squeeze();
        // Giving back spare room must leave a table that can still grow.
        QVERIFY(dictionary.add(QStringLiteral("later")));
        QCOMPARE(dictionary.wordAt(dictionary.size() - 1).toString(), QStringLiteral("later"));
        QVERIFY(dictionary.contains(added.first()) && dictionary.contains(added.last()));
    }
}

void TestSpellChecker::englishListFromTheSystem()
{
    SpellCheckWordList list;
    // This needs an English word list on the machine. If there is none the test fails, and the
    // message shows the path that was tried.
    QVERIFY2(list.registerEnglish(), qPrintable(SpellCheckWordList::defaultEnglishPath()));
    QVERIFY(list.english()->size() > 50000);
    const SpellChecker checker(list);
    QVERIFY(checker.isWordValid(QStringLiteral("Hello")));
    QVERIFY(checker.isWordValid(QStringLiteral(u"don\u2019t")));
    QVERIFY(!checker.isWordValid(QStringLiteral("helo")));
    SpellingSuggestions suggestions(checker);
    // "Recieve" is one swap from "receive", and its capital has to carry over to the correction.
    const QStringList corrections = suggestions.getSuggestionsForWord(QStringLiteral("Recieve"));
    QVERIFY2(corrections.contains(QStringLiteral("Receive")), qPrintable(corrections.join(u' ')));
    QVERIFY(corrections.size() <= SpellingSuggestions::maxSuggestions);
}

void TestSpellChecker::deferredListIsReadWhenTheFirstCheckerAsks()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("apple\nbanana\n");
    file.close();

    SpellCheckWordList list;
    QSignalSpy changed(&list, &SpellCheckWordList::englishChanged);
    int failures = 0;
    list.deferEnglish(file.fileName(), [&failures] { ++failures; });
    // Turning the event loop with no checker around shows that deferring alone reads nothing.
    QCoreApplication::processEvents();
    QVERIFY(!list.english());
    // The first checker asks; the list is read on the next turn of the
    // event loop, once however many checkers follow.
    const SpellChecker first(list);
    // Making a checker only asks for the list. The constructor returns before anything is read, so
    // code running right after it still has no dictionary.
    QVERIFY(!list.english());
    const SpellChecker second(list);
    QTRY_VERIFY(list.english());
    QCOMPARE(list.english()->words(), (QStringList{QStringLiteral("apple"), QStringLiteral("banana")}));
    const SpellChecker third(list);
    QCoreApplication::processEvents();
    // Three checkers asked and one signal came, so the file was read once, and the third checker
    // did not start another read.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(failures, 0);

    // A list that cannot be read is reported once and registers nothing.
    SpellCheckWordList missing;
    missing.deferEnglish(file.fileName() + QStringLiteral(".missing"), [&failures] { ++failures; });
    const SpellChecker asking(missing);
    QTRY_COMPARE(failures, 1);
    // Asking again after a failure does not try again, so the count stays at 1 even when the event
    // loop has run.
    const SpellChecker askingAgain(missing);
    QCoreApplication::processEvents();
    QCOMPARE(failures, 1);
    QVERIFY(!missing.english());

    // A list dropped while its read may still run: the read ends first and
    // what it sends back is dropped with the list.
    {
        SpellCheckWordList dropped;
        dropped.deferEnglish(file.fileName());
        // Leaving the block destroys the checker first and then the list, perhaps with its read
        // still under way.
        const SpellChecker asking(dropped);
    }
    // Delivers whatever the read may have left in the queue, now that the list is gone. A result
    // still aimed at it would show up here.
    QCoreApplication::processEvents();

    // Nothing deferred: a checker reads nothing.
    SpellCheckWordList none;
    const SpellChecker unused(none);
    QCoreApplication::processEvents();
    QVERIFY(!none.english());
}

// Q_OBJECT stands in a source file here, so the include below has to supply the meta-object code
// of the class.
MERVANTA_TEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_spell_checker.moc"
