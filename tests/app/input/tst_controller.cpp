/*
 * Drives the keyboard's shared controller against an in-memory text field and checks the resulting
 * text, caret, notifications and calls to the field. A test usually starts with edit(), which
 * attaches a fresh field and sets its value, then calls the controller and compares its value with
 * the expected one. The controller is a single instance that outlives the tests, so init() has to
 * clear what the previous test or data row left behind. Space timing runs on a manual clock that
 * moves when a test advances it, while the deferred notifications at the end need the real event
 * loop.
 */
#include "app/core/manual_clock.h"
#include "app/input/states/secure_keyboard_controller.h"
#include "tests/support/code_points.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace mervanta;
using Config = SecureKeyboardInputConfiguration;

using test::cps;

namespace {

// A text field as the text-input system shows it to the keyboard. As an
// editor it lays its text out in lines of fixed-width characters, 10 by 10
// pixels.
class Field : public SecureKeyboardClient {
public:
    // Off by default. Tests of visual movement, movement by line and revealing the caret turn it
    // on after edit(), because edit() creates the field with these defaults.
    bool editor = false;
    // No value means any number of lines. Movement by line works with no value or with 3, and does
    // nothing with 1.
    std::optional<int> lines = 1;
    bool rightToLeft = false;
    // Records what the controller sends. A value set through setEditingState() is not sent back,
    // so after edit() the list is still empty and a test can count the updates of its own edit.
    QList<SecureKeyboardEditingValue> updates;
    QList<Config::InputAction> actions;
    QList<int> revealed;
    QRectF shown;

    void updateEditingValue(const SecureKeyboardEditingValue& value) override { updates.append(value); }
    void performAction(Config::InputAction action) override { actions.append(action); }
    bool isEditor() const override { return editor; }
    std::optional<int> maxLines() const override { return lines; }
    bool textRightToLeft() const override { return rightToLeft; }
    qreal preferredLineHeight() const override { return 10; }

    QRectF caretRect(int offset) const override
    {
        const QString before = SecureKeyboardController::instance().value().text.left(offset);
        const int line = int(before.count(QLatin1Char('\n')));
        // On the first line lastIndexOf() returns -1, which cancels the final - 1 and makes the
        // column equal to the offset.
        const int column = int(before.size() - before.lastIndexOf(QLatin1Char('\n')) - 1);
        return QRectF(column * 10, line * 10, 1, 10);
    }

    // The reverse of caretRect(): finds the row from y, then rounds x to the nearest column. A
    // point past a row's end gives that end. In "abc\nd\nghij" the point (30, 15) falls on row 1,
    // which starts at 4 and holds one character, so the result is 5.
    int positionForPoint(const QPointF& point) const override
    {
        const QStringList rows = SecureKeyboardController::instance().value().text.split(QLatin1Char('\n'));
        // Splitting empty text still yields one empty row, so the upper bound is at least 0 and
        // the clamp has a valid range.
        const int line = std::clamp(int(point.y() / 10), 0, int(rows.size()) - 1);
        int offset = 0;
        // The extra 1 stands for the line break, which split() took out of the rows.
        for (int i = 0; i < line; ++i)
            offset += int(rows[i].size()) + 1;
        return offset + std::clamp(int(std::lround(point.x() / 10)), 0, int(rows[line].size()));
    }

    void bringIntoView(int offset) override { revealed.append(offset); }
    void showOnScreen(const QRectF& rect, std::chrono::milliseconds, const QEasingCurve&) override { shown = rect; }
};

SecureKeyboardController& keyboard()
{
    return SecureKeyboardController::instance();
}

} // namespace

class TestController : public QObject {
    Q_OBJECT

    ManualClock m_clock;
    // The field edit() attached last. The next edit() destroys it, so a reference returned earlier
    // must not be used after that.
    std::unique_ptr<Field> m_field;

    // Attaches a fresh field holding `text` with the caret at `caret`
    // (the selection runs to `extent` when given).
    Field& edit(const QString& text, int caret, std::optional<int> extent = std::nullopt, Config config = {})
    {
        // The previous field is destroyed here while it may still be attached. That relies on the
        // controller noticing that its client has gone, which editsWithoutAClientAreDropped()
        // checks.
        m_field = std::make_unique<Field>();
        keyboard().attach(m_field.get(), config);
        // Without `extent` both ends of the selection are the caret. The last two values say that
        // there is no composing range.
        keyboard().setEditingState({text, caret, extent.value_or(caret), -1, -1});
        return *m_field;
    }

    static QString text() { return keyboard().value().text; }
    // A selection that is not collapsed gives -100, which no row expects. -1 would not do as the
    // marker, since it is also the offset of an invalid selection.
    static int caret()
    {
        const SecureKeyboardEditingValue& value = keyboard().value();
        return value.selectionBase == value.selectionExtent ? value.selectionBase : -100;
    }

