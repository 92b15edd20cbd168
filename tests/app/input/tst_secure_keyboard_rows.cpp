/*
 * Checks how key rows are built from a description of the keyboard, then placed and hit-tested.
 * The tests start from one English input, change the fields they are about, and compare the built
 * rows as short texts of ids and weights. Weights are relative widths: on these layouts a letter
 * weighs 10 and a full row adds up to ten times the letters in the widest row. Only the last test
 * goes on to pixels, where the order matters: build() makes the cells, place() gives them
 * rectangles, and keyAt() looks a point up in those.
 */
#include "app/input/states/secure_keyboard_rows.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using Kind = SecureKeyboardCell::Kind;

namespace {

// Rows of ten, nine and seven letters. The first is the widest and gives a full width of 100,
// which the shorter rows must fill with spacers or special keys.
const QList<QStringList> kQwerty{QString("q w e r t y u i o p").split(' '), QString("a s d f g h j k l").split(' '),
                                 QString("z x c v b n m").split(' ')};
const QStringList kDigits = QString("1 2 3 4 5 6 7 8 9 0").split(' ');

// A row written as "id:weight" per cell, "_" for a spacer.
QString describe(const SecureKeyboardRow& row)
{
    QStringList cells;
    // A spacer has no id worth comparing but does take up width, so it is written with its weight
    // too.
    for (const auto& cell : row)
        cells << (cell.isKey() ? cell.id : QStringLiteral("_")) + QLatin1Char(':') + QString::number(cell.weight);
    return cells.join(QLatin1Char(' '));
}

// Fields not set here keep their defaults: the letter page, with number row and shift key, neither
// shift nor caps lock on. The case mapping is passed in as a function, and toUpper() is enough for
// English.
SecureKeyboardRows::Input english()
{
    SecureKeyboardRows::Input in;
    in.letterRows = kQwerty;
    in.digits = kDigits;
    in.upper = [](const QString& s) { return s.toUpper(); };
    return in;
}

} // namespace

class TestSecureKeyboardRows : public QObject {
    Q_OBJECT

private slots:
    void englishLetterPage()
    {
        const auto rows = SecureKeyboardRows::build(english());
        // The number row, three letter rows and the bottom row.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(describe(rows[0]), "1:10 2:10 3:10 4:10 5:10 6:10 7:10 8:10 9:10 0:10");
        // w = 10: the middle row has a spacer of 5 on each side; the last row
        // is shift (15), seven letters and backspace (15).
        QCOMPARE(describe(rows[2]), "_:5 a:10 s:10 d:10 f:10 g:10 h:10 j:10 k:10 l:10 _:5");
        QCOMPARE(describe(rows[3]), "shift:15 z:10 x:10 c:10 v:10 b:10 n:10 m:10 backspace:15");
        // The gaps that set shift and backspace apart from the letters are kept outside the
        // weights: 15 + 7 * 10 + 15 is already the full 100.
        QCOMPARE(rows[3].first().gapRight, 16.0);
        QCOMPARE(rows[3].last().gapLeft, 16.0);
        // 15 + 10 + 50 + 10 + 15 = 100, the same total as the letter rows.
        QCOMPARE(describe(rows[4]), "layout:15 comma:10 space:50 period:10 return:15");
        QCOMPARE(rows[4][0].text, "123");
    }

    void layoutWithoutShiftKey()
    {
        auto in = english();
        in.shiftKey = false;
        const auto rows = SecureKeyboardRows::build(in);
        // Last row of 7 against a widest row of 10: a leading spacer of 15,
        // the letters and a backspace of 15.
        QCOMPARE(describe(rows[3]), "_:15 z:10 x:10 c:10 v:10 b:10 n:10 m:10 backspace:15");
        // A last row one short of the widest: no spacer, backspace of 10.
        in.letterRows = {QString("a b c").split(' '), QString("d e").split(' ')};
        // Without the number row the first letter row moves to index 0, so index 1 is the last
        // letter row. Its two letters and the backspace make 30, the width of the three letters
        // above.
        in.numberRow = false;
        QCOMPARE(describe(SecureKeyboardRows::build(in)[1]), "d:10 e:10 backspace:10");
    }

    void shiftStateShowsOnTheKeys_data()
    {
        QTest::addColumn<bool>("shiftOn");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<int>("kind");
        // The caps lock row also has shiftOn set: caps lock changes the icon, while the capital
        // letter and the active kind already come with shift.
        QTest::newRow("off") << false << false << "q" << "arrow_upward" << int(Kind::special);
        QTest::newRow("shift") << true << false << "Q" << "arrow_upward" << int(Kind::active);
        QTest::newRow("caps lock") << true << true << "Q" << "keyboard_capslock" << int(Kind::active);
    }
    void shiftStateShowsOnTheKeys()
    {
        QFETCH(bool, shiftOn);
        QFETCH(bool, capsLock);
        QFETCH(QString, letter);
        QFETCH(QString, icon);
        QFETCH(int, kind);
        auto in = english();
        in.shiftOn = shiftOn;
        in.capsLock = capsLock;
        const auto rows = SecureKeyboardRows::build(in);
        // The id stays lower case whatever the shift state; only the shown text goes through
        // upper().
        QCOMPARE(rows[1][0].id, "q");
        QCOMPARE(rows[1][0].text, letter);
        QCOMPARE(rows[3][0].icon, icon);
        QCOMPARE(int(rows[3][0].kind), kind);
    }

