/*
 * Finds links in plain text with one regular expression, then trims what the expression takes too
 * much of. The pattern's tail runs to the next white space, so findUrls cuts closing punctuation
 * off each match before reporting its range. chatLinkTarget is a separate step that gives a found
 * link a scheme when it has none.
 */
#include "app/chats/chat/engine/chat_url_matcher.h"

#include <QRegularExpression>

namespace mervanta {

namespace {

// Host labels: letters and digits, hyphens only inside.
#define MERVANTA_LABEL "[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?"
#define MERVANTA_TAIL "(?::\\d+)?(?:[/?#][^\\s]*)?"

const QRegularExpression& linkPattern()
{
    // Compiled once, kept for the life of the process.
    static const QRegularExpression pattern(
        QStringLiteral(
            "https?://(?:www\\.)?" MERVANTA_LABEL "(?:\\." MERVANTA_LABEL ")*\\.[a-zA-Z]{2,}" MERVANTA_TAIL
            "|www\\." MERVANTA_LABEL "(?:\\." MERVANTA_LABEL ")*\\.[a-zA-Z]{2,}" MERVANTA_TAIL
            "|(?<![/@\\w.])" MERVANTA_LABEL "(?:\\." MERVANTA_LABEL ")*"
            "\\.(?:com|org|net|edu|gov|mil|int|io|dev|co|me|info|biz|app|tech|xyz|site|online|store|blog|cloud|ai|gg"
            "|tv|ly|us|uk|ca|au|de|fr|it|es|nl|br|mx|jp|kr|cn|ru|in|za|nz|ie|se|no|fi|dk|pl|pt|be|ch|at)\\b"
            MERVANTA_TAIL),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

#undef MERVANTA_LABEL
#undef MERVANTA_TAIL

bool isTrailingPunctuation(QChar c)
{
    static const QString closing = QStringLiteral(".,;:!?)]}'\">");
    return closing.contains(c);
}

} // namespace

QList<UrlMatch> findUrls(const QString& text)
{
    QList<UrlMatch> found;
    QRegularExpressionMatchIterator it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString link = match.captured(0);
        qsizetype end = match.capturedEnd(0);
        // The end moves with the text, so the range still covers exactly the link:
        // "example.com/a)." loses the full stop, then the bracket, and its end drops by two.
        while (!link.isEmpty() && isTrailingPunctuation(link.back())) {
            link.chop(1);
            --end;
        }
        if (!link.isEmpty())
            found.append({match.capturedStart(0), end, link});
    }
    return found;
}

QString chatLinkTarget(const QString& link)
{
    if (link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return link;
    return QStringLiteral("https://") + link;
}

} // namespace mervanta