    // Runs one step of a small script: a letter key ("k:x"), insert
    // ("i:x"), space (" "), backspace ("<").
    static void run(const QStringList& steps)
    {
        // The two prefixes lead to different paths: "k:" goes through insertLetter(), where Telex
        // and Hangul compose, and "i:" through insert(), which adds the text as it is. A step of
        // no known form does nothing.
        for (const QString& step : steps) {
            if (step.startsWith(QStringLiteral("k:")))
                keyboard().insertLetter(step.mid(2));
            else if (step.startsWith(QStringLiteral("i:")))
                keyboard().insert(step.mid(2));
            else if (step == QStringLiteral(" "))
                keyboard().space();
            else if (step == QStringLiteral("<"))
                keyboard().backspace();
        }
    }

private slots:
    void initTestCase() { Clock::install(&m_clock); }
    // The clock is a member of this object, so it has to be taken out before the object and the
    // clock with it are destroyed.
    void cleanupTestCase() { Clock::install(nullptr); }

    // Qt Test runs this before each test function and also before each data row, so rows cannot
    // lean on one another.
    void init()
    {
        // detach() ignores a field that is not the attached one, so it has to be given the current
        // client.
        if (keyboard().client())
            keyboard().detach(keyboard().client());
        keyboard().setComposition(SecureKeyboardComposition::none);
        keyboard().setFullStop(QStringLiteral("."));
        keyboard().resetForOnboarding();
        // Far longer than the 300 ms within which two spaces make a full stop. A space typed at
        // the end of one row therefore cannot pair with the first space of the next.
        m_clock.advance(std::chrono::seconds(10));
    }

