#pragma once

// The bridge between a mail delta document and the QTextDocument that a
// text editor shows: loading a document, reading a range of it back as
// delta operations, applying a change in one edit block, and setting
// attributes on a range. Every line is one text block whose block format
// carries its line attributes; every run carries its attributes in its
// character format; an image or divider is one object character. Positions
// and lengths match one to one (UTF-16 units, an embed counts 1, the
// document's last block ends with the body's final "\n").
//
// What the text looks like (fonts, sizes, colours, margins) is derived from
// the attributes, and only the attributes are read back, so a document
// reads back exactly as it was loaded. Nothing here loads a resource: an
// image is drawn by the mail editor's own object handler from its data URI.

#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_format.h"

#include <QColor>
#include <QJsonObject>
#include <QTextFormat>

class QTextBlock;
class QTextCharFormat;
class QTextBlockFormat;
class QTextDocument;

namespace mervanta {

namespace MailTextProperty {
// The run's delta attributes (a QVariantMap) in a character format.
inline constexpr int inlineAttributes = QTextFormat::UserProperty + 0x4d10;
// The line's delta attributes (a QVariantMap) in a block format.
inline constexpr int lineAttributes = QTextFormat::UserProperty + 0x4d11;
// The embed's value ({"image": src} or {"divider": "hr"}) of an object
// character.
inline constexpr int embed = QTextFormat::UserProperty + 0x4d12;
} // namespace MailTextProperty

// The object type of every embed character (one handler draws both kinds).
inline constexpr int mailEmbedObjectType = QTextFormat::UserObject + 0x4d;

// The look of a mail document: its typography and the theme's colours.
struct MailTextStyle {
    MailFormat format;
    QColor text = Qt::black;
    QColor secondary = Qt::darkGray;
    QColor link = Qt::blue;
    QColor codeBackground = QColor(0xf0, 0xf0, 0xf0);

    // The left indent of a list line of indent level 0 (its marker's room).
    double listIndent() const { return format.pixels * 2.0; }
    // The extra left indent of a quoted line, room for its bar.
    double quoteIndent() const { return format.pixels; }
};

// Draws the editor's families that are not installed with one that is
// (Montserrat, Source Sans 3 and Noto Sans as DejaVu Sans, Merriweather and
// Lora as DejaVu Serif, Roboto Mono as DejaVu Sans Mono). Documents and
// stored HTML keep the chosen name. Done once per process.
void mailInstallFontSubstitutions();

// The characters [from, to) of a document.
MailDelta mailDeltaSlice(const MailDelta& document, qsizetype from, qsizetype to);

// Replaces the text document's content by `body` (not undoable). Text that
// QTextDocument would take as block separators ("\r", U+2029, U+FDD0,
// U+FDD1) is loaded as spaces, so that positions stay one to one; the body
// as loaded is returned.
MailDelta mailLoadTextDocument(QTextDocument& document, const MailDelta& body, const MailTextStyle& style);
// Appends whole lines after the last line of a document that
// mailLoadTextDocument loaded (not undoable): `lines` starts a new line and
// its final line end stands for the document's last line from then on. The
// lines as appended are returned (made loadable as in mailLoadTextDocument,
// a missing final line end added). Loading a body in pieces this way gives
// the document that loading it whole gives.
MailDelta mailAppendToTextDocument(QTextDocument& document, const MailDelta& lines, const MailTextStyle& style);
// Reads a document in pieces of whole lines, in order, copying only what
// each piece holds.
class MailLineReader {
public:
    MailLineReader() = default;
    explicit MailLineReader(MailDelta document);

    bool atEnd() const { return m_op >= m_document.ops().size(); }
    // The next lines, up to the first line end at or after `size`
    // characters (a longer line whole); at the end, what is left.
    MailDelta next(qsizetype size);

private:
    MailDelta m_document;
    qsizetype m_op = 0;
    // Where the next piece starts in the text of operation m_op.
    qsizetype m_offset = 0;
};
// The characters [from, to) as delta operations (to −1: the end).
MailDelta mailReadTextDocument(const QTextDocument& document, qsizetype from = 0, qsizetype to = -1);
// Applies a change in one edit block. A change that does not fit the
// document (reaching past its end) is applied as far as it fits.
void mailApplyToTextDocument(QTextDocument& document, const MailDelta& change, const MailTextStyle& style);
// Gives every line and run its look again (after the style changed).
void mailRestyleTextDocument(QTextDocument& document, const MailTextStyle& style);

// Whether an attribute belongs to a line (set on its "\n") rather than a run.
bool mailIsLineAttribute(const QString& key);

// The look of a run with the given attributes in a line with the given
// attributes, carrying the run's attributes.
QTextCharFormat mailCharFormat(const QJsonObject& attributes, const QJsonObject& line, const MailTextStyle& style);
// The look of a line with the given attributes, carrying them.
QTextBlockFormat mailBlockFormat(const QJsonObject& line, const MailTextStyle& style);
QJsonObject mailLineAttributes(const QTextBlock& block);
// Whether a line is quoted ("blockquote" or "mail-quote").
bool mailIsQuotedLine(const QJsonObject& line);

} // namespace mervanta
