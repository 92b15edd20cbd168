// The spell-check text field's state over a word list of its own: the owner's
// and the inner controller in step, the replacement table before the owner's
// formatters, the menu's corrections for a clicked offset, choosing one,
// adding a word to the dictionary, and the marks drawn into the document.

#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/input/states/spell_check_field_state.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace mervanta;

namespace {

// An owner's formatter that keeps what it was given.
class RecordingInput : public InputFormatterObject {
public:
    class Recorder : public TextInputFormatter {
    public:
        // Passes the new value through unchanged, so the recorder shows what reached the owner's
        // formatter without affecting the result.
        TextEditingValue formatEditUpdate(const TextEditingValue&, const TextEditingValue& newValue) const override
        {
            seen.append(newValue.text);
            return newValue;
        }
        // Mutable because the formatter interface is const, yet the call has to be recorded.
        mutable QStringList seen;
    };

    const TextInputFormatter& formatter() const override { return recorder; }
    Recorder recorder;
};

// The ranges of a document's first block drawn with a wavy underline.
QList<QPair<int, int>> wavyRanges(QTextDocument& document)
{
    QList<QPair<int, int>> ranges;
    for (const QTextLayout::FormatRange& range : document.firstBlock().layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            ranges.append({range.start, range.start + range.length});
    }
    return ranges;
}

} // namespace

class TestSpellCheckField : public QObject {
    Q_OBJECT

    SpellCheckWordList m_words;

    // The checker works on this test's own list rather than on the process-wide one. It keeps
    // following that list, so a field must not outlive m_words.
    std::unique_ptr<SpellCheckFieldState> makeField()
    {
        return std::make_unique<SpellCheckFieldState>(std::make_unique<SpellChecker>(m_words));
    }

    Preferences& preferences() { return CoreService::instance().preferences(); }

private slots:
    void init()
    {
        m_words.unregisterEnglish();
        m_words.registerEnglishWords({"the", "tea", "ten", "eh", "tech", "cat", "i"});
        // Undoes the test that turns spell check off. The replacement table is reset as well,
        // because choosing a correction adds to it.
        preferences().setSpellCheckValue(true);
        test::awaitTask(preferences().setTextReplacements({{"teh", "the"}}));
    }

    void controllersKeepInStep()
    {
        TextEditingController owner;
        owner.setText(QStringLiteral("first"));
        const auto field = makeField();
        field->setController(&owner);
        // Setting the controller copies the owner's existing text into the inner one, not the
        // other way round.
        QCOMPARE(field->inner()->value(), owner.value());

        owner.setValue({QStringLiteral("set by the owner"), 3, 7, -1, -1});
        QCOMPARE(field->inner()->value(), owner.value());
        // The arguments are the text, then the selection's base and extent. Both are 17 here, the
        // length of the new text, which makes a caret at the end.
        field->edited(QStringLiteral("set by the owner!"), 17, 17);
        QCOMPARE(owner.value(), TextEditingValue::withCaret(QStringLiteral("set by the owner!"), 17));
        // A selection made in the field reaches the owner too.
        field->edited(QStringLiteral("set by the owner!"), 7, 3);
        QCOMPARE(owner.selectionBase(), 7);
        QCOMPARE(owner.selectionExtent(), 3);

        // The field keeps the controller it was created with.
        TextEditingController other;
        field->setController(&other);
        QCOMPARE(field->controller(), &owner);
    }

    void replacementsBeforeTheOwnersFormatters()
    {
        TextEditingController owner;
        const auto field = makeField();
        field->setController(&owner);
        RecordingInput recording;
        field->setInputFormatters({&recording});
        field->edited(QStringLiteral("teh"), 3, 3);
        // The space completes the word, and only then does the table turn "teh" into "the". Both
        // have three letters, so the caret stays at 4.
        field->edited(QStringLiteral("teh "), 4, 4);
        QCOMPARE(owner.value(), TextEditingValue::withCaret(QStringLiteral("the "), 4));
        // The owner's formatter sees "the " and never "teh ", which shows that the replacement ran
        // first.
        QCOMPARE(recording.recorder.seen, (QStringList{"teh", "the "}));
        // A caret move runs no formatter.
        field->edited(QStringLiteral("the "), 1, 1);
        QCOMPARE(recording.recorder.seen.size(), 2);

        // With spell check off in the preferences the table is not applied either, so the same
        // typing keeps "teh".
        preferences().setSpellCheckValue(false);
        field->edited(QStringLiteral("the teh"), 7, 7);
        field->edited(QStringLiteral("the teh "), 8, 8);
        QCOMPARE(owner.text(), QStringLiteral("the teh "));
    }

