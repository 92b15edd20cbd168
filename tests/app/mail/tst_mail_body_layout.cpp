#include "app/mail/editor/engine/mail_body_layout.h"
#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/editor/engine/mail_text_overlays.h"
#include "app/mail/editor/states/mail_body_text.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "tests/support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace mervanta;

namespace mail_body_layout_test {

// A body of `paragraphs` lines "Paragraph N of the report", a link in
// the last one.
MailDelta longBody(int paragraphs)
{
    MailDelta body;
    for (int i = 1; i <= paragraphs; ++i)
        body.insert(QStringLiteral("Paragraph %1 of the report\n").arg(i));
    body.insert(QStringLiteral("The end: "));
    body.insert(QStringLiteral("site"), {{QStringLiteral("link"), QStringLiteral("https://example.org")}});
    body.insert(QStringLiteral("\n"));
    return body;
}

// A document under the body layout at a width, loaded as the view loads it.
struct Body {
    explicit Body(const MailDelta& delta, double width = 400)
    {
        text.setDocumentMargin(0);
        layout = new MailBodyLayout(&text);
        text.setTextWidth(width);
        style.format.pixels = 16;
        mailLoadTextDocument(text, delta, style);
    }

    // The block numbers that hold a text layout.
    QList<int> laidOut() const
    {
        QList<int> numbers;
        for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
            if (MailBodyLayout::existingLayout(block))
                numbers.append(block.blockNumber());
        }
        return numbers;
    }

    // The block numbers whose box reaches into [top, bottom].
    QList<int> within(double top, double bottom) const
    {
        QList<int> numbers;
        for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
            const QRectF box = layout->blockBoundingRect(block);
            if (box.bottom() >= top && box.top() <= bottom)
                numbers.append(block.blockNumber());
        }
        return numbers;
    }

    void measureAll()
    {
        while (layout->measureAhead(50'000'000)) {
        }
    }

    QTextDocument text;
    MailBodyLayout* layout = nullptr;
    MailTextStyle style;
};

class MailBodyLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Only the lines that reach into the shown band hold a text layout; a
    // band moved gives the earlier lines' layouts back, and measuring the
    // rest ahead keeps none of theirs.
    void onlyShownLinesAreLaidOut_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<bool>("any");
        QTest::newRow("the start") << 0.0 << 300.0 << true;
        QTest::newRow("the middle") << 20000.0 << 20600.0 << true;
        QTest::newRow("one line high") << 5000.0 << 5001.0 << true;
        QTest::newRow("past the end") << 1e7 << 1e7 + 300 << false;
    }
    void onlyShownLinesAreLaidOut()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(bool, any);
        Body body(longBody(2000));
        QCOMPARE(body.text.blockCount(), 2001);
        QCOMPARE(body.laidOut(), QList<int>());
        body.measureAll();
        QCOMPARE(body.laidOut(), QList<int>());

        body.layout->show(top, bottom);
        const QList<int> shown = body.within(top, bottom);
        QCOMPARE(!shown.isEmpty(), any);
        QVERIFY(shown.size() < 40);
        QCOMPARE(body.laidOut(), shown);
        QCOMPARE(body.layout->laidOutBlocks(), shown.size());
        for (int number : shown) {
            const QTextBlock block = body.text.findBlockByNumber(number);
            QVERIFY(block.layout()->lineCount() > 0);
            QCOMPARE(block.layout()->position().y(), body.layout->blockBoundingRect(block).top());
        }
        QCOMPARE(body.layout->shownBlocks(top, bottom).size(), shown.size());

        // Another band: only its lines are laid out.
        body.layout->show(1000, 1300);
        QCOMPARE(body.laidOut(), body.within(1000, 1300));
    }

    // Heights are measured from the top, a budget at a time: the lines
    // shown at the start keep their place while the rest is measured, and
    // in the end the document is as tall as its measured lines.
    void heightsAreMeasuredAhead()
    {
        Body body(longBody(3000), 300);
        body.layout->show(0, 400);
        const QTextBlock fifth = body.text.findBlockByNumber(5);
        const double fifthTop = body.layout->blockBoundingRect(fifth).top();
        int rounds = 0;
        while (body.layout->measureAhead(0))
            ++rounds;
        QVERIFY2(rounds > 100, "one line a round at the least budget");
        QVERIFY(body.layout->allMeasured());
        QCOMPARE(body.layout->blockBoundingRect(fifth).top(), fifthTop);
        QCOMPARE(body.laidOut(), body.within(0, 400));

        double sum = 0;
        for (QTextBlock block = body.text.begin(); block.isValid(); block = block.next()) {
            const QRectF box = body.layout->blockBoundingRect(block);
            QCOMPARE(box.top(), sum);
            sum += box.height();
        }
        QCOMPARE(body.layout->documentSize().height(), sum);
        // Each measured height is the one the line has when laid out.
        const QTextBlock last = body.text.lastBlock();
        const double measured = body.layout->blockBoundingRect(last).height();
        body.layout->show(sum - 10, sum);
        QCOMPARE(body.layout->blockBoundingRect(last).height(), measured);
    }

    // A point hits the character under it, on a line laid out or not (a
    // line not laid out is laid out for the moment and given back); a link
    // is found under the pointer only over its text.
    void hitTestsAndLinks()
    {
        MailDelta delta = longBody(500);
        delta.insert(QStringLiteral("right to left \u05E9\u05DC\u05D5\u05DD"));
        delta.insert(QStringLiteral("\n"), {{QStringLiteral("direction"), QStringLiteral("rtl")}});
        Body body(delta);
        body.measureAll();
        body.layout->show(0, 300);
        const QString whole = body.text.toPlainText();
        struct Case {
            const char* word;
            QString link;
        };
        const QList<Case> cases = {
            {"Paragraph 3 ", QString()},
            {"Paragraph 250 ", QString()},
            {"site", QStringLiteral("https://example.org")},
            {"\u05DC", QString()},
        };
        for (const Case& row : cases) {
            const QString word = QString::fromUtf8(row.word);
            const int position = int(whole.indexOf(word)) + 1;
            QVERIFY2(position > 0, row.word);
            const QRectF caret = body.layout->caretRect(position);
            QVERIFY2(caret.height() > 10, row.word);
            const QRectF next = body.layout->caretRect(position + 1);
            const QPointF middle((caret.x() + next.x()) / 2, caret.center().y());
            const int hit = body.layout->hitTest(middle, Qt::ExactHit);
            QVERIFY2(hit == position || hit == position + 1, qPrintable(word + QString::number(hit)));
            QCOMPARE(body.layout->linkAt(middle), row.link);
            QCOMPARE(body.laidOut(), body.within(0, 300));
        }
        // Right to left: the Hebrew word runs leftwards, the line's text
        // sits at the right edge.
        const int hebrew = int(whole.indexOf(QChar(0x05E9)));
        QVERIFY(body.layout->caretRect(hebrew).x() > body.layout->caretRect(hebrew + 3).x());
        const int lineStart = body.text.lastBlock().position();
        QVERIFY(body.layout->caretRect(lineStart).x() > 300);
        // Beside a link's text, or below the last line, there is no link.
        const QRectF site = body.layout->caretRect(int(whole.indexOf(QStringLiteral("site"))));
        QCOMPARE(body.layout->linkAt(QPointF(390, site.center().y())), QString());
        QCOMPARE(body.layout->hitTest(QPointF(10, body.layout->documentSize().height() + 5), Qt::ExactHit), -1);
    }

    // Over a long body laid out only at its start, the list markers are
    // numbered over every line and each sits on its own line's place; the
    // quote bars are as tall as their lines; where the lines are shown the
    // markers sit at their laid out first lines.
    void markersAndQuoteBarsOverALongBody()
    {
        MailDelta delta = longBody(800);
        const QJsonObject ordered{{QStringLiteral("list"), QStringLiteral("ordered")}};
        const QJsonObject quoted{{QStringLiteral("mail-quote"), true}};
        for (int i = 1; i <= 300; ++i) {
            delta.insert(QStringLiteral("Item %1").arg(i));
            delta.insert(QStringLiteral("\n"), ordered);
        }
        delta.insert(QStringLiteral("Between\n"));
        for (int i = 1; i <= 3; ++i) {
            delta.insert(QStringLiteral("Quoted %1").arg(i));
            delta.insert(QStringLiteral("\n"), quoted);
        }
        delta.insert(QStringLiteral("Again"));
        delta.insert(QStringLiteral("\n"), ordered);
        Body body(delta);
        body.layout->show(0, 300);

        const auto check = [&](const char* when) {
            const QList<MailListMarker> markers = mailListMarkers(body.text, body.style.format);
            QCOMPARE(markers.size(), 301);
            QCOMPARE(markers.first().text, QStringLiteral("1."));
            QCOMPARE(markers.at(299).text, QStringLiteral("300."));
            QCOMPARE(markers.last().text, QStringLiteral("1."));
            int index = 0;
            for (QTextBlock block = body.text.begin(); block.isValid(); block = block.next()) {
                if (mailLineAttributes(block).value(QLatin1String("list")).toString().isEmpty())
                    continue;
                const QRectF box = body.layout->blockBoundingRect(block);
                const MailListMarker& marker = markers.at(index++);
                QVERIFY2(marker.leading.top() >= box.top() && marker.leading.bottom() <= box.bottom() + 0.01,
                         when);
                QCOMPARE(marker.leading.right(), body.layout->firstLineRect(block).left());
            }
            const QList<QRectF> bars = mailQuoteBarRects(body.text, 4, false);
            QCOMPARE(bars.size(), 3);
            const QTextBlock firstQuoted = body.text.findBlock(int(body.text.toPlainText().indexOf("Quoted 1")));
            QCOMPARE(bars.first().top(), body.layout->blockBoundingRect(firstQuoted).top());
            QCOMPARE(bars.first().height(), body.layout->blockBoundingRect(firstQuoted).height());
            QCOMPARE(bars.at(1).top(), bars.first().bottom());
        };
        check("estimated");
        body.measureAll();
        check("measured");
        const QTextBlock item = body.text.findBlock(int(body.text.toPlainText().indexOf("Item 150")));
        const QRectF box = body.layout->blockBoundingRect(item);
        body.layout->show(box.top(), box.bottom());
        check("shown");
        const QTextLayout* laid = MailBodyLayout::existingLayout(item);
        QVERIFY(laid && laid->lineCount() > 0);
        QCOMPARE(body.layout->firstLineRect(item).left(), laid->position().x() + laid->lineAt(0).x());
    }

    // Lines added, changed and removed keep one height per line: the lines
    // before a change keep theirs, those after follow, the changed ones
    // are measured again; a laid out line that changed gives its layout
    // back until shown again.
    void changesKeepOneHeightPerLine()
    {
        Body body(longBody(200));
        body.measureAll();
        body.layout->show(0, 200);
        const double tenth = body.layout->blockBoundingRect(body.text.findBlockByNumber(10)).top();
        const double height = body.layout->documentSize().height();

        // Three lines more in the shown band.
        QTextCursor cursor(&body.text);
        cursor.setPosition(body.text.findBlockByNumber(2).position());
        cursor.insertText(QStringLiteral("one\ntwo\nthree\n"));
        QCOMPARE(body.text.blockCount(), 204);
        const double line = body.layout->blockBoundingRect(body.text.findBlockByNumber(0)).height();
        QVERIFY(body.layout->blockBoundingRect(body.text.findBlockByNumber(13)).top() > tenth);
        body.measureAll();
        QCOMPARE(body.layout->blockBoundingRect(body.text.findBlockByNumber(13)).top(), tenth + 3 * line);
        QCOMPARE(body.layout->documentSize().height(), height + 3 * line);
        body.layout->show(0, 200);
        QCOMPARE(body.laidOut(), body.within(0, 200));

        // The lines removed again, and lines appended at the end as a long
        // body's pieces come.
        cursor.setPosition(body.text.findBlockByNumber(2).position());
        cursor.setPosition(body.text.findBlockByNumber(5).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCOMPARE(body.text.blockCount(), 201);
        mailAppendToTextDocument(body.text, longBody(100), body.style);
        QCOMPARE(body.text.blockCount(), 302);
        body.measureAll();
        QCOMPARE(body.layout->blockBoundingRect(body.text.findBlockByNumber(10)).top(), tenth);
        body.layout->show(0, 200);
        QCOMPARE(body.laidOut(), body.within(0, 200));

        // A narrower width measures every line again: more lines wrap.
        body.text.setTextWidth(120);
        QCOMPARE(body.laidOut(), QList<int>());
        body.measureAll();
        QVERIFY(body.layout->documentSize().height() > 1.5 * (height + 100 * line));
    }

    // The body's text item selects, copies and reads the whole text, also
    // the lines that were never laid out (it has no window here, so none
    // is).
    void selectionReachesLinesNeverLaidOut()
    {
        MailEditorState state;
        MailBodyText text;
        text.setEditorState(&state);
        text.setWidth(400);
        const MailDelta delta = longBody(1500);
        state.load(delta);
        QString whole;
        for (const MailDeltaOp& op : delta.ops())
            whole += op.text;
        whole.chop(1);
        QCOMPARE(text.length(), whole.size());
        QCOMPARE(text.text(), whole);
        QCOMPARE(text.laidOutLines(), 0);

        text.selectAll();
        QCOMPARE(text.selectedText(), whole);
        text.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
        const int from = int(whole.indexOf(QStringLiteral("Paragraph 700 ")));
        const int to = int(whole.indexOf(QStringLiteral("Paragraph 1400 ")));
        text.select(to, from);
        QCOMPARE(text.selectionStart(), from);
        QCOMPARE(text.selectionEnd(), to);
        QCOMPARE(text.selectedText(), whole.mid(from, to - from));
        QCOMPARE(text.laidOutLines(), 0);
        // A point of a line never shown reads its position and link.
        const QRectF site = text.positionToRectangle(int(whole.indexOf(QStringLiteral("site"))) + 1);
        QCOMPARE(text.linkAt(site.x() + 2, site.center().y()), QStringLiteral("https://example.org"));
        QCOMPARE(text.positionAt(site.x() + 0.1, site.center().y()), int(whole.indexOf(QStringLiteral("site"))) + 1);
        QCOMPARE(text.laidOutLines(), 0);
        // A selection past a shortened body is cut to it.
        state.load(longBody(3));
        QVERIFY(text.selectionEnd() <= text.length());
    }
};

} // namespace mail_body_layout_test

using mail_body_layout_test::MailBodyLayoutTest;
MERVANTA_TEST_MAIN(MailBodyLayoutTest)

#include "tst_mail_body_layout.moc"