    void symbolPages()
    {
        auto in = english();
        in.page = 1;
        in.label = "АБВ";
        auto rows = SecureKeyboardRows::build(in);
        QCOMPARE(rows.size(), 5);
        // describe() writes one colon after each id, so ten colons mean ten cells. This would
        // miscount a row with a colon key, such as row 3 below.
        QCOMPARE(describe(rows[0]).count(':'), 10);
        QCOMPARE(rows[1][1].id, "×");
        // "::10" is the colon key with weight 10. Seven symbols between two keys of 15 fill the
        // same 100 as the letter page.
        QCOMPARE(describe(rows[3]), "more-symbols:15 -:10 ':10 \":10 ::10 ;:10 ,:10 ?:10 backspace:15");
        QCOMPARE(rows[3][0].text, "1/2");
        // On the symbol pages the layout key leads back to the letters and so shows the input's
        // label, where the letter page shows "123".
        QCOMPARE(rows[4][0].text, "АБВ");
        QCOMPARE(rows[4][0].labelKey, "secureKeyboardLetters");
        in.page = 2;
        rows = SecureKeyboardRows::build(in);
        QCOMPARE(rows[1][3].id, "\\");
        QCOMPARE(rows[3][0].text, "2/2");
    }

    void bottomRowOfFieldsAndScripts()
    {
        auto in = english();
        in.alphabetKey = true;
        in.englishLabel = "ABC";
        in.ownLabel = "АБВ";
        in.returnKey = SecureKeyboardRows::ReturnKey::newLine;
        auto rows = SecureKeyboardRows::build(in);
        // The alphabet key takes its 10 from the space bar, which shrinks from 50 to 40, so the
        // row still adds up to 100.
        QCOMPARE(describe(rows.last()), "layout:15 alphabet:10 comma:10 space:40 period:10 return:15");
        QCOMPARE(rows.last()[1].text, "ABC");
        QCOMPARE(rows.last()[5].icon, "keyboard_return");
        in.englishShown = true;
        // The key names the alphabet it switches to: "ABC" while the own script is shown, the own
        // label while English is.
        QCOMPARE(SecureKeyboardRows::build(in).last()[1].text, "АБВ");
        in.alphabetKey = false;
        in.emailField = true;
        in.returnKey = SecureKeyboardRows::ReturnKey::next;
        rows = SecureKeyboardRows::build(in);
        // In an email field the at key replaces the comma at the same weight; with the alphabet
        // key gone, the space bar is back at 50.
        QCOMPARE(describe(rows.last()), "layout:15 at:10 space:50 period:10 return:15");
        QCOMPARE(rows.last()[4].icon, "arrow_forward");
    }

    void placedKeysFillTheAreaAndAreHit()
    {
        // A layout without a number row and with four letter rows: its first
        // letter row takes the first-row height.
        auto in = english();
        in.numberRow = false;
        in.letterRows.prepend(QString("1 2 3 4 5 6 7 8 9 0").split(' '));
        auto rows = SecureKeyboardRows::build(in);
        QCOMPARE(rows.size(), 5);
        // The total weight of 100 is spread over a width of 1000, so one unit is 10 wide. The
        // first row is 129.5 high and the four others 150 each, which puts the bottom edge at
        // 729.5.
        SecureKeyboardRows::place(rows, 1000, 129.5, 150);
        QCOMPARE(rows[0][0].rect, QRectF(0, 0, 100, 129.5));
        QCOMPARE(rows[4].last().rect.bottom(), 129.5 + 4 * 150);
        QCOMPARE(rows[4].last().rect.right(), 1000.0);
        // y = 300 falls in the third row, which runs from 279.5 to 429.5. Its spacer covers x from
        // 0 to 50 and "a" covers 50 to 150, so 120 hits "a".
        QCOMPARE(SecureKeyboardRows::keyAt(rows, QPointF(120, 300))->id, "a");
        // Over the middle row's spacer: no key.
        QVERIFY(!SecureKeyboardRows::keyAt(rows, QPointF(20, 300)));
        // The bottom row starts at 579.5, and the space bar runs from x = 250 to 750. At y = 800
        // the point is below the last row, and the lookup gives null.
        QCOMPARE(SecureKeyboardRows::keyAt(rows, QPointF(500, 700))->id, "space");
        QVERIFY(!SecureKeyboardRows::keyAt(rows, QPointF(500, 800)));
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestSecureKeyboardRows)
#include "tst_secure_keyboard_rows.moc"