    void correctionsForAClick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("word");
        // Offsets may run from 0 up to and including the text's length: 7 in "cat teh" still finds
        // the last word, while 4 in "teh" is out of range. An empty word column means that no
        // corrections are expected.
        QTest::newRow("on the word") << "cat teh" << 5 << "teh";
        QTest::newRow("at the word's start") << "teh cat" << 0 << "teh";
        QTest::newRow("on the space after it") << "teh cat" << 3 << "teh";
        QTest::newRow("past the end") << "cat teh" << 7 << "teh";
        // From the end, the search goes back over both spaces to the word.
        QTest::newRow("after trailing spaces") << "cat teh  " << 9 << "teh";
        QTest::newRow("correct word") << "teh cat" << 5 << "";
        QTest::newRow("no correction found") << "zzzzzzzz" << 2 << "";
        // The accented letter is not part of the word: offset 2 lies in "teh", which starts at 1.
        QTest::newRow("ASCII part of a word") << "\u00e9teh" << 2 << "teh";
        QTest::newRow("no letters") << "12 34" << 2 << "";
        QTest::newRow("negative") << "teh" << -1 << "";
        QTest::newRow("beyond the end") << "teh" << 4 << "";
    }
    void correctionsForAClick()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QString, word);
        const auto field = makeField();
        // No controller is set, so this also shows that a field works on its own inner text
        // without an owner.
        field->edited(text, 0, 0);
        const QVariantMap corrections = field->correctionsAt(offset).toMap();
        // An invalid result turns into an empty map and so into an empty word, which lets the same
        // comparison serve the rows without corrections.
        QCOMPARE(corrections.value(QStringLiteral("word")).toString(), word);
        if (!word.isEmpty()) {
            // The rows with a word all use "teh", so one list fits them. Unlike the keyboard's
            // suggestions, the menu is not held to three words.
            QCOMPARE(corrections.value(QStringLiteral("suggestions")).toStringList(),
                     (QStringList{"the", "ten", "tea", "tech", "eh"}));
        }
    }

    void noCorrectionsWithoutMarks()
    {
        const auto field = makeField();
        field->edited(QStringLiteral("teh"), 0, 0);
        // Turns the marks off for this field alone, leaving the preference on. Offset 1 lies in
        // the misspelled word and would otherwise give corrections.
        field->setSpellcheck(false);
        QVERIFY(!field->correctionsAt(1).isValid());
        QVERIFY(field->inner()->markedRanges().isEmpty());
    }

    void choosingACorrection()
    {
        TextEditingController owner;
        owner.setText(QStringLiteral("Wrod and wrod"));
        const auto field = makeField();
        field->setController(&owner);
        // Replaces the second word, from 9 up to 13, and puts the caret after the new one. The
        // first "Wrod" stays as it is, but the pair is added to the replacement table for later
        // typing.
        field->chooseCorrection(9, 13, QStringLiteral("word"));
        QCOMPARE(owner.value(), TextEditingValue::withCaret(QStringLiteral("Wrod and word"), 13));
        QCOMPARE(preferences().textReplacements().last(), (std::pair<QString, QString>{"wrod", "word"}));
        // A change of letter case alone is not recorded.
        field->chooseCorrection(0, 4, QStringLiteral("WROD"));
        QCOMPARE(owner.text(), QStringLiteral("WROD and word"));
        QCOMPARE(preferences().textReplacements().last(), (std::pair<QString, QString>{"wrod", "word"}));
    }

    void marksAndAddingToTheDictionary()
    {
        const auto field = makeField();
        QTextDocument document(QStringLiteral("teh cat zork"));
        field->inner()->attachTextDocument(&document);
        // The field is given the document's own text, because the marks are offsets into the
        // field's text and must fit the document they are drawn in.
        field->edited(document.toPlainText(), 0, 0);
        // "teh" at 0 to 3 and "zork" at 8 to 12; "cat" is in the list and stays unmarked.
        QCOMPARE(wavyRanges(document), (QList<QPair<int, int>>{{0, 3}, {8, 12}}));

        // Added with a capital but matched without regard to case: the mark on "zork" goes at
        // once, with no further edit.
        field->addToDictionary(QStringLiteral("Zork"));
        QCOMPARE(wavyRanges(document), (QList<QPair<int, int>>{{0, 3}}));
        QVERIFY(field->inner()->getSuggestionsForWord(QStringLiteral("zork")).isEmpty());
        QVERIFY(field->inner()->isDictionaryLoaded());

        field->setSpellcheck(false);
        QCOMPARE(wavyRanges(document), (QList<QPair<int, int>>{}));
        field->setSpellcheck(true);
        // The added word is still known after the marks were off, so only "teh" is marked again.
        QCOMPARE(wavyRanges(document), (QList<QPair<int, int>>{{0, 3}}));

        // Without a dictionary nothing is marked and nothing suggested.
        m_words.unregisterEnglish();
        QCOMPARE(wavyRanges(document), (QList<QPair<int, int>>{}));
        QVERIFY(!field->inner()->isDictionaryLoaded());
        QVERIFY(!field->correctionsAt(1).isValid());
    }
};

MERVANTA_TEST_MAIN(TestSpellCheckField)
#include "tst_spell_check_field.moc"
