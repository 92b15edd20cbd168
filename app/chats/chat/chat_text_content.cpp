#include "app/chats/chat/chat_text_content.h"

#include "app/chats/chat/chat_url_matcher.h"

#include <QRegularExpression>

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

QString ChatTextContent::markup(const QString& text, bool outgoing, bool edited, const QColor& linkColor)
{
    const QString trimmed = text.trimmed();
    QString out;
    qsizetype at = 0;
    for (const UrlMatch& link : findUrls(trimmed)) {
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

QString ChatTextContent::oneLine(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return text.trimmed().replace(whiteSpace, QStringLiteral(" "));
}

} // namespace mervanta
