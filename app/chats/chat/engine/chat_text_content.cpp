#include "app/chats/chat/engine/chat_text_content.h"

#include "app/chats/chat/engine/chat_url_matcher.h"
#include "app/utils/bounded_text.h"

#include <QClipboard>
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace mervanta {

namespace {

// A no-break space in styled text. Written as the entity: styled text
// collapses a run of white space, no-break spaces (U+00A0) included, into
// one space, so only the entity keeps its width.
const QLatin1String kNoBreakSpace("&nbsp;");

// Escapes a plain run for styled text; line breaks become <br>, and runs of
// spaces keep their width.
QString escapedRun(QStringView run)
{
    QString out = run.toString().toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    out.replace(QChar(0x00A0), kNoBreakSpace);
    out.replace(QLatin1String("  "), QLatin1String(" ") + kNoBreakSpace);
    out.replace(QLatin1Char('\t'), QString(kNoBreakSpace).repeated(4));
    return out;
}

} // namespace

int ChatTextContent::reserveSpaces(bool outgoing, bool edited)
{
    return (outgoing ? 24 : 18) + (edited ? 11 : 0);
}

QString ChatTextContent::reserve(bool outgoing, bool edited)
{
    return QLatin1Char(' ') + QString(reserveSpaces(outgoing, edited), QChar(0x00A0));
}

QString ChatTextContent::shownPart(const QString& text)
{
    return BoundedText::prefix(QStringView(text).trimmed(), BoundedText::bubbleLength).toString();
}

QString ChatTextContent::markup(const QString& text, bool outgoing, bool edited, const QColor& linkColor, bool cut)
{
    const QStringView whole = QStringView(text).trimmed();
    const QString trimmed = BoundedText::prefix(whole, BoundedText::bubbleLength).toString();
    cut = cut || trimmed.size() < whole.size();
    QString out;
    qsizetype at = 0;
    for (const UrlMatch& link : findUrls(trimmed)) {
        // Nothing but non-space characters up to the cut: the address may go
        // on in the part not shown.
        const QStringView after = QStringView(trimmed).sliced(link.end);
        if (cut && std::none_of(after.begin(), after.end(), [](QChar c) { return c.isSpace(); }))
            break;
        out += escapedRun(QStringView(trimmed).mid(at, link.start - at));
        out += QStringLiteral("<a href=\"%1\"><font color=\"%2\">%3</font></a>")
                   .arg(chatLinkTarget(link.text).toHtmlEscaped(), linkColor.name(QColor::HexRgb),
                        escapedRun(link.text));
        at = link.end;
    }
    out += escapedRun(QStringView(trimmed).mid(at));
    out += QLatin1Char(' ') + QString(kNoBreakSpace).repeated(reserveSpaces(outgoing, edited));
    return out;
}

bool ChatTextContent::rightToLeft(const QString& text)
{
    // The shown part is one block (line breaks become <br>), laid out in
    // the direction of its first strong letter, as QString reads it.
    return shownPart(text).isRightToLeft();
}

bool ChatTextContent::italicDraws(const QString& text, const QString& family)
{
    QFont font(family);
    font.setItalic(true);
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        if (std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end())
            return false;
    }
    return true;
}

QString ChatTextContent::oneLine(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return BoundedText::shortened(QStringView(text).trimmed()).replace(whiteSpace, QStringLiteral(" "));
}

QString ChatTextContent::copiedText(const QString& selected, bool reachesEnd)
{
    QString text = selected;
    if (reachesEnd) {
        qsizetype end = text.size();
        while (end > 0 && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QChar(0x00A0)))
            --end;
        text.truncate(end);
    }
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

void ChatTextSingleton::copy(const QString& selected, bool reachesEnd) const
{
    const QString text = ChatTextContent::copiedText(selected, reachesEnd);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

qreal ChatTextSingleton::linesHeight(QQuickTextDocument* document, int lines, qreal width) const
{
    if (!document || !document->textDocument() || width <= 0)
        return 0;
    // A copy laid out at `width`: the view's own document may be between
    // two layouts, and laying it out here would change the view while its
    // bindings run.
    const std::unique_ptr<QTextDocument> copy(document->textDocument()->clone());
    copy->setTextWidth(width);
    const qreal whole = copy->size().height();
    int seen = 0;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            if (++seen == lines) {
                const QTextLine line = layout->lineAt(i);
                return layout->position().y() + line.y() + line.height();
            }
        }
    }
    return whole;
}

} // namespace mervanta

#include "moc_chat_text_content.cpp"
