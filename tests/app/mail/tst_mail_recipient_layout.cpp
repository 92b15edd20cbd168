/*
 * Checks the pure geometry behind a recipient row: where label, field and actions go, how chips
 * and the text input flow inside the field, and how large the suggestion list may be. The row and
 * flow checks are table driven: a _data slot fills columns, and QTest then runs the slot of the
 * same name once per row, which fetches its inputs by column name and compares the results with
 * the remaining columns. The other slots build their input by hand, either to record how the
 * layout calls back for the field's height or to push sizes past their limits.
 */
#include "app/mail/recipients/engine/mail_recipient_layout.h"
#include "tests/support/test_registry.h"

#include <QTest>

using namespace mervanta;

namespace mail_recipient_layout_test {

// With this label and three of these buttons in a 600 wide row, the field gets 600 - 40 - 3 * 40 =
// 440 on one line and 600 - 40 - 40 = 520 beside a stacked column, which is 120 high.
const QSizeF label(40, 40);
const QSizeF button(40, 40);

// Ignores the width it is asked for, so a row of the table meets the same field height whether the
// layout measures for the column or for one line. The height is captured by value because the
// returned function outlives the parameter.
std::function<qreal(qreal)> constantHeight(qreal height)
{
    return [height](qreal) { return height; };
}

} // namespace mail_recipient_layout_test

using namespace mail_recipient_layout_test;

Q_DECLARE_METATYPE(QList<QRectF>)

class MailRecipientLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Cells must have exactly the type of their column, hence 600.0 and not 600 for a qreal. The
    // actions column follows the order of the input, not the order on screen: on one line the
    // picker comes first in the list yet sits at x = 560, after the others at 480 and 520.
    void rowLayout_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("actionCount");
        QTest::addColumn<qreal>("fieldHeight");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<QRectF>("field");
        // First action (picker), then the further ones.
        QTest::addColumn<QList<QRectF>>("actions");
        QTest::addColumn<qreal>("height");

        // One line of chips: Cc, Bcc, then the picker last at the end edge.
        QTest::newRow("to, one line") << 600.0 << 3 << 40.0 << false << false << QRectF(40, 0, 440, 40)
                                      << QList<QRectF>{{560, 0, 40, 40}, {480, 0, 40, 40}, {520, 0, 40, 40}}
                                      << 40.0;
        // Just below the column's height the actions stay on one line,
        // centred in the row.
        QTest::newRow("to, below the stack") << 600.0 << 3 << 119.0 << false << false << QRectF(40, 0, 440, 119)
                                             << QList<QRectF>{{560, 39.5, 40, 40}, {480, 39.5, 40, 40},
                                                              {520, 39.5, 40, 40}}
                                             << 119.0;
        // As high as the column: the picker on top, the field two buttons
        // wider, the column centred.
        QTest::newRow("to, stacked") << 600.0 << 3 << 126.0 << false << true << QRectF(40, 0, 520, 126)
                                     << QList<QRectF>{{560, 3, 40, 40}, {560, 43, 40, 40}, {560, 83, 40, 40}}
                                     << 126.0;
        // A field 200 high would clear any column of buttons, but a single action has nothing to
        // stack. It is centred instead, at (200 - 40) / 2 = 80.
        QTest::newRow("cc never stacks") << 600.0 << 1 << 200.0 << false << false << QRectF(40, 0, 520, 200)
                                         << QList<QRectF>{{560, 80, 40, 40}} << 200.0;
        // 100 - 40 - 3 * 40 is negative, so the field's width stops at 0. The actions keep their
        // size and are still counted back from the end edge, which puts the second one at -20,
        // outside the row.
        QTest::newRow("too narrow") << 100.0 << 3 << 40.0 << false << false << QRectF(40, 0, 0, 40)
                                    << QList<QRectF>{{60, 0, 40, 40}, {-20, 0, 40, 40}, {20, 0, 40, 40}} << 40.0;
        // Mirrored as x = 600 - left - width: the field at 40 with width 440 lands on 120, and the
        // picker at 560 lands on 0.
        QTest::newRow("rtl, one line") << 600.0 << 3 << 40.0 << true << false << QRectF(120, 0, 440, 40)
                                       << QList<QRectF>{{0, 0, 40, 40}, {80, 0, 40, 40}, {40, 0, 40, 40}} << 40.0;
        QTest::newRow("rtl, stacked") << 600.0 << 3 << 126.0 << true << true << QRectF(40, 0, 520, 126)
                                      << QList<QRectF>{{0, 3, 40, 40}, {0, 43, 40, 40}, {0, 83, 40, 40}} << 126.0;
    }

    void rowLayout()
    {
        QFETCH(qreal, width);
        QFETCH(int, actionCount);
        QFETCH(qreal, fieldHeight);
        QFETCH(bool, rightToLeft);

        MailRecipientRowInput input;
        input.width = width;
        input.label = label;
        input.actions = QList<QSizeF>(actionCount, button);
        input.fieldHeight = constantHeight(fieldHeight);
        input.rightToLeft = rightToLeft;
        const MailRecipientRowLayout layout = layoutMailRecipientRow(input);

        QTEST(layout.stacked, "stacked");
        QTEST(layout.field, "field");
        QTEST(layout.actions, "actions");
        QTEST(layout.size.height(), "height");
        QCOMPARE(layout.size.width(), width);
        // The label has no column because it depends only on the direction: it stays at the top of
        // the start edge, even in rows 126 or 200 high where the actions are centred.
        QCOMPARE(layout.label, rightToLeft ? QRectF(width - 40, 0, 40, 40) : QRectF(0, 0, 40, 40));
    }

    // The field's height depends on its width: the row asks for the one
    // column width first and for the one line width only when it does not
    // stack, and lays the field out at the width it keeps.
    void fieldMeasuredAtTheWidthItKeeps()
    {
        // Records each width the layout asks for, in order; comparing the whole list also fails on
        // an extra or repeated measurement.
        QList<qreal> asked;
        MailRecipientRowInput input;
        input.width = 600;
        input.label = label;
        input.actions = {button, button, button};
        // Wide enough at 520 for one line, wrapped below.
        input.fieldHeight = [&asked](qreal width) {
            asked.append(width);
            return width >= 520 ? 40.0 : 126.0;
        };
        // At 520 the field is 40 high, less than the column's 120, so the row does not stack and
        // asks again at 440. The answer there is 126, which would be enough to stack, but the
        // decision is not taken again.
        const MailRecipientRowLayout layout = layoutMailRecipientRow(input);
        QCOMPARE(asked, (QList<qreal>{520, 440}));
        QVERIFY(!layout.stacked);
        QCOMPARE(layout.field, QRectF(40, 0, 440, 126));
        QCOMPARE(layout.size.height(), 126.0);
    }

    // Actions are at most 40 high and the row's width wide; the row keeps
    // to its height range.
    void actionsAndRowAreBounded()
    {
        MailRecipientRowInput input;
        input.width = 300;
        input.label = QSizeF(40, 20);
        // One action is too high and the other too wide: 40x56 becomes 40x40 and 500x30 becomes
        // 300x30. Together with the label they leave the field no width.
        input.actions = {QSizeF(40, 56), QSizeF(500, 30)};
        input.fieldHeight = constantHeight(10);
        input.minHeight = 0;
        input.maxHeight = 36;
        const MailRecipientRowLayout layout = layoutMailRecipientRow(input);
        QCOMPARE(layout.actions.at(0).size(), QSizeF(40, 40));
        QCOMPARE(layout.actions.at(1).size(), QSizeF(300, 30));
        QCOMPARE(layout.field.width(), 0.0);
        // The 40 high action alone would need more than 36, so the upper bound wins over the
        // content.
        QCOMPARE(layout.size.height(), 36.0);

        // Label and field height carry over from above. The content is now 40 high at most, so the
        // lower bound of 48 decides.
        input.actions = {button};
        input.minHeight = 48;
        input.maxHeight = 100;
        QCOMPARE(layoutMailRecipientRow(input).size.height(), 48.0);
    }

    // The last item is the text input, the ones before it are chips. The rows show a gap of 6 both
    // between items and between lines, and an input that is 240 wide beside or below chips, less
    // if the field is narrower.
    void flowLayout_data()
    {
        QTest::addColumn<QList<QSizeF>>("items");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QList<QRectF>>("placed");
        QTest::addColumn<qreal>("height");

        const QSizeF chip(100, 32);
        const QSizeF input(10, 40);
        QTest::newRow("input alone takes the width")
            << QList<QSizeF>{input} << 400.0 << false << QList<QRectF>{{0, 0, 400, 40}} << 40.0;
        QTest::newRow("chip and input on one line, centred across")
            << QList<QSizeF>{chip, input} << 400.0 << false << QList<QRectF>{{0, 4, 100, 32}, {106, 0, 240, 40}}
            << 40.0;
        // After two chips the input would start at 212 and end at 452, past 400, so it moves to a
        // second line at 32 + 6 = 38. It stays 240 wide there; only an input without chips fills
        // the field.
        QTest::newRow("input wraps")
            << QList<QSizeF>{chip, chip, input} << 400.0 << false
            << QList<QRectF>{{0, 0, 100, 32}, {106, 0, 100, 32}, {0, 38, 240, 40}} << 78.0;
        QTest::newRow("long chip cut at 340")
            << QList<QSizeF>{QSizeF(900, 32), input} << 500.0 << false
            << QList<QRectF>{{0, 0, 340, 32}, {0, 38, 240, 40}} << 78.0;
        QTest::newRow("narrow field cuts chip and input to its width")
            << QList<QSizeF>{QSizeF(900, 32), input} << 200.0 << false
            << QList<QRectF>{{0, 0, 200, 32}, {0, 38, 200, 40}} << 78.0;
        QTest::newRow("rtl mirrors")
            << QList<QSizeF>{chip, input} << 400.0 << true << QList<QRectF>{{300, 4, 100, 32}, {54, 0, 240, 40}}
            << 40.0;
        // Widths shrink to 0 but heights and the line break remain, so the height is still 32 + 6
        // + 40 = 78.
        QTest::newRow("zero width") << QList<QSizeF>{chip, input} << 0.0 << false
                                    << QList<QRectF>{{0, 0, 0, 32}, {0, 38, 0, 40}} << 78.0;
    }

    void flowLayout()
    {
        QFETCH(QList<QSizeF>, items);
        QFETCH(qreal, width);
        QFETCH(bool, rightToLeft);
        const MailRecipientFlowLayout layout = layoutMailRecipientFlow(items, width, rightToLeft);
        QTEST(layout.items, "placed");
        QTEST(layout.height, "height");
    }

    // An unset optional means the width is not known, which differs from a width of 0. With both
    // known, the result is the larger of the field's width and the span capped at 360: 120 and 300
    // give 300, 480 and 600 give 480.
    void suggestionList_data()
    {
        QTest::addColumn<std::optional<qreal>>("fieldWidth");
        QTest::addColumn<std::optional<qreal>>("span");
        QTest::addColumn<qreal>("width");

        QTest::newRow("field not laid out") << std::optional<qreal>() << std::optional<qreal>() << 360.0;
        QTest::newRow("field outside a row") << std::optional<qreal>(120) << std::optional<qreal>() << 120.0;
        QTest::newRow("narrow field, wide row: 360") << std::optional<qreal>(120) << std::optional<qreal>(700)
                                                     << 360.0;
        QTest::newRow("narrow field reaches the row's end")
            << std::optional<qreal>(120) << std::optional<qreal>(300) << 300.0;
        QTest::newRow("wide field keeps its width") << std::optional<qreal>(480) << std::optional<qreal>(600)
                                                    << 480.0;
    }

    void suggestionList()
    {
        QFETCH(std::optional<qreal>, fieldWidth);
        QFETCH(std::optional<qreal>, span);
        QTEST(mailSuggestionListWidth(fieldWidth, span), "width");
    }

    // The height is the smallest of the content, 280 and the room available, and does not go below
    // 0 when that room is negative.
    void suggestionListHeight()
    {
        QCOMPARE(mailSuggestionListHeight(4 * 56, 1000), 224.0);
        QCOMPARE(mailSuggestionListHeight(400, 1000), 280.0);
        QCOMPARE(mailSuggestionListHeight(224, 150), 150.0);
        QCOMPARE(mailSuggestionListHeight(224, -20), 0.0);
    }
};

MERVANTA_TEST_APPLESS_MAIN(MailRecipientLayoutTest)
#include "tst_mail_recipient_layout.moc"
