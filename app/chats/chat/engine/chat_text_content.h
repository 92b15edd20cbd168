#pragma once

#include <QColor>
#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// What a text bubble shows of a message: the text trimmed, its links as
// clickable runs, and a reserve at the end that keeps the last line clear
// of the footer (padlock, time, tick) drawn over the bubble's bottom end.
// A peer's text is never read as markup: every run is escaped and only the
// links become anchors. Only the text's first BoundedText::bubbleLength
// units are escaped and scanned for links, whatever its length.
class ChatTextContent {
public:
    // No-break spaces reserved after the text: 24 for own messages, 18 for
    // received ones, 11 more when the message was edited.
    static int reserveSpaces(bool outgoing, bool edited);
    // A space followed by reserveSpaces no-break spaces.
    static QString reserve(bool outgoing, bool edited);
    // The trimmed text with its reserve as styled text: escaped plain runs,
    // links as anchors to chatLinkTarget in `linkColor`, line breaks kept,
    // no-break spaces (the reserve's too) as entities so they keep their
    // width. Of a longer text only its first part is shown (`cut` says that
    // `text` is already such a part); a link that may go on past the cut is
    // shown as plain text, since its whole address is not known.
    static QString markup(const QString& text, bool outgoing, bool edited, const QColor& linkColor,
                          bool cut = false);
    // The first part of a message that a bubble shows: at most
    // BoundedText::bubbleLength units of the trimmed text.
    static QString shownPart(const QString& text);
    // The trimmed text with every run of white space made one space, for
    // one-line quotations; of a long text its first
    // BoundedText::previewLength units, with an ellipsis.
    static QString oneLine(const QString& text);
    // What copying a selection of the shown text gives: its line breaks as
    // "\n", its no-break spaces as spaces and, when the selection reaches
    // the end of the shown text, without the reserve (the message itself
    // never ends in white space).
    static QString copiedText(const QString& selected, bool reachesEnd);
    // Whether the text, shown as one paragraph, runs right to left: its
    // first letter of a strong direction is Arabic, Hebrew or the like. Its
    // last line, with the reserve, then ends at the bubble's left.
    static bool rightToLeft(const QString& text);
    // Whether the italic face of `family`, with the fonts Qt falls back on,
    // has a glyph for every letter of `text`. Where no italic face carries
    // the script (Arabic on most systems), italics would draw missing-glyph
    // boxes; such a text is then drawn upright.
    static bool italicDraws(const QString& text, const QString& family);
};

// ChatTextContent for the views.
class ChatTextSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatText)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString markup(const QString& text, bool outgoing, bool edited, const QColor& linkColor,
                               bool cut = false) const
    {
        return ChatTextContent::markup(text, outgoing, edited, linkColor, cut);
    }
    Q_INVOKABLE QString oneLine(const QString& text) const { return ChatTextContent::oneLine(text); }
    Q_INVOKABLE bool rightToLeft(const QString& text) const { return ChatTextContent::rightToLeft(text); }
    Q_INVOKABLE bool italicDraws(const QString& text, const QString& family) const
    {
        return ChatTextContent::italicDraws(text, family);
    }
    // Puts ChatTextContent::copiedText on the clipboard as plain text.
    Q_INVOKABLE void copy(const QString& selected, bool reachesEnd) const;
    // The height the first `lines` lines of a text view's document take
    // when laid out `width` wide; the whole document's when it has no more.
    Q_INVOKABLE qreal linesHeight(QQuickTextDocument* document, int lines, qreal width) const;
};

} // namespace mervanta
