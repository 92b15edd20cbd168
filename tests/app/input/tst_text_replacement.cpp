// The replacement table while typing (lookup with letter case, the word
// before the caret, the formatter's one-character rule), recording chosen
// corrections, the stored list form, and automatic capitalisation.

#include "app/core/preferences.h"
#include "app/input/engine/auto_capitalize_formatter.h"
#include "app/input/engine/text_replacement.h"
#include "app/input/states/text_replacement_field_state.h"
#include "app/input/states/text_replacement_formatter.h"
#include "app/input/states/text_replacement_session.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

namespace {

// Preferences without a session: the table and the switches live in memory.
class MemoryPreferences {
public:
    explicit MemoryPreferences(const TextReplacementTable& table = {}, bool spellCheck = true)
    {
        theme.setSpellCheckValue(spellCheck);
        // Waits for the task, so the table is in place when the constructor returns and a test can
        // type at once.
        settle(theme.setTextReplacements(table));
    }

    static void settle(QCoro::Task<void> task)
    {
        // Without a store the table changes before the task's first await.
        QCoro::waitFor(std::move(task));
    }

    mervanta::Preferences theme;
};

// Types `typed` at the caret of `text` (the caret is the "|"; a selection is
// "[...]") and returns the text the formatter keeps, with its caret as "|".
QString typeInto(const TextInputFormatter& formatter, const QString& marked, const QString& typed)
{
    QString text = marked;
    // A marked text without "|" must hold a selection in brackets; a plain caret is the case where
    // start and end are equal.
    int start = int(text.indexOf(QLatin1Char('|')));
    int end = start;
    if (start < 0) {
        start = int(text.indexOf(QLatin1Char('[')));
        // The opening bracket goes first, so the closing one is then found at its place in the
        // bare text: "teh[xyz]" gives 3 and 6.
        text.remove(start, 1);
        end = int(text.indexOf(QLatin1Char(']')));
        text.remove(end, 1);
    } else {
        text.remove(start, 1);
    }
    // The two -1 values say that nothing is being composed.
    const TextEditingValue before{text, start, end, -1, -1};
    QString after = text;
    // Replaces the selection, or inserts when it is empty. The formatter gets the text before and
    // after, just as a field would report an edit.
    after.replace(start, end - start, typed);
    const int caret = start + int(typed.size());
    const TextEditingValue result = formatter.formatEditUpdate(before, TextEditingValue::withCaret(after, caret));
    QString shown = result.text;
    shown.insert(result.selectionExtent, QLatin1Char('|'));
    return shown;
}

} // namespace

class TestTextReplacement : public QObject {
    Q_OBJECT

private slots:
    void storedListForm()
    {
        // Read as pairs: the later "teh" wins over "Teh", since both have the same key in lower
        // case. The pair with an empty side, the pair of equal words and the single "odd" at the
        // end are dropped.
        const QStringList stored{"Teh", "the", "x", "", "abc", "abc", "teh", "The", "odd"};
        QCOMPARE(TextReplacement::fromEntries(stored), (TextReplacementTable{{"teh", "The"}}));
        QCOMPARE(TextReplacement::fromEntries(std::nullopt), TextReplacementTable{});
        const TextReplacementTable table{{"teh", "the"}, {"brb", "be right back"}};
        QCOMPARE(TextReplacement::toEntries(table), (QStringList{"teh", "the", "brb", "be right back"}));
        // A pair that only the auto-correct page stores is written, and
        // dropped when read back.
        QCOMPARE(TextReplacement::fromEntries(QStringList{"the", "the", "a", "b"}), (TextReplacementTable{{"a", "b"}}));
    }

