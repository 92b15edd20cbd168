/*
 * Turns link text into the one URL it may open, or none, by parsing it, reading it again as a web
 * address when it lacks a scheme, and then checking the scheme.
 */
#include "app/mail/editor/engine/mail_link_target.h"

namespace mervanta {

std::optional<QUrl> mailLinkTarget(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme().isEmpty()) {
        url = QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so its path is checked instead.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace mervanta
