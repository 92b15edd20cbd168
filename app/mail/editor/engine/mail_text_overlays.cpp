/*
 * Walks the blocks of a laid out text document and computes what is drawn around its text: marks
 * for spaces and line ends, bars for quotes, and markers for list lines. Each function makes one
 * pass from the first block and keeps nothing between calls, so results go stale once the text or
 * its layout changes. Geometry comes from the document's layout, while quotes and lists are
 * recognised by the line attributes stored in the block format.
 */
#include "app/mail/editor/engine/mail_text_overlays.h"

#include "app/mail/editor/engine/mail_body_layout.h"
#include "app/mail/editor/engine/mail_list_markers.h"
#include "app/mail/editor/engine/mail_text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace mervanta {

QList<MailMark> mailFormattingMarkPositions(const QTextDocument& document, double top, double bottom)
{
    QList<MailMark> marks;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        if (box.bottom() < top)
            continue;
        // Blocks are taken to run from top to bottom, so the first one below the range ends the
        // walk.
        if (box.top() > bottom)
            break;
        const QTextLayout* text = block.layout();
        if (!text || text->lineCount() == 0)
            continue;
        const QString content = block.text();
        const auto mark = [&](QChar glyph, int offset, bool lineEnd) {
            const QTextLine line = text->lineForTextPosition(offset);
            if (!line.isValid())
                return;
            const QPointF origin = text->position();
            const double lineTop = origin.y() + line.y();
            const double lineBottom = lineTop + line.height();
            // A wrapped block can reach far outside the range, so each of its lines is tested
            // again here.
            if (lineBottom < top || lineTop > bottom)
                return;
            // A space's mark sits halfway between the caret places before and after it: with 40
            // and 44 it is centred on 42. The mean also holds where the text runs right to left.
            double x = origin.x() + line.cursorToX(offset);
            if (!lineEnd)
                x = (x + origin.x() + line.cursorToX(offset + 1)) / 2;
            else
                x += 1;
            marks.append({glyph, 0.75 * line.height(), x, lineTop, lineBottom});
        };
        for (int i = 0; i < content.size(); ++i) {
            if (content.at(i) == u' ')
                mark(QChar(0x00B7), i, false);
        }
        // The offset just past the last character lies in the last line, so an empty block still
        // gets its mark, at offset 0.
        mark(QChar(0x00B6), int(content.size()), true);
    }
    return marks;
}

QList<QRectF> mailQuoteBarRects(const QTextDocument& document, double width, bool rightToLeft)
{
    QList<QRectF> bars;
    if (width <= 0)
        return bars;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double margin = document.documentMargin();
    // The text width is −1 while none is set, so the larger of it and the laid out width gives the
    // right edge.
    const double right = std::max(document.textWidth(), layout->documentSize().width()) - margin;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!mailIsQuotedLine(mailLineAttributes(block)))
            continue;
        const QRectF box = layout->blockBoundingRect(block);
        const double x = rightToLeft ? right - width : margin;
        bars.append(QRectF(x, box.top(), width, box.height()));
    }
    return bars;
}

QList<MailListMarker> mailListMarkers(const QTextDocument& document, const MailFormat& format)
{
    QList<MailListMarker> markers;
    const auto* body = qobject_cast<const MailBodyLayout*>(document.documentLayout());
    QList<int> counts;
    QList<QString> kinds;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QJsonObject line = mailLineAttributes(block);
        const QString list = line.value(QLatin1String("list")).toString();
        if (list.isEmpty()) {
            counts.clear();
            kinds.clear();
            continue;
        }
        const int level = std::clamp(line.value(QLatin1String("indent")).toInt(), 0, 8);
        // Shrinking the list forgets the deeper levels, so a nested list starts at 1 again under
        // the next item. Lines at levels 0, 1, 1, 0, 1 of one kind get the numbers 1, 1, 2, 2, 1.
        counts.resize(level + 1);
        kinds.resize(level + 1);
        // A level just added has an empty kind, which differs from `list`, so its count starts at
        // 0 too.
        if (kinds[level] != list)
            counts[level] = 0;
        kinds[level] = list;
        const int number = ++counts[level];
        // The line has been counted by now, so one without a marker still uses up its number.
        const std::optional<QString> text = mailListMarker(list, format, number);
        if (!text)
            continue;
        QRectF first;
        if (body) {
            // A body laid out only where shown: lines elsewhere get their
            // marker from their place and margins, without a text layout.
            first = body->firstLineRect(block);
        } else {
            const QTextLayout* textLayout = block.layout();
            if (!textLayout || textLayout->lineCount() == 0)
                continue;
            const QTextLine line = textLayout->lineAt(0);
            first = QRectF(textLayout->position() + QPointF(line.x(), line.y()), QSizeF(line.width(), line.height()));
        }
        const bool rightToLeft = block.blockFormat().layoutDirection() == Qt::RightToLeft;
        const double lead = format.pixels * 2.0;
        // The room lies before the text in reading direction: with 16 pixel text it is 32 wide,
        // ending at the line's left edge, or starting at its right edge in a right to left block.
        const double start = rightToLeft ? first.right() : first.left() - lead;
        markers.append({*text, QRectF(start, first.top(), lead, first.height()), mailIsQuotedLine(line),
                        double(format.pixels)});
    }
    return markers;
}

} // namespace mervanta
