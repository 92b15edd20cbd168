#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/editor/engine/mail_text_overlays.h"
#include "tests/support/test_registry.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace mervanta;

namespace mail_text_overlays_test {

MailDelta document(const QByteArray& json)
{
    const std::optional<MailDelta> parsed = MailDelta::fromJson(QJsonDocument::fromJson(json).array());
    if (!parsed)
        qFatal("bad document in test: %s", json.constData());
    return *parsed;
}

// The marks whose line lies in the block.
QList<MailMark> marksIn(const QList<MailMark>& marks, const QTextDocument& text, const QTextBlock& block)
{
    const QRectF box = text.documentLayout()->blockBoundingRect(block);
    QList<MailMark> found;
    for (const MailMark& mark : marks)
        if (mark.lineTop >= box.top() - 0.01 && mark.lineBottom <= box.bottom() + 0.01)
            found.append(mark);
    return found;
}

QString glyphs(const QList<MailMark>& marks)
{
    QString text;
    for (const MailMark& mark : marks)
        text.append(mark.glyph);
    return text;
}

// What the painters in front of a mail editor are given to draw, computed
// from a laid-out document: formatting marks and list markers.
class MailTextOverlaysTest : public QObject {
    Q_OBJECT

private slots:
    // A 12-pixel line and a 24-pixel line in one body: each mark is 0.75 of
    // its own line's height, so the larger line's marks are larger; only
    // spaces and line ends get one (a tab and a no-break space do not).
    void marksFollowTheirLine()
    {
        QTextDocument text;
        text.setTextWidth(600);
        MailTextStyle style;
        style.format.pixels = 12;
        mailLoadTextDocument(text,
                             document("[{\"insert\":\"a b\\tc\\u00a0d\\n\"},"
                                      "{\"insert\":\"large words\",\"attributes\":{\"size\":\"24\"}},"
                                      "{\"insert\":\"\\n\"},"
                                      "{\"insert\":\"\\t\\u00a0\\n\"}]"),
                             style);
        const QSizeF size = text.documentLayout()->documentSize();
        const QList<MailMark> marks = mailFormattingMarkPositions(text, 0, size.height());

        const QTextBlock small = text.begin();
        const QTextBlock large = small.next();
        const QTextBlock blank = large.next();
        const QList<MailMark> smallMarks = marksIn(marks, text, small);
        const QList<MailMark> largeMarks = marksIn(marks, text, large);
        const QList<MailMark> blankMarks = marksIn(marks, text, blank);
        // "·" for the one space, "¶" for the line end; the tab and the
        // no-break space get nothing, and a line of only those shows its
        // line end alone.
        QCOMPARE(glyphs(smallMarks), QStringLiteral("\u00B7\u00B6"));
        QCOMPARE(glyphs(largeMarks), QStringLiteral("\u00B7\u00B6"));
        QCOMPARE(glyphs(blankMarks), QStringLiteral("\u00B6"));
        QCOMPARE(marks.size(), 5);

        const auto expectMarks = [](const QList<MailMark>& lineMarks, int pixels) {
            QFont font(QStringLiteral("Roboto"));
            font.setPixelSize(pixels);
            const double fontHeight = QFontMetricsF(font).height();
            for (const MailMark& mark : lineMarks) {
                const double lineHeight = mark.lineBottom - mark.lineTop;
                QCOMPARE(mark.size, 0.75 * lineHeight);
                // The line is the one of that text size.
                QVERIFY2(std::abs(lineHeight - fontHeight) <= 1.5,
                         qPrintable(QStringLiteral("line %1, font %2").arg(lineHeight).arg(fontHeight)));
            }
        };
        expectMarks(smallMarks, 12);
        expectMarks(largeMarks, 24);
        QVERIFY(largeMarks.at(0).size > 1.8 * smallMarks.at(0).size);
        QVERIFY(largeMarks.at(0).lineTop >= smallMarks.at(0).lineBottom);

        // The space's mark lies between "a" and "b", the line end's after
        // the line's text.
        const QTextLine smallLine = small.layout()->lineAt(0);
        const double left = small.layout()->position().x();
        QVERIFY(smallMarks.at(0).x > left + smallLine.cursorToX(1));
        QVERIFY(smallMarks.at(0).x < left + smallLine.cursorToX(2));
        QVERIFY(smallMarks.at(1).x > left + smallLine.naturalTextWidth());
        const QTextLine largeLine = large.layout()->lineAt(0);
        QVERIFY(largeMarks.at(1).x > large.layout()->position().x() + largeLine.naturalTextWidth());
    }

