#pragma once

// What the painters in front of a mail editor draw, computed from the laid
// out text document: the formatting marks ("·" for a space, "¶" for a line
// end, each 0.75 of its line's height), the quote bars of quoted lines and
// the markers of list lines. Coordinates are the document's.

#include "app/mail/engine/mail_format.h"

#include <QList>
#include <QRectF>
#include <QString>

class QTextDocument;

namespace mervanta {

struct MailMark {
    QChar glyph;
    // The glyph's font size in pixels (0.75 of its line's height).
    double size = 0;
    // A space's mark is centred on x; a line end's starts at x.
    double x = 0;
    // The top and bottom of the line that holds the mark.
    double lineTop = 0;
    double lineBottom = 0;
};

// The marks of the spaces (U+0020) and line ends whose lines reach into
// [top, bottom]; no other white space gets one.
QList<MailMark> mailFormattingMarkPositions(const QTextDocument& document, double top, double bottom);

// One bar per quoted line ("blockquote" or "mail-quote"), at the left edge
// of the text (the right edge right to left), as high as the line.
QList<QRectF> mailQuoteBarRects(const QTextDocument& document, double width, bool rightToLeft);

struct MailListMarker {
    QString text;
    // The room before the line's text: the marker is drawn at its top and
    // end.
    QRectF leading;
    bool quoted = false;
    double pixelSize = 16;
};

// The markers of the list lines: numbered per indent level; a line that is
// no list item, or a list of another kind on the same level, starts again.
QList<MailListMarker> mailListMarkers(const QTextDocument& document, const MailFormat& format);

} // namespace mervanta