    void insertReplacesTheSelection_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        QTest::newRow("comma without a swiped word") << "ab" << 2 << 2 << "," << "ab," << 3;
        QTest::newRow("at the start") << "ab" << 0 << 0 << "x" << "xab" << 1;
        // The order of the two ends does not matter: 3 to 1 selects "bc", and x takes its place
        // with the caret behind it at 2.
        QTest::newRow("over a backward selection") << "abcd" << 3 << 1 << "x" << "axd" << 2;
        QTest::newRow("invalid selection: at the end") << "ab" << -1 << -1 << "c" << "abc" << 3;
        // An offset past the end counts as the end, here 2, and an invalid selection is treated
        // the same way.
        QTest::newRow("offset beyond the text") << "ab" << 7 << 7 << "c" << "abc" << 3;
        // An offset inside a cluster moves to the cluster's start.
        QTest::newRow("inside a cluster") << cps({'e', 0x0301}) << 1 << 1 << "x" << cps({'x', 'e', 0x0301}) << 1;
        QTest::newRow("new line") << "ab" << 1 << 1 << "\n" << "a\nb" << 2;
    }

    void insertReplacesTheSelection()
    {
        QFETCH(QString, before);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(QString, inserted);
        QFETCH(QString, after);
        QFETCH(int, caret);
        Field& field = edit(before, base, extent);
        keyboard().insert(inserted);
        QCOMPARE(text(), after);
        // The fetched value hides the method of the same name, hence `this->`.
        QCOMPARE(this->caret(), caret);
        // One edit must reach the field as one update that carries the finished value, with no
        // states in between.
        QCOMPARE(field.updates.size(), 1);
        QCOMPARE(field.updates.last(), keyboard().value());
        QCOMPARE(keyboard().value().composingStart, -1);
    }

    // Without an attached field every edit is dropped.
    void editsWithoutAClientAreDropped()
    {
        edit(QStringLiteral("ab"), 2);
        keyboard().detach(m_field.get());
        keyboard().insert(QStringLiteral("x"));
        keyboard().backspace();
        keyboard().moveCaret(-1);
        // A range of -1 to -1 stands for no word, here because nothing was inserted.
        QCOMPARE(keyboard().insertSwipedWord(QStringLiteral("hello")), (SecureKeyboardTextRange{-1, -1}));
        QCOMPARE(text(), QStringLiteral("ab"));
        QVERIFY(m_field->updates.isEmpty());
        // A field that went away counts as detached.
        edit(QStringLiteral("ab"), 2);
        // Destroying the field without detaching it first must leave the controller with no client
        // rather than a dangling one.
        m_field.reset();
        keyboard().insert(QStringLiteral("x"));
        QCOMPARE(text(), QStringLiteral("ab"));
        QVERIFY(!keyboard().attached());
    }

    void swipedWordAndItsAutomaticSpace_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        // The swipe leaves "Hi hello " with the caret at 9. The comma goes in at 8, before the
        // automatic space, which stays, so the caret ends at 10.
        QTest::newRow("comma goes after the word") << QStringList{"i:,"} << "Hi hello, " << 10;
        QTest::newRow("full stop") << QStringList{"i:."} << "Hi hello. " << 10;
        // An apostrophe also attaches to the word, but the automatic space goes, so that the word
        // can continue: "Hi hello'" with the caret at 9.
        QTest::newRow("apostrophe alone") << QStringList{"i:'"} << "Hi hello'" << 9;
        QTest::newRow("space ends the sentence") << QStringList{" "} << "Hi hello. " << 10;
        // One backspace undoes the swipe, taking "hello" and the space after it. The space in
        // front of the word stays, leaving "Hi " and the caret at 3.
        QTest::newRow("backspace takes word and space") << QStringList{"<"} << "Hi " << 3;
        QTest::newRow("a letter is typed after the space") << QStringList{"k:x"} << "Hi hello x" << 10;
        // The first comma uses up the automatic space. The second is an ordinary insertion at the
        // caret, behind that space.
        QTest::newRow("only the first punctuation attaches") << QStringList{"i:,", "i:,"} << "Hi hello, ," << 11;
        QTest::newRow("a second backspace is ordinary") << QStringList{"<", "<"} << "Hi" << 2;
        QTest::newRow("two characters do not attach") << QStringList{"i:?!"} << "Hi hello ?!" << 11;
    }

    void swipedWordAndItsAutomaticSpace()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        QFETCH(int, caret);
        edit(QStringLiteral("Hi"), 2);
        // The returned range covers the word without the spaces around it: 3 to 8 in a text of 9
        // characters.
        const SecureKeyboardTextRange word = keyboard().insertSwipedWord(QStringLiteral("hello"));
        QCOMPARE(text(), QStringLiteral("Hi hello "));
        QCOMPARE(this->caret(), 9);
        QCOMPARE(word, (SecureKeyboardTextRange{3, 8}));
        QCOMPARE(keyboard().swipedWord(), word);
        run(steps);
        QCOMPARE(text(), after);
        QCOMPARE(this->caret(), caret);
    }

    void swipedWordGetsALeadingSpace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // No space is put in front when the text is empty or ends with a space, a line break or an
        // opening parenthesis. In the other rows the word would run into what stands before it, so
        // one is added.
        QTest::newRow("empty field") << "" << "hello ";
        QTest::newRow("after an opening parenthesis") << "(" << "(hello ";
        QTest::newRow("after a closing parenthesis") << ")" << ") hello ";
        QTest::newRow("after a comma") << "a," << "a, hello ";
        QTest::newRow("after a space") << "a " << "a hello ";
        QTest::newRow("after a digit") << "2" << "2 hello ";
        QTest::newRow("after a non-Latin letter") << "ж" << "ж hello ";
        QTest::newRow("after a new line") << "a\n" << "a\nhello ";
    }

    void swipedWordGetsALeadingSpace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        edit(before, int(before.size()));
        const SecureKeyboardTextRange word = keyboard().insertSwipedWord(QStringLiteral("hello"));
        QCOMPARE(text(), after);
        // The range has to allow for the leading space: after "(" the word is at 1 to 6, after ")"
        // at 2 to 7.
        QCOMPARE(text().mid(word.start, word.end - word.start), QStringLiteral("hello"));
    }

    // Any other edit ends the automatic space.
    void automaticSpaceEndsWithTheNextEdit()
    {
        edit(QStringLiteral("Hi"), 2);
        keyboard().insertSwipedWord(QStringLiteral("hello"));
        // The caret goes away and comes back, so text and caret are as they were after the swipe.
        // The comma still lands behind the space: the move itself ends the state, not a difference
        // in the value.
        keyboard().moveCaret(-1);
        keyboard().moveCaret(1);
        keyboard().insert(QStringLiteral(","));
        QCOMPARE(text(), QStringLiteral("Hi hello ,"));

        edit(QStringLiteral("Hi"), 2);
        keyboard().insertSwipedWord(QStringLiteral("hello"));
        // A field may report back the value it was just given. That must not count as an edit,
        // while the different value further down clears the swiped word.
        keyboard().setEditingState(SecureKeyboardEditingValue::withCaret(QStringLiteral("Hi hello "), 9));
        QCOMPARE(keyboard().swipedWord(), (SecureKeyboardTextRange{3, 8})); // the same value keeps it
        keyboard().setEditingState(SecureKeyboardEditingValue::withCaret(QStringLiteral("Hi hello  "), 10));
        QCOMPARE(keyboard().swipedWord(), (SecureKeyboardTextRange{-1, -1}));

        edit(QStringLiteral("Hi"), 2);
        keyboard().insertSwipedWord(QStringLiteral("hello"));
        // Hiding the keyboard ends the state as well, so backspace takes just the space instead of
        // the whole word.
        keyboard().hide();
        keyboard().backspace();
        QCOMPARE(text(), QStringLiteral("Hi hello"));
    }

    void doubleSpace_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("spaces");
        QTest::addColumn<int>("inputType");
        QTest::addColumn<bool>("obscured");
        QTest::addColumn<QString>("after");
        const int text = int(Config::InputType::text);
        QTest::newRow("250 ms") << 250 << 2 << text << false << "end. ";
        // The limit is inclusive: 300 ms still makes a full stop, 350 ms leaves two spaces.
        QTest::newRow("300 ms counts") << 300 << 2 << text << false << "end. ";
        QTest::newRow("350 ms") << 350 << 2 << text << false << "end  ";
        // The pair is used up once it has become a full stop. The text goes from "end " to "end.
        // ", and the third space is added as it is, although it comes as quickly as the second.
        QTest::newRow("third quick space is plain") << 100 << 3 << text << false << "end.  ";
        QTest::newRow("password") << 100 << 2 << text << true << "end  ";
        QTest::newRow("e-mail") << 100 << 2 << int(Config::InputType::emailAddress) << false << "end  ";
        QTest::newRow("multiline") << 100 << 2 << int(Config::InputType::multiline) << false << "end. ";
    }

    void doubleSpace()
    {
        QFETCH(int, gapMs);
        QFETCH(int, spaces);
        QFETCH(int, inputType);
        QFETCH(bool, obscured);
        QFETCH(QString, after);
        Config config;
        config.inputType = Config::InputType(inputType);
        config.obscureText = obscured;
        edit(QStringLiteral("end"), 3, std::nullopt, config);
        for (int i = 0; i < spaces; ++i) {
            // Time passes between spaces and not before the first, so `spaces` key presses have
            // one gap fewer.
            if (i > 0)
                m_clock.advance(std::chrono::milliseconds(gapMs));
            keyboard().space();
        }
        QCOMPARE(text(), after);
        QCOMPARE(caret(), int(after.size()));
    }

    void doubleSpaceNeedsAWordAndAnUnchangedValue()
    {
        // The mark comes from setFullStop() and not from a fixed character, and init() puts "."
        // back for the next test.
        keyboard().setFullStop(QStringLiteral("।"));
        edit(QStringLiteral("end"), 3);
        keyboard().space();
        keyboard().space();
        QCOMPARE(text(), QStringLiteral("end। "));

        // After punctuation two spaces stay two spaces.
        edit(QStringLiteral("end."), 4);
        keyboard().space();
        keyboard().space();
        QCOMPARE(text(), QStringLiteral("end.  "));

        // The field changed in between.
        edit(QStringLiteral("end"), 3);
        keyboard().space();
        // The keyboard left "end " and the field now holds "ends ". The next space must not treat
        // its predecessor as the first of a pair, although no time has passed on the manual clock.
        keyboard().setEditingState(SecureKeyboardEditingValue::withCaret(QStringLiteral("ends "), 5));
        keyboard().space();
        QCOMPARE(text(), QStringLiteral("ends  "));
    }

    void backspace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        QTest::newRow("plain letter") << "ab" << 2 << 2 << "a" << 1;
        // A mark typed after its letter is taken off alone, so a wrong accent does not cost the
        // letter. Flags and joined emoji, further down, go as a whole because their parts mean
        // little to the user.
        QTest::newRow("combining accent only") << cps({'e', 0x0301}) << 2 << 2 << "e" << 1;
        QTest::newRow("Devanagari vowel sign only") << cps({0x0915, 0x093F}) << 2 << 2 << cps({0x0915}) << 1;
        // Offsets count UTF-16 units. The letter takes one and each half of the flag two, so the
        // caret stands at 5 and four units go.
        QTest::newRow("flag as a whole") << cps({'a', 0x1F1E9, 0x1F1EA}) << 5 << 5 << "a" << 1;
        QTest::newRow("emoji above U+FFFF") << cps({'a', 0x1F600}) << 3 << 3 << "a" << 1;
        QTest::newRow("joined emoji as a whole")
            << cps({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}) << 8 << 8 << "" << 0;
        QTest::newRow("letter above U+FFFF with a mark")
            << cps({0x10400, 0x0301}) << 3 << 3 << cps({0x10400}) << 2;
        // Each of these marks takes two units, and both must go together: 5 becomes 3. Removing
        // one unit would leave half a character behind.
        QTest::newRow("mark after a supplementary letter")
            << cps({'a', 0x1D165, 0x1D165}) << 5 << 5 << cps({'a', 0x1D165}) << 3;
        QTest::newRow("CR LF together") << "a\r\n" << 3 << 3 << "a" << 1;
        QTest::newRow("whole text selected") << "hello" << 0 << 5 << "" << 0;
        QTest::newRow("backward selection") << "hello" << 4 << 1 << "ho" << 1;
        QTest::newRow("caret at the start") << "ab" << 0 << 0 << "ab" << 0;
        QTest::newRow("invalid selection: at the end") << "ab" << -1 << -1 << "a" << 1;
    }

    void backspace()
    {
        QFETCH(QString, before);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(QString, after);
        QFETCH(int, caret);
        edit(before, base, extent);
        keyboard().backspace();
        QCOMPARE(text(), after);
        QCOMPARE(this->caret(), caret);
    }

    void moveCaret_data()
    {
        // Three emoji of two units and two joiners of one make 8 units, so in "a" + family + "b"
        // one step goes from 1 to 9.
        const QString family = cps({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467});
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("caret");
        QTest::newRow("over a joined emoji") << "a" + family + "b" << 1 << 1 << 1 << 9;
        QTest::newRow("back over a joined emoji") << "a" + family + "b" << 9 << 9 << -1 << 1;
        QTest::newRow("two steps") << "abc" << 0 << 0 << 2 << 2;
        QTest::newRow("stays at the end") << "abc" << 3 << 3 << 1 << 3;
        QTest::newRow("clamped at the start") << "abc" << 1 << 1 << -5 << 0;
        // With a selection the step is spent on collapsing it to the end in that direction. The
        // caret goes to 1, not on to 0, and in the next row to 3 although the base is there.
        QTest::newRow("selection to its start") << "abcd" << 1 << 3 << -1 << 1;
        QTest::newRow("selection to its end") << "abcd" << 3 << 1 << 1 << 3;
        // The invalid selection counts as a caret at the end, 3, and the step back from there
        // gives 2.
        QTest::newRow("invalid selection from the end") << "abc" << -1 << -1 << -1 << 2;
    }

    void moveCaret()
    {
        QFETCH(QString, before);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(int, steps);
        QFETCH(int, caret);
        edit(before, base, extent);
        keyboard().moveCaret(steps);
        QCOMPARE(this->caret(), caret);
        QCOMPARE(text(), before);
    }

    void moveCaretVisually_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("fieldRightToLeft");
        QTest::addColumn<int>("after");
        // A step of 1 goes to the right on screen. In Arabic text that leads towards the start, 2
        // to 1, and in Latin text towards the end, 2 to 3, whatever the direction of the field.
        QTest::newRow("inside Arabic text") << "سلام" << 2 << false << 1;
        QTest::newRow("inside Latin text") << "abcd" << 2 << true << 3;
        // The caret stands between Arabic and Latin text, with digits right after it, so the text
        // does not settle the direction. The field does: 6 when it runs left to right, 4 when it
        // runs right to left.
        QTest::newRow("Arabic then Latin, field left to right") << "سلام 12 abc" << 5 << false << 6;
        QTest::newRow("Arabic then Latin, field right to left") << "سلام 12 abc" << 5 << true << 4;
        QTest::newRow("digits only follow the field") << "12 34" << 2 << true << 1;
        // At the end there is text on one side alone, and that side decides: the Hebrew word makes
        // the step go from 8 to 7 although the field runs left to right.
        QTest::newRow("Hebrew before, nothing after") << "abc שלום" << 8 << false << 7;
    }

    void moveCaretVisually()
    {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(bool, fieldRightToLeft);
        QFETCH(int, after);
        Field& field = edit(before, caret);
        field.editor = true;
        field.rightToLeft = fieldRightToLeft;
        keyboard().moveCaretVisually(1);
        QCOMPARE(this->caret(), after);
    }

    void moveCaretLineKeepsTheColumn()
    {
        Field& field = edit(QStringLiteral("abc\nd\nghij"), 3);
        field.editor = true;
        field.lines = std::nullopt;
        keyboard().moveCaretLine(1);
        // The caret starts in column 3 of "abc". The line "d" covers offsets 4 to 5, so the caret
        // stops at 5, but column 3 is remembered.
        QCOMPARE(caret(), 5); // the short line's end
        keyboard().moveCaretLine(1);
        // The third line starts at 6, and 6 + 3 gives 9. Taking the column from the caret's place
        // on "d" would have given 7.
        QCOMPARE(caret(), 9); // back in the first move's column
        keyboard().moveCaretLine(-1);
        keyboard().moveCaretLine(-1);
        QCOMPARE(caret(), 3);
        // Any other move forgets the column.
        keyboard().moveCaret(-1);
        keyboard().moveCaretLine(1);
        QCOMPARE(caret(), 5);
        keyboard().moveCaretLine(1);
        QCOMPARE(caret(), 8);

        // Fields of several lines take it; one-line fields and clients that
        // are no editors do not.
        field.lines = 3;
        keyboard().moveCaretLine(-1);
        QCOMPARE(caret(), 5);
        // From here on the caret must stay at 5, first because the field has one line and then
        // because it is no editor.
        field.lines = 1;
        keyboard().moveCaretLine(-1);
        QCOMPARE(caret(), 5);
        field.lines = std::nullopt;
        field.editor = false;
        keyboard().moveCaretLine(-1);
        QCOMPARE(caret(), 5);
    }

    void revealCaretShowsTheCaretWithAMargin()
    {
        Field& field = edit(QStringLiteral("ab\ncd"), 4);
        keyboard().revealCaret();
        QVERIFY(field.revealed.isEmpty());
        field.editor = true;
        keyboard().revealCaret();
        QCOMPARE(field.revealed, QList<int>{4});
        // The caret at offset 4 has the rectangle (10, 10, 1, 10). A margin of 20 on each side
        // moves the corner to -10 and makes it 41 wide and 50 high.
        QCOMPARE(field.shown, QRectF(-10, -10, 41, 50));
        // With an invalid selection the end of the text is revealed, offset 2.
        keyboard().setEditingState({QStringLiteral("ab"), -1, -1, -1, -1});
        keyboard().revealCaret();
        QCOMPARE(field.revealed.last(), 2);
    }

    void autoShift_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("shift");
        const int sentences = int(Config::Capitalization::sentences);
        const int words = int(Config::Capitalization::words);
        QTest::newRow("sentences: empty") << sentences << "" << true;
        QTest::newRow("sentences: only spaces") << sentences << "  " << true;
        QTest::newRow("sentences: after a full stop and a space") << sentences << "Hi. " << true;
        QTest::newRow("sentences: after a question mark and spaces") << sentences << "Hi?  " << true;
        QTest::newRow("sentences: after a new line") << sentences << "Hi\n" << true;
        QTest::newRow("sentences: right after a letter") << sentences << "Hi" << false;
        // A full stop is not enough without a space after it, so that the next letter of "e.g." or
        // a web address stays small. A line break needs no space.
        QTest::newRow("sentences: right after a full stop") << sentences << "Hi." << false;
        QTest::newRow("sentences: after a comma and a space") << sentences << "Hi, " << false;
        QTest::newRow("words: empty") << words << "" << true;
        QTest::newRow("words: after a space") << words << "ab " << true;
        QTest::newRow("words: after a letter") << words << "ab" << false;
        QTest::newRow("characters") << int(Config::Capitalization::characters) << "ab" << true;
        QTest::newRow("none") << int(Config::Capitalization::none) << "" << false;
    }

    void autoShift()
    {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(bool, shift);
        Config config;
        config.textCapitalization = Config::Capitalization(mode);
        // The text after the caret must not count. For "Hi. " the field holds "Hi. tail" with the
        // caret at 4, and shift is on because of what stands before it.
        edit(before + QStringLiteral("tail"), int(before.size()), std::nullopt, config);
        QCOMPARE(keyboard().autoShift(), shift);
    }

    void textAssistAllowed_data()
    {
        QTest::addColumn<int>("inputType");
        QTest::addColumn<bool>("obscured");
        QTest::addColumn<bool>("allowed");
        using T = Config::InputType;
        QTest::newRow("text") << int(T::text) << false << true;
        QTest::newRow("multiline") << int(T::multiline) << false << true;
        QTest::newRow("url") << int(T::url) << false << true;
        QTest::newRow("name") << int(T::name) << false << true;
        QTest::newRow("number") << int(T::number) << false << false;
        QTest::newRow("phone") << int(T::phone) << false << false;
        QTest::newRow("e-mail") << int(T::emailAddress) << false << false;
        QTest::newRow("visible password") << int(T::visiblePassword) << false << false;
        // Obscuring the text turns assistance off even for a type that allows it otherwise.
        QTest::newRow("obscured text") << int(T::text) << true << false;
    }

    void textAssistAllowed()
    {
        QFETCH(int, inputType);
        QFETCH(bool, obscured);
        QFETCH(bool, allowed);
        Config config;
        config.inputType = Config::InputType(inputType);
        config.obscureText = obscured;
        edit(QString(), 0, std::nullopt, config);
        QCOMPARE(keyboard().textAssistAllowed(), allowed);
    }

    void replaceWord_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("spaceAfter");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("afterCaret");
        QTest::newRow("typed word gets a space") << "hel" << 3 << 0 << 3 << "hello" << true << "hello " << 6;
        // The space that is already there is used instead of adding another, and the caret goes
        // behind it, from inside the word to 6.
        QTest::newRow("space already there") << "helo world" << 2 << 0 << 4 << "hello" << true << "hello world" << 6;
        QTest::newRow("finished word keeps the caret's place")
            << "teh, " << 5 << 0 << 3 << "the" << false << "the, " << 5;
        // The caret stands behind the word and moves by the difference in length: "there" is two
        // longer than "teh", so 6 becomes 8.
        QTest::newRow("longer word moves the caret") << "a teh " << 6 << 2 << 5 << "there" << false << "a there " << 8;
        // A range that does not fit the text is refused as a whole. It is not cut to fit, since it
        // would then replace something other than the word that was meant.
        QTest::newRow("range beyond the text") << "abc" << 3 << 0 << 4 << "x" << true << "abc" << 3;
        QTest::newRow("inverted range") << "abc" << 3 << 2 << 1 << "x" << true << "abc" << 3;
    }

    void replaceWord()
    {
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, word);
        QFETCH(bool, spaceAfter);
        QFETCH(QString, after);
        QFETCH(int, afterCaret);
        edit(before, caret);
        keyboard().replaceWord({start, end}, word, spaceAfter);
        QCOMPARE(text(), after);
        QCOMPARE(this->caret(), afterCaret);
    }

    // Picking a swipe alternative: the view replaces the word and records
    // the new range, so the automatic space goes on working.
    void swipeAlternativeKeepsTheAutomaticSpace()
    {
        edit(QStringLiteral("Hi"), 2);
        const SecureKeyboardTextRange word = keyboard().insertSwipedWord(QStringLiteral("hello"));
        // No space is asked for because the automatic one is already behind the word. "help" is
        // one shorter than "hello", so the caret goes from 9 to 8.
        keyboard().replaceWord(word, QStringLiteral("help"), false);
        QCOMPARE(text(), QStringLiteral("Hi help "));
        QCOMPARE(caret(), 8);
        // The word now ends at 7 and not at 8. With the new range recorded, the exclamation mark
        // goes in at 7, before the space.
        keyboard().setSwipedWord({3, 7});
        keyboard().insert(QStringLiteral("!"));
        QCOMPARE(text(), QStringLiteral("Hi help! "));
    }

    void action()
    {
        Config multiline;
        multiline.inputType = Config::InputType::multiline;
        multiline.inputAction = Config::InputAction::newline;
        // The action key adds a line break to the text here, and the field must not be told of an
        // action as well.
        Field& field = edit(QStringLiteral("ab"), 1, std::nullopt, multiline);
        keyboard().action();
        QCOMPARE(text(), QStringLiteral("a\nb"));
        QVERIFY(field.actions.isEmpty());

        Config send;
        send.inputAction = Config::InputAction::send;
        // This destroys the field that `field` refers to, so the checks below use the new
        // reference.
        Field& other = edit(QStringLiteral("ab"), 1, std::nullopt, send);
        keyboard().action();
        QCOMPARE(other.actions, QList<Config::InputAction>{Config::InputAction::send});
        QCOMPARE(text(), QStringLiteral("ab"));

        // A one-line field with the new-line action performs it.
        Config line;
        // The input type is left at its default. The new-line action alone does not put a line
        // break into the text: the field is asked to perform it.
        line.inputAction = Config::InputAction::newline;
        Field& single = edit(QStringLiteral("ab"), 1, std::nullopt, line);
        keyboard().action();
        QCOMPARE(single.actions, QList<Config::InputAction>{Config::InputAction::newline});
    }

    void telexThroughTheController()
    {
        keyboard().setComposition(SecureKeyboardComposition::telex);
        edit(QStringLiteral("Xin "), 4);
        // The first word becomes "chao" and f makes it "chào". The space ends it, so the later e
        // and j act on "Viet" alone: first "Viêt", then "Việt".
        run({"k:c", "k:h", "k:a", "k:o", "k:f", " ", "k:V", "k:i", "k:e", "k:t", "k:e", "k:j"});
        QCOMPARE(text(), QStringLiteral("Xin chào Việt"));
        QCOMPARE(caret(), int(text().size()));
        // Composition works on the text before the caret only.
        edit(QStringLiteral("ca tail"), 2);
        // The s is taken as a tone for "ca", the word before the caret, and the tail stays. á is
        // one character, so the caret remains at 2.
        run({"k:s"});
        QCOMPARE(text(), QStringLiteral("cá tail"));
        QCOMPARE(caret(), 2);
        // A selection is replaced by the plain letter.
        edit(QStringLiteral("ca"), 0, 2);
        run({"k:s"});
        QCOMPARE(text(), QStringLiteral("s"));
    }

    void hangul_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after");
        QTest::newRow("syllables") << QStringList{"k:ㄱ", "k:ㅏ", "k:ㄱ", "k:ㅏ"} << "가가";
        // The steps give ㄷ, 다, 달 and 닭. The last vowel then takes ㄱ, the second part of the final,
        // as its initial: 달가.
        QTest::newRow("compound final moves") << QStringList{"k:ㄷ", "k:ㅏ", "k:ㄹ", "k:ㄱ", "k:ㅏ"} << "달가";
        // Before the backspace the syllable is 곽 with ㅅ joined to its final. One backspace takes
        // off that ㅅ and not the whole character.
        QTest::newRow("backspace takes jamo") << QStringList{"k:ㄱ", "k:ㅗ", "k:ㅏ", "k:ㄱ", "k:ㅅ", "<"} << "곽";
        QTest::newRow("backspace to nothing")
            << QStringList{"k:ㄱ", "k:ㅗ", "k:ㅏ", "<", "<", "<"} << "";
        // After the last jamo is gone, backspace deletes ordinarily.
        QTest::newRow("then ordinary backspace") << QStringList{"i:x", "k:ㄱ", "<", "<"} << "";
        // ㄱ and ㅏ would join into 가, but the space between them ends the syllable, so the vowel
        // stands alone.
        QTest::newRow("a space ends the syllable") << QStringList{"k:ㄱ", " ", "k:ㅏ"} << "ㄱ ㅏ";
        QTest::newRow("other key ends composition") << QStringList{"k:ㄱ", "i:1", "k:ㅏ"} << "ㄱ1ㅏ";
        // Composition follows the value: back at the composed value, it goes on.
        QTest::newRow("back at the composed value") << QStringList{"k:ㄱ", "i:1", "<", "k:ㅏ"} << "가";
        QTest::newRow("Latin letter is inserted") << QStringList{"k:ㄱ", "k:a"} << "ㄱa";
    }

    void hangul()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        keyboard().setComposition(SecureKeyboardComposition::hangul);
        edit(QString(), 0);
        run(steps);
        QCOMPARE(text(), after);
        QCOMPARE(caret(), int(after.size()));
    }

    void hangulNeedsItsOwnValue()
    {
        keyboard().setComposition(SecureKeyboardComposition::hangul);
        // Text that was there before composing is not joined.
        edit(QStringLiteral("ㄱ"), 1);
        // combine() would join these two into 가. The controller does not, because the ㄱ came from
        // the field and was not composed by the keyboard.
        run({"k:ㅏ"});
        QCOMPARE(text(), QStringLiteral("ㄱㅏ"));
        // The field changed under the keyboard: a new character starts, and
        // backspace is ordinary.
        edit(QString(), 0);
        run({"k:ㄱ", "k:ㅏ"});
        // The field reports the value the keyboard composed, which leaves the text as it is. The
        // change to "가!" that follows is what cuts the composition off.
        keyboard().setEditingState(SecureKeyboardEditingValue::withCaret(QStringLiteral("가"), 1));
        QCOMPARE(text(), QStringLiteral("가"));
        keyboard().setEditingState(SecureKeyboardEditingValue::withCaret(QStringLiteral("가!"), 2));
        run({"k:ㄱ"});
        QCOMPARE(text(), QStringLiteral("가!ㄱ"));
        // The syllable was set by the field, so backspace deletes it whole. Had it been composed
        // here, 가 would remain.
        edit(QStringLiteral("각"), 1);
        run({"<"});
        QCOMPARE(text(), QString());
        // A new attach forgets the composition.
        edit(QString(), 0);
        run({"k:ㄱ"});
        // Attaching the same field again keeps its text but not the composition, so the vowel no
        // longer joins the ㄱ.
        keyboard().attach(m_field.get(), {});
        run({"k:ㅏ"});
        QCOMPARE(text(), QStringLiteral("ㄱㅏ"));
    }

    void attachShowHideDetach()
    {
        QSignalSpy spy(&keyboard(), &SecureKeyboardController::changed);
        // The count runs on across tests, so it is compared with its value at the start.
        const int before = keyboard().attachCount();
        keyboard().show();
        QVERIFY(!keyboard().visible()); // nothing attached

        Config none;
        none.inputType = Config::InputType::none;
        // A field whose input type is none can be attached, but show() has no effect until
        // updateConfig() gives it another type.
        Field& field = edit(QString(), 0, std::nullopt, none);
        QCOMPARE(keyboard().attachCount(), before + 1);
        keyboard().show();
        QVERIFY(!keyboard().visible());

        keyboard().updateConfig({});
        keyboard().show();
        QVERIFY(keyboard().visible());
        // Showing a keyboard that is already visible must not notify again.
        const auto notified = spy.count();
        keyboard().show();
        QCOMPARE(spy.count(), notified);

        Field stranger;
        // A detach from a field that is not the current one is ignored. A field that goes away
        // late therefore cannot close the keyboard of the one that replaced it.
        keyboard().detach(&stranger);
        QVERIFY(keyboard().visible());
        QCOMPARE(keyboard().client(), &field);
        keyboard().hide();
        QVERIFY(!keyboard().visible());
        keyboard().show();
        keyboard().detach(&field);
        QVERIFY(!keyboard().visible());
        QVERIFY(!keyboard().attached());
    }

    void languages()
    {
        QSignalSpy spy(&keyboard(), &SecureKeyboardController::changed);
        // The unknown code "xx" and the second "fr" do not show up in the lists below. Asked for
        // "de", the list puts it first, then "fr", and adds "en" although it was not among the
        // allowed ones.
        keyboard().setLanguages(std::nullopt, {"fr", "de", "xx", "fr"});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(SecureKeyboardController::languageFor("de"), QStringLiteral("de"));
        QCOMPARE(SecureKeyboardController::languagesFor("de"), (QStringList{"de", "fr", "en"}));
        // "ja" is not among the allowed languages, so "en" takes the first place, followed by the
        // allowed ones in their given order.
        QCOMPARE(SecureKeyboardController::languagesFor("ja"), (QStringList{"en", "fr", "de"}));
        // A selected language overrides the one asked for: "de" now gives "ko".
        // resetForOnboarding() below clears both the selection and the allowed list.
        keyboard().setLanguages(QStringLiteral("ko"), {"ko", "en"});
        QCOMPARE(SecureKeyboardController::languageFor("de"), QStringLiteral("ko"));
        QCOMPARE(SecureKeyboardController::languagesFor("de"), (QStringList{"ko", "en"}));
        QCOMPARE(keyboard().selectedLanguageCode(), QStringLiteral("ko"));
        keyboard().resetForOnboarding();
        QCOMPARE(SecureKeyboardController::languageFor("de"), QStringLiteral("de"));
        QVERIFY(keyboard().allowedLanguages().isEmpty());
    }

    // Screens register while they are built: the notification comes once,
    // after the event-loop turn.
    void onboardingScreensNotifyOnceWhenTheSetChanges()
    {
        QSignalSpy spy(&keyboard(), &SecureKeyboardController::changed);
        QObject screen;
        keyboard().setOnboardingScreen(&screen, true);
        // Registering a screen twice counts it once, so a rebuild of the same screen does not
        // upset the number.
        keyboard().setOnboardingScreen(&screen, true);
        // Nothing has been sent yet, because the notification waits for the event loop, which
        // QTRY_COMPARE below lets run.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(keyboard().onboardingScreenCount(), 1);
        QTRY_COMPARE(spy.count(), 1);
        // Gives a second, unwanted notification time to arrive before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 1);

        keyboard().setOnboardingScreen(&screen, false);
        keyboard().setOnboardingScreen(&screen, false);
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(keyboard().onboardingScreenCount(), 0);

        // Notifications asked for during a build come once, afterwards.
        {
            // While this object lives, notifications are held back. It needs a name, as a
            // temporary would be gone at the end of the statement, and the inner block ends its
            // life before the count is checked.
            const SecureKeyboardController::BuildScope building;
            keyboard().setLanguages(std::nullopt, {"de"});
            keyboard().setLanguages(std::nullopt, {"fr"});
        }
        // Leaving the scope does not notify at once either. The two changes arrive later as one
        // notification, which takes the count from 2 to 3.
        QCOMPARE(spy.count(), 2);
        QTRY_COMPARE(spy.count(), 3);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestController)
#include "tst_controller.moc"