    // Only lines that reach into the visible band get marks.
    void marksOnlyInTheVisibleBand()
    {
        QTextDocument text;
        text.setTextWidth(600);
        MailTextStyle style;
        mailLoadTextDocument(text, document(R"([{"insert":"one two\nthree four\nfive six\n"}])"), style);
        const QRectF second = text.documentLayout()->blockBoundingRect(text.begin().next());
        const QList<MailMark> marks = mailFormattingMarkPositions(text, second.top() + 1, second.bottom() - 1);
        QCOMPARE(glyphs(marks), QStringLiteral("\u00B7\u00B6"));
        for (const MailMark& mark : marks) {
            QVERIFY(mark.lineTop >= second.top() - 0.01);
            QVERIFY(mark.lineBottom <= second.bottom() + 0.01);
        }
        QVERIFY(mailFormattingMarkPositions(text, -100, -1).isEmpty());
    }

    // A quoted list (its lines carry "mail-quote") is indented one
    // paragraph font size more than an unquoted one, and its markers move
    // with it and are marked quoted (the painter draws those in the
    // secondary colour); right to left, they move the other way.
    void quotedListMarkers_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("pixels");
        QTest::newRow("left to right, 16 px") << false << 16;
        QTest::newRow("left to right, 20 px") << false << 20;
        QTest::newRow("right to left, 16 px") << true << 16;
    }
    void quotedListMarkers()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(int, pixels);
        QTextDocument text;
        text.setTextWidth(600);
        MailTextStyle style;
        style.format.pixels = pixels;
        style.format.bullet = EmailBulletStyle::disc;
        const QByteArray direction = rightToLeft ? R"(,"direction":"rtl")" : "";
        const QByteArray plainItem = R"({"list":"bullet")" + direction + "}";
        const QByteArray quotedItem = R"({"list":"bullet","mail-quote":true)" + direction + "}";
        mailLoadTextDocument(text,
                             document(R"([{"insert":"plain"},{"insert":"\n","attributes":)" + plainItem +
                                      R"(},{"insert":"text\n"},{"insert":"quoted"},{"insert":"\n","attributes":)" +
                                      quotedItem + "}]"),
                             style);
        text.documentLayout()->documentSize();
        const QList<MailListMarker> markers = mailListMarkers(text, style.format);
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers.at(0).text, QStringLiteral("\u2022"));
        QCOMPARE(markers.at(1).text, QStringLiteral("\u2022"));
        QVERIFY(!markers.at(0).quoted);
        QVERIFY(markers.at(1).quoted);
        const double shift = markers.at(1).leading.x() - markers.at(0).leading.x();
        QCOMPARE(shift, rightToLeft ? -double(pixels) : double(pixels));
        QCOMPARE(markers.at(1).leading.width(), markers.at(0).leading.width());

        // The quoted line's text starts that much further in, right after
        // its marker's room.
        QTextBlock quoted = text.begin().next().next();
        const QTextLine line = quoted.layout()->lineAt(0);
        const double origin = quoted.layout()->position().x();
        if (rightToLeft)
            QCOMPARE(markers.at(1).leading.left(), origin + line.x() + line.width());
        else
            QCOMPARE(markers.at(1).leading.right(), origin + line.x());
    }
};

} // namespace mail_text_overlays_test

using mail_text_overlays_test::MailTextOverlaysTest;
MERVANTA_TEST_MAIN(MailTextOverlaysTest)
#include "tst_mail_text_overlays.moc"