    void storedValue_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("allowCaseOnly");
        QTest::addColumn<QString>("value");
        // The capital of "The" only mirrors the capital of "Teh", so it is not kept. In the next
        // row "brb" has no capital, so those of the replacement are its own.
        QTest::newRow("capitalised pair kept lower") << "Teh" << "The" << false << "the";
        QTest::newRow("own capitals kept") << "brb" << "Be Right Back" << false << "Be Right Back";
        // A change of case alone is taken only when the caller allows it; the same word twice is
        // refused even then.
        QTest::newRow("case-only refused") << "iphone" << "iPhone" << false << "";
        QTest::newRow("case-only from the page") << "iphone" << "iPhone" << true << "iPhone";
        QTest::newRow("same word refused") << "the" << "the" << true << "";
        QTest::newRow("The to the from the page") << "The" << "the" << true << "the";
        QTest::newRow("empty side") << "" << "x" << true << "";
    }
    void storedValue()
    {
        QFETCH(QString, word);
        QFETCH(QString, replacement);
        QFETCH(bool, allowCaseOnly);
        QFETCH(QString, value);
        // A refused pair has no value and shows up as an empty string here.
        QCOMPARE(TextReplacement::stored(word, replacement, allowCaseOnly).value_or(QString()), value);
    }

    void typingReplaces_data()
    {
        QTest::addColumn<TextReplacementTable>("table");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        const TextReplacementTable teh{{"teh", "the"}};
        // The replacement follows the typed case: a leading capital and all capitals carry over,
        // while a mixture such as "tEh" falls back to lower case.
        QTest::newRow("lower") << teh << "teh|" << " " << "the |";
        QTest::newRow("capitalised") << teh << "Teh|" << " " << "The |";
        QTest::newRow("all capitals") << teh << "TEH|" << " " << "THE |";
        QTest::newRow("odd capitals") << teh << "tEh|" << " " << "the |";
        QTest::newRow("inside a sentence") << teh << "I saw teh| cat" << "," << "I saw the,| cat";
        // Nothing happens while the word is still growing; it takes a boundary character to finish
        // it.
        QTest::newRow("not a boundary") << teh << "teh|" << "x" << "tehx|";
        const TextReplacementTable iphone{{"iphone", "iPhone"}};
        // Where key and replacement differ only in case, the stored form is used as it is.
        // Following the typed case would undo the very thing the pair is for.
        QTest::newRow("case-only pair") << iphone << "iphone|" << "." << "iPhone.|";
        QTest::newRow("case-only pair from capitals") << iphone << "IPHONE|" << "." << "iPhone.|";
        QTest::newRow("case-only pair as stored") << iphone << "iPhone|" << "." << "iPhone.|";
        const TextReplacementTable same{{"the", "the"}};
        QTest::newRow("entry equal to its key") << same << "The|" << " " << "the |";
        const TextReplacementTable brb{{"brb", "Be Right Back"}};
        // For a pair of different words the typed case decides even over stored capitals, so "brb"
        // gives all lower case and "Brb" only the first capital.
        QTest::newRow("typed case wins") << brb << "brb|" << " " << "be right back |";
        QTest::newRow("typed capital wins") << brb << "Brb|" << " " << "Be right back |";
        // "tis", "abc" and "ve" are traps for the rows below, where they are only the tail of
        // "'tis", "x_abc" and "naïve" and must not be replaced.
        const TextReplacementTable cant{{"can't", "cannot"}, {"tis", "it is"}, {"abc", "x"}, {"ve", "very"}};
        QTest::newRow("apostrophe inside") << cant << "can't|" << " " << "cannot |";
        QTest::newRow("typographic apostrophe") << cant << "can\u2019t|" << " " << "cannot |";
        QTest::newRow("apostrophe before") << cant << "'tis|" << " " << "'tis |";
        QTest::newRow("underscore before") << cant << "x_abc|" << " " << "x_abc |";
        QTest::newRow("tail of a word") << cant << "na\u00efve|" << " " << "na\u00efve |";
        // Only a single typed character can trigger a replacement. Here and in the next row more
        // than one arrives at once, so a finished "teh" stays.
        QTest::newRow("paste with a space") << teh << "|" << "teh " << "teh |";
        QTest::newRow("two letters") << teh << "te|" << "h " << "teh |";
        // The text gets shorter, from "tehxyz" to "teh ", yet this is still one typed character,
        // so the length alone does not tell an edit's kind.
        QTest::newRow("space over a selection") << teh << "teh[xyz]" << " " << "the |";
        // Only the text before the caret is looked at; the "xyz" behind it does not make the word
        // longer.
        QTest::newRow("space in a word's middle") << teh << "teh|xyz" << " " << "the |xyz";
    }
    void typingReplaces()
    {
        QFETCH(TextReplacementTable, table);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        MemoryPreferences preferences(table);
        QCOMPARE(typeInto(TextReplacementFormatter(preferences.theme), before, typed), after);
    }

    // A plain field's replacements: the field reports its value after each
    // move ("follow text base extent") and each edit ("edit text caret"); an
    // edit answers the replaced text with its caret as "|", or "-" for none.
    void plainFieldFollowsItsValue_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("answers");
        // The field keeps its last value and compares each edit with it. Only the step from "teh"
        // to "teh " adds a boundary after a listed word.
        QTest::newRow("typed one by one") << QStringList{"follow||0|0", "edit|t|1", "edit|te|2", "edit|teh|3",
                                                         "edit|teh |4"}
                                          << QStringList{"-", "-", "-", "the |"};
        // The second follow moves the remembered caret to 3. The new space is then seen as typed
        // right after "teh", and the old one stays behind the caret.
        QTest::newRow("after the caret moved") << QStringList{"follow|teh x|5|5", "follow|teh x|3|3", "edit|teh  x|4"}
                                               << QStringList{"the | x"};
        QTest::newRow("over a selection") << QStringList{"follow|tehxyz|3|6", "edit|teh |4"} << QStringList{"the |"};
        // Measured against the remembered "abc", the new text is no single typed character, so it
        // is left alone.
        QTest::newRow("text set elsewhere, not followed") << QStringList{"follow|abc|3|3", "edit|teh |4"}
                                                          << QStringList{"-"};
        // After the first answer the field has to remember "the " and not the "teh " it was given.
        // Otherwise "the t" would not look like one more character, and the second "teh" would be
        // missed.
        QTest::newRow("the replaced value is remembered")
            << QStringList{"follow|teh|3|3", "edit|teh |4", "edit|the t|5", "edit|the te|6", "edit|the teh|7",
                           "edit|the teh.|8"}
            << QStringList{"the |", "-", "-", "-", "the the.|"};
    }
    void plainFieldFollowsItsValue()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        MemoryPreferences preferences(TextReplacementTable{{"teh", "the"}});
        TextReplacementFieldState field(preferences.theme);
        QStringList answered;
        for (const QString& step : steps) {
            const QStringList parts = step.split(QLatin1Char('|'));
            if (parts[0] == QLatin1String("follow")) {
                field.follow(parts[1], parts[2].toInt(), parts[3].toInt());
                continue;
            }
            // An edit leaves a caret and no selection, so the same position is passed twice.
            const QVariant replaced = field.edited(parts[1], parts[2].toInt(), parts[2].toInt());
            // An invalid QVariant means that the text stays as typed; otherwise the map holds the
            // new text and caret.
            if (!replaced.isValid()) {
                answered << QStringLiteral("-");
                continue;
            }
            QString shown = replaced.toMap().value("text").toString();
            shown.insert(replaced.toMap().value("caret").toInt(), QLatin1Char('|'));
            answered << shown;
        }
        QCOMPARE(answered, answers);
    }

    void spellCheckOffReplacesAndRecordsNothing()
    {
        MemoryPreferences preferences({{"teh", "the"}}, false);
        QCOMPARE(typeInto(TextReplacementFormatter(preferences.theme), "teh|", " "), QStringLiteral("teh |"));
        // The switch is checked in the lookup itself as well, not only in the formatter.
        QVERIFY(!TextReplacementSession::replacementFor(preferences.theme, QStringLiteral("teh")));
        QSignalSpy changed(&preferences.theme, &mervanta::Preferences::textReplacementsChanged);
        TextReplacementSession::record(preferences.theme, QStringLiteral("wrod"), QStringLiteral("word"));
        // Gives a change that arrives late the chance to be counted before the check for zero.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
    }

    void recordingCorrections()
    {
        MemoryPreferences preferences({{"teh", "the"}, {"adn", "and"}});
        // Recorded in lower case on both sides, and it overwrites "the" as the replacement for
        // "teh".
        TextReplacementSession::record(preferences.theme, QStringLiteral("Teh"), QStringLiteral("Ten"));
        TextReplacementSession::record(preferences.theme, QStringLiteral("Wrod"), QStringLiteral("Word"));
        // A change of letter case alone is not a correction to remember.
        TextReplacementSession::record(preferences.theme, QStringLiteral("iphone"), QStringLiteral("iPhone"));
        // The same pair again changes nothing and adds no second entry.
        TextReplacementSession::record(preferences.theme, QStringLiteral("adn"), QStringLiteral("and"));
        QCOMPARE(preferences.theme.textReplacements(),
                 (TextReplacementTable{{"adn", "and"}, {"teh", "ten"}, {"wrod", "word"}}));
    }

    void wordBeforeCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("word") << "say hi" << 6 << 4 << 6;
        QTest::newRow("digits") << "abc123" << 6 << 0 << 6;
        QTest::newRow("inner apostrophe") << "I can't" << 7 << 2 << 7;
        // An apostrophe belongs to a word only between letters, so a caret right after one has no
        // word before it.
        QTest::newRow("trailing apostrophe") << "cant'" << 5 << -1 << -1;
        QTest::newRow("caret at 0") << "abc" << 0 << -1 << -1;
        QTest::newRow("caret past the end") << "abc" << 4 << -1 << -1;
        QTest::newRow("after a space") << "abc " << 4 << -1 << -1;
        // "abc" is only the tail of a longer word here, so there is no range rather than a partial
        // one.
        QTest::newRow("after a letter of another script") << "\u0436abc" << 4 << -1 << -1;
        // The letter takes two UTF-16 units, so the caret after "abc" is 5. Looking at one unit
        // alone would miss that it is a letter.
        QTest::newRow("after a supplementary letter") << "\U0001D400abc" << 5 << -1 << -1;
        // An emoji takes two units as well but is no letter, so the word starts right after it at
        // 2.
        QTest::newRow("after an emoji") << "\U0001F600abc" << 5 << 2 << 5;
        QTest::newRow("after a quote") << "\"abc" << 4 << 1 << 4;
    }
    void wordBeforeCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(int, end);
        const std::optional<TextRange> range = TextReplacement::wordBefore(text, caret);
        QCOMPARE(range ? range->start : -1, start);
        QCOMPARE(range ? range->end : -1, end);
    }

    void boundaries()
    {
        // Closing marks and all kinds of space end a word, including the no-break space and the em
        // space.
        for (const QChar c : QStringLiteral(" \t\n.,!?;:)]}\"\u00a0\u2003"))
            QVERIFY2(TextReplacement::isBoundary(c), qPrintable(QString(c)));
        // Apostrophes, the hyphen, the slash and opening brackets do not, so typing one of them
        // after a listed word replaces nothing.
        for (const QChar c : QStringLiteral("a0'\u2019-([{_/"))
            QVERIFY2(!TextReplacement::isBoundary(c), qPrintable(QString(c)));
    }

    void capitalising_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("start of the text") << "|" << "h" << "H|";
        QTest::newRow("after a full stop") << "Hi. |" << "t" << "Hi. T|";
        // A full stop starts a new sentence only with white space after it, which keeps things
        // like "example.org" in lower case.
        QTest::newRow("no space after the stop") << "Hi.|" << "t" << "Hi.t|";
        QTest::newRow("two spaces after !") << "Hi!  |" << "x" << "Hi!  X|";
        QTest::newRow("new line") << "Hi\n|" << "y" << "Hi\nY|";
        QTest::newRow("inside a sentence") << "Hi |" << "t" << "Hi t|";
        QTest::newRow("digit") << "|" << "1" << "1|";
        QTest::newRow("punctuation") << "Hi. |" << "(" << "Hi. (|";
        // All inserted text is looked at, so a paste can gain more than one capital.
        QTest::newRow("paste of a sentence") << "|" << "one. two" << "One. Two|";
        // The old "h" starts a sentence too, but it was not part of this edit and stays.
        QTest::newRow("old sentence left alone") << "hi there|" << "!" << "hi there!|";
        // Two capitals followed by small letters are put right only once the word is finished; the
        // next row shows that typing on changes nothing.
        QTest::newRow("shift typo after the word") << "HEllo|" << " " << "Hello |";
        QTest::newRow("shift typo being typed") << "HEll|" << "o" << "HEllo|";
        QTest::newRow("all capitals") << "HELLO|" << " " << "HELLO |";
        QTest::newRow("mixed case name") << "McDonald|" << " " << "McDonald |";
        // The capital of "ß" is the two letters "SS", which would lengthen the text and move the
        // caret, so it stays as typed.
        QTest::newRow("sharp s has no single capital") << "|" << "\u00df" << "\u00df|";
    }
    void capitalising()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QCOMPARE(typeInto(AutoCapitalizeFormatter(), before, typed), after);
    }

    void deletingNeverCapitalises()
    {
        const AutoCapitalizeFormatter formatter;
        const TextEditingValue before = TextEditingValue::withCaret(QStringLiteral("x. hello"), 8);
        const TextEditingValue after = TextEditingValue::withCaret(QStringLiteral("x. hell"), 7);
        // "h" begins a sentence in lower case, but a deletion inserts nothing, so there is nothing
        // to capitalise.
        QCOMPARE(formatter.formatEditUpdate(before, after), after);
        // The composing range and the selection stay as the edit made them.
        const TextEditingValue composing{QStringLiteral("a"), 1, 1, 0, 1};
        // The earlier value is empty, so the "a" counts as typed. Only the letter changes; losing
        // the composing range 0 to 1 would break off the input method's word.
        const TextEditingValue result = formatter.formatEditUpdate({}, composing);
        QCOMPARE(result, (TextEditingValue{QStringLiteral("A"), 1, 1, 0, 1}));
    }

    void sentenceStartsInRange()
    {
        const QString text = QStringLiteral("a. b. c");
        // "a", "b" and "c" stand at 0, 3 and 6, each being the first letter of a sentence.
        QCOMPARE(AutoCapitalizeFormatter::sentenceStarts(text, 0, int(text.size())), (QList<int>{0, 3, 6}));
        // A full stop typed at 4 starts the sentence after it.
        QCOMPARE(AutoCapitalizeFormatter::sentenceStarts(text, 4, 5), QList<int>{6});
        QCOMPARE(AutoCapitalizeFormatter::sentenceStarts(text, 3, 4), QList<int>{3});
        // The end is exclusive: the full stop at 1 lies outside, so the "b" it leads to is not
        // reported.
        QCOMPARE(AutoCapitalizeFormatter::sentenceStarts(text, 0, 1), QList<int>{0});
        // An empty range, as a deletion leaves it, has no sentence starts.
        QCOMPARE(AutoCapitalizeFormatter::sentenceStarts(text, 2, 2), QList<int>{});
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestTextReplacement)
#include "tst_text_replacement.moc"
