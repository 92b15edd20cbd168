#pragma once

#include <QList>
#include <QString>

namespace mervanta {

// One link found in a chat text: [start, end) in UTF-16 code units and the
// link's text.
struct UrlMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;

    friend bool operator==(const UrlMatch&, const UrlMatch&) = default;
};

// The links of a chat text, in text order and without overlaps: addresses
// with an http or https scheme, addresses beginning with "www.", and bare
// host names whose last label is one of a fixed list of common endings.
// Letter case is ignored. Trailing punctuation that usually closes a
// sentence or a bracket is not part of a link. E-mail addresses, file names
// and version numbers are not links.
QList<UrlMatch> findUrls(const QString& text);

// The address a link opens: the link itself when it starts with "http://"
// or "https://" in any letter case, else "https://" followed by it.
QString chatLinkTarget(const QString& link);

} // namespace mervanta
