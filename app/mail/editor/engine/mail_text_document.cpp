/*
 * Carries mail deltas into a QTextDocument and back. A line becomes a block, and an embed becomes
 * one placeholder character. The delta attributes are kept as custom properties, inline ones in
 * the character formats and those of a line end in the block format; everything else in a format
 * is only a look worked out from them and a MailTextStyle. Reading uses the stored properties
 * alone, so restyling does not alter the mail. A block's separator counts as one character, like
 * the line end it stands for, so positions are the same on both sides.
 */
#include "app/mail/editor/engine/mail_text_document.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <utility>

namespace mervanta {

namespace mail_text_document_detail {

const QString kNewline = QStringLiteral("\n");

// Setting an invalid variant clears a property, so text without attributes has a format without
// the property rather than one holding an empty map.
QVariant stored(const QJsonObject& attributes)
{
    return attributes.isEmpty() ? QVariant() : QVariant(attributes.toVariantMap());
}

QJsonObject attributesOf(const QTextFormat& format, int property)
{
    const QVariant value = format.property(property);
    return value.isValid() ? QJsonObject::fromVariantMap(value.toMap()) : QJsonObject();
}

// Characters QTextCursor::insertText would turn into block separators.
QString loadable(QString text)
{
    // Line feeds are not among these, as the callers split the text at them. Each separator
    // becomes one space, which keeps the length and thus all later positions.
    const auto separator = [](QChar c) {
        return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
    };
    // Read without writing first: a text without separators stays shared
    // with the body it came from (a long mail's text is not copied again).
    const QChar* begin = std::as_const(text).constData();
    const QChar* first = std::find_if(begin, begin + text.size(), separator);
    if (first == begin + text.size())
        return text;
    // Calling data() may copy the shared text, so the place found is carried over as an offset and
    // not as a pointer.
    for (QChar* c = text.data() + (first - begin); c != text.data() + text.size(); ++c) {
        if (separator(*c))
            *c = u' ';
    }
    return text;
}

// Numbers may come as JSON numbers or as text. Whatever does not parse as a whole gives 0, for
// example "12px", and mailCharFormat takes a size of 0 as not given.
double number(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? parsed : 0;
}

// An invalid colour stands for "none given"; the callers test isValid() and then keep their own
// default.
QColor colour(const QJsonValue& value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text.size() > 32)
        return {};
    return QColor::fromString(text);
}

struct Run {
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

// The runs of a block within [from, to), taken before any of them changes
// (changing a format moves the block's fragments).
QList<Run> runsOf(const QTextBlock& block, qsizetype from, qsizetype to)
{
    QList<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const qsizetype start = std::max<qsizetype>(from, fragment.position());
        const qsizetype end = std::min<qsizetype>(to, fragment.position() + fragment.length());
        if (start < end)
            runs.append({int(start), int(end), fragment.charFormat()});
    }
    return runs;
}

// `format` for a run that was `old`: an embed stays the same embed.
QTextCharFormat keepingEmbed(QTextCharFormat format, const QTextCharFormat& old)
{
    // setCharFormat replaces the whole format, and a fresh one from mailCharFormat has neither
    // property. Without this copy a restyled picture would become a plain placeholder character
    // and be read back as text.
    if (old.objectType() == mailEmbedObjectType) {
        format.setObjectType(mailEmbedObjectType);
        format.setProperty(MailTextProperty::embed, old.property(MailTextProperty::embed));
    }
    return format;
}

// Gives the runs of a block the look of their attributes and their line's.
void restyleRuns(QTextCursor& cursor, const QTextBlock& block, const MailTextStyle& style)
{
    const QJsonObject line = mailLineAttributes(block);
    // Leaves out the block's separator, whose attributes are in the block format.
    const qsizetype end = block.position() + block.length() - 1;
    for (const Run& run : runsOf(block, block.position(), end)) {
        const QTextCharFormat format = keepingEmbed(
            mailCharFormat(attributesOf(run.format, MailTextProperty::inlineAttributes), line, style), run.format);
        // The comparison includes the stored attributes as well as the look, so only runs that
        // really differ are edited.
        if (format == run.format)
            continue;
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

// The block format has to be set first, because restyleRuns reads the line's attributes back from
// the block. The cursor may be left inside the line with a run selected, so a caller that goes on
// inserting must place it again.
void setLine(QTextCursor& cursor, const QTextBlock& block, const QJsonObject& line, const MailTextStyle& style)
{
    cursor.setPosition(block.position());
    cursor.setBlockFormat(mailBlockFormat(line, style));
    restyleRuns(cursor, block, style);
}

QTextCharFormat embedFormat(const QJsonObject& embed, const QJsonObject& attributes, const QJsonObject& line,
                            const MailTextStyle& style)
{
    // The embed's data lives in the format only; the character in the text is the same for all
    // embeds.
    QTextCharFormat format = mailCharFormat(attributes, line, style);
    format.setObjectType(mailEmbedObjectType);
    format.setProperty(MailTextProperty::embed, embed.toVariantMap());
    return format;
}

// Inserts text at the cursor in the look of its attributes and the line
// that holds it.
void insertRun(QTextCursor& cursor, const QString& text, const QJsonObject& attributes, const MailTextStyle& style)
{
    cursor.insertText(loadable(text), mailCharFormat(attributes, mailLineAttributes(cursor.block()), style));
}

// Inserts a line end carrying `line` at the cursor: the text before it
// becomes a line of its own with those attributes, the text after it keeps
// the line it was in.
void insertLineEnd(QTextCursor& cursor, const QJsonObject& line, const MailTextStyle& style)
{
    const QTextBlock before = cursor.block();
    // Splitting "ab|cd" gives the new block the old line's format, so "cd" keeps its attributes.
    // The block with "ab" is then fetched as the one before it and gets those of the new line end.
    cursor.insertBlock(before.blockFormat(), before.charFormat());
    const QTextBlock after = cursor.block();
    setLine(cursor, after.previous(), line, style);
    // setLine has moved the cursor; text that follows belongs at the start of the second part.
    cursor.setPosition(after.position());
}

// The attributes `change` over the line ends and runs of [from, to).
void formatRange(QTextDocument& document, QTextCursor& cursor, qsizetype from, qsizetype to,
                 const QJsonObject& change, const MailTextStyle& style)
{
    // Line ends are only collected during the walk and changed after it. The positions stay valid
    // because formatting does not alter lengths, and setLine then gives the runs the look of the
    // new line attributes.
    QList<int> lineEnds;
    for (QTextBlock block = document.findBlock(int(from)); block.isValid() && block.position() < to;
         block = block.next()) {
        const QJsonObject line = mailLineAttributes(block);
        for (const Run& run : runsOf(block, from, to)) {
            const QJsonObject attributes =
                mailComposeAttributes(attributesOf(run.format, MailTextProperty::inlineAttributes), change, false);
            cursor.setPosition(run.start);
            cursor.setPosition(run.end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(keepingEmbed(mailCharFormat(attributes, line, style), run.format));
        }
        // A line changes only when the range covers its separator. For a block at 10 with length 6
        // that is position 15: [10, 15) formats the text alone, [10, 16) the line too.
        const int blockEnd = block.position() + block.length() - 1;
        if (blockEnd >= from && blockEnd < to)
            lineEnds.append(blockEnd);
    }
    for (int lineEnd : lineEnds) {
        const QTextBlock block = document.findBlock(lineEnd);
        setLine(cursor, block, mailComposeAttributes(mailLineAttributes(block), change, false), style);
    }
}

} // namespace mail_text_document_detail

void mailInstallFontSubstitutions()
{
    // The static makes the block run on the first call only. Qt turns to the substitute when the
    // named family is not installed; serif and monospaced families get one of their own kind.
    static const bool installed = [] {
        QFont::insertSubstitution(QStringLiteral("Montserrat"), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("Source Sans 3"), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("Merriweather"), QStringLiteral("DejaVu Serif"));
        QFont::insertSubstitution(QStringLiteral("Lora"), QStringLiteral("DejaVu Serif"));
        QFont::insertSubstitution(QStringLiteral("Roboto Mono"), QStringLiteral("DejaVu Sans Mono"));
        return true;
    }();
    Q_UNUSED(installed);
}

bool mailIsLineAttribute(const QString& key)
{
    static const std::array<QLatin1String, 8> keys{
        QLatin1String("header"), QLatin1String("list"),      QLatin1String("code-block"), QLatin1String("align"),
        QLatin1String("direction"), QLatin1String("indent"), QLatin1String("blockquote"), QLatin1String("mail-quote")};
    return std::find(keys.cbegin(), keys.cend(), key) != keys.cend();
}

// Presence alone counts, whatever the value is.
bool mailIsQuotedLine(const QJsonObject& line)
{
    return line.contains(QLatin1String("blockquote")) || line.contains(QLatin1String("mail-quote"));
}

QJsonObject mailLineAttributes(const QTextBlock& block)
{
    return mail_text_document_detail::attributesOf(block.blockFormat(), MailTextProperty::lineAttributes);
}

QTextCharFormat mailCharFormat(const QJsonObject& attributes, const QJsonObject& line, const MailTextStyle& style)
{
    using namespace mail_text_document_detail;
    QTextCharFormat format;
    // This property is what mailReadTextDocument gives back. The settings below are look only, so
    // the bold of a header or the underline of a link does not turn into an attribute of the text.
    format.setProperty(MailTextProperty::inlineAttributes, stored(attributes));

    const bool code = attributes.contains(QLatin1String("code")) || line.contains(QLatin1String("code-block"));
    // A font given for the run wins over the monospaced one for code, and that one over the mail's
    // font.
    QString family = attributes.value(QLatin1String("font")).toString();
    if (family.isEmpty())
        family = code ? QStringLiteral("Roboto Mono") : style.format.font;
    format.setFontFamilies(QStringList{family});

    double pixels = number(attributes.value(QLatin1String("size")));
    const int header = int(number(line.value(QLatin1String("header"))));
    // A size outside 0 to 400 counts as not given, and the header's factor on the mail's size
    // applies instead. At 16 pixels header 2 gives 24, and header 3 gives 18.72, rounded to 19. A
    // usable size is taken as it is, without the factor.
    if (pixels <= 0 || pixels > 400) {
        static const std::array<double, 6> scale{2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
        pixels = style.format.pixels * (header >= 1 && header <= 6 ? scale[header - 1] : 1.0);
    }
    format.setProperty(QTextFormat::FontPixelSize, int(std::lround(pixels)));
    if (header >= 1 && header <= 6)
        format.setFontWeight(QFont::Bold);
    // This can only add weight: a false "bold" leaves a header line bold.
    if (attributes.value(QLatin1String("bold")).toBool())
        format.setFontWeight(QFont::Bold);
    if (attributes.value(QLatin1String("italic")).toBool())
        format.setFontItalic(true);
    if (attributes.value(QLatin1String("underline")).toBool())
        format.setFontUnderline(true);
    if (attributes.value(QLatin1String("strike")).toBool())
        format.setFontStrikeOut(true);
    const QString script = attributes.value(QLatin1String("script")).toString();
    if (script == QLatin1String("sub"))
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (script == QLatin1String("super"))
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);

    // Later choices override earlier ones: the normal text colour, the quote's colour, the run's
    // own colour and last the link colour, so a link keeps its look even when a colour is given.
    QColor foreground = style.text;
    if (mailIsQuotedLine(line) || attributes.contains(QLatin1String("mail-quote")))
        foreground = style.secondary;
    const QColor given = colour(attributes.value(QLatin1String("color")));
    if (given.isValid())
        foreground = given;
    const QString link = attributes.value(QLatin1String("link")).toString();
    if (!link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(link);
        format.setFontUnderline(true);
        foreground = style.link;
    }
    format.setForeground(foreground);
    const QColor background = colour(attributes.value(QLatin1String("background")));
    // Only inline code is shaded here; a code-block line gets its background from mailBlockFormat.
    if (background.isValid())
        format.setBackground(background);
    else if (attributes.contains(QLatin1String("code")))
        format.setBackground(style.codeBackground);
    return format;
}

QTextBlockFormat mailBlockFormat(const QJsonObject& line, const MailTextStyle& style)
{
    using namespace mail_text_document_detail;
    QTextBlockFormat format;
    // Keeps the line's attributes for mailLineAttributes, which the restyling and the reading
    // depend on.
    format.setProperty(MailTextProperty::lineAttributes, stored(line));
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);

    // A missing or unreadable indent is 0, and one above 8 is cut to 8, which bounds the margin.
    const int indent = std::clamp(int(number(line.value(QLatin1String("indent")))), 0, 8);
    const bool list = !line.value(QLatin1String("list")).toString().isEmpty();
    // A list line stands one step deeper than a plain line of the same indent: at indent 2 that is
    // three steps against two.
    double left = list ? style.listIndent() * (indent + 1) : style.listIndent() * indent;
    if (mailIsQuotedLine(line))
        left += style.quoteIndent();
    const bool rightToLeft = line.value(QLatin1String("direction")).toString() == QLatin1String("rtl");
    // Lines written from right to left are indented from the right, where they start.
    if (rightToLeft) {
        format.setLayoutDirection(Qt::RightToLeft);
        format.setRightMargin(left);
    } else {
        format.setLeftMargin(left);
    }
    const QString align = line.value(QLatin1String("align")).toString();
    if (align == QLatin1String("center"))
        format.setAlignment(Qt::AlignHCenter);
    else if (align == QLatin1String("right"))
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (align == QLatin1String("justify"))
        format.setAlignment(Qt::AlignJustify);
    else
        format.setAlignment(Qt::AlignLeading);
    if (line.contains(QLatin1String("code-block")))
        format.setBackground(style.codeBackground);
    if (line.contains(QLatin1String("header")))
        format.setHeadingLevel(std::clamp(int(number(line.value(QLatin1String("header")))), 0, 6));
    return format;
}

// Positions count in the document's units, with `to` left out. Of "hello" (bold) and "world", the
// slice [3, 8) is "lo" in bold and "wor"; an empty or reversed range gives an empty delta.
MailDelta mailDeltaSlice(const MailDelta& document, qsizetype from, qsizetype to)
{
    MailDelta slice;
    qsizetype at = 0;
    for (const MailDeltaOp& op : document.ops()) {
        const qsizetype length = op.length();
        const qsizetype start = std::max(from, at);
        const qsizetype end = std::min(to, at + length);
        if (start < end) {
            if (op.isEmbed())
                slice.insertEmbed(op.embed, op.attributes);
            else
                slice.insert(op.text.mid(start - at, end - start), op.attributes);
        }
        at += length;
        if (at >= to)
            break;
    }
    return slice;
}

namespace mail_text_document_detail {

// The document's inserts made loadable, ending with a line end.
MailDelta loadableLines(const MailDelta& body)
{
    MailDelta loaded;
    for (const MailDeltaOp& op : body.ops()) {
        if (!op.isInsert())
            continue;
        if (op.isEmbed())
            loaded.insertEmbed(op.embed, op.attributes);
        else
            loaded.insert(loadable(op.text), op.attributes);
    }
    // Tested on the result and not on the body, whose last operations may have been skipped. An
    // empty body becomes a single line end without attributes, matching the one block that an
    // empty QTextDocument has.
    if (loaded.ops().isEmpty() || loaded.ops().constLast().isEmbed()
        || !loaded.ops().constLast().text.endsWith(u'\n'))
        loaded.insert(kNewline);
    return loaded;
}

// Inserts `loaded` (loadable, ending with a line end) at the cursor, which
// stands at the start of the document's last block, still empty: that
// block takes the first line and, in the end, the last one.
void insertLines(QTextCursor& cursor, const MailDelta& loaded, const MailTextStyle& style)
{
    const QList<MailDeltaOp>& ops = loaded.ops();
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const MailDeltaOp& op = ops[i];
        if (op.isEmbed()) {
            // A line's attributes come with its line end, after its content, so runs and embeds go
            // in with an empty line first. setLine restyles them once the line end is reached,
            // directly or through insertLineEnd.
            cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                              embedFormat(op.embed, op.attributes, {}, style));
            continue;
        }
        const bool lastOp = i == ops.size() - 1;
        qsizetype start = 0;
        // The start may equal the size after a closing line end; that round finds nothing more and
        // leaves the loop.
        while (start <= op.text.size()) {
            const qsizetype end = op.text.indexOf(u'\n', start);
            const QString run = op.text.mid(start, (end < 0 ? op.text.size() : end) - start);
            if (!run.isEmpty())
                cursor.insertText(run, mailCharFormat(op.attributes, {}, style));
            if (end < 0)
                break;
            // The document's last block already supplies the last line end, so only its attributes
            // are set. "a\nb\n" thus splits once, after "a", and gives two blocks; splitting at
            // the end too would leave an empty third one.
            if (lastOp && end == op.text.size() - 1)
                setLine(cursor, cursor.block(), op.attributes, style);
            else
                insertLineEnd(cursor, op.attributes, style);
            start = end + 1;
        }
    }
}

} // namespace mail_text_document_detail

MailDelta mailLoadTextDocument(QTextDocument& document, const MailDelta& body, const MailTextStyle& style)
{
    using namespace mail_text_document_detail;
    const MailDelta loaded = loadableLines(body);
    const bool undo = document.isUndoRedoEnabled();
    // Loading is not a step the user can undo. Switching undo off also clears the steps of the
    // former content, and the earlier setting is put back at the end.
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The first block stands for the body's last line; it gets its
    // attributes once that line end is read.
    insertLines(cursor, loaded, style);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    // The text as it was really loaded, with separators replaced and the closing line end added;
    // its positions match the QTextDocument, which those of the body need not do.
    return loaded;
}

MailDelta mailAppendToTextDocument(QTextDocument& document, const MailDelta& lines, const MailTextStyle& style)
{
    using namespace mail_text_document_detail;
    const MailDelta loaded = loadableLines(lines);
    const bool undo = document.isUndoRedoEnabled();
    // As in loading, the appended lines cannot be undone, and the undo steps recorded so far are
    // dropped.
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // The last block's line ends here (it keeps its attributes); the new
    // last block takes the appended lines.
    cursor.movePosition(QTextCursor::End);
    // The split gives the new last block a copy of the old line's attributes. That is temporary,
    // since insertLines ends by setting those of the last appended line.
    insertLineEnd(cursor, mailLineAttributes(cursor.block()), style);
    insertLines(cursor, loaded, style);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    return loaded;
}

MailLineReader::MailLineReader(MailDelta document)
    : m_document(std::move(document))
{
}

// Hands out the document piece by piece; m_op and m_offset remember where the last call stopped.
// Lines are not cut, so a piece may pass the size: with size 4, "ab\ncdef\ngh\n" gives
// "ab\ncdef\n" and then "gh\n". An empty piece means that everything has been read.
MailDelta MailLineReader::next(qsizetype size)
{
    MailDelta piece;
    qsizetype length = 0;
    const QList<MailDeltaOp>& ops = m_document.ops();
    while (m_op < ops.size()) {
        const MailDeltaOp& op = ops[m_op];
        // An embed counts as one unit and does not end a piece, even at the size, because the line
        // it stands in is still open. Operations other than inserts are passed over.
        if (!op.isInsert() || op.isEmbed()) {
            if (op.isInsert()) {
                piece.push(op);
                ++length;
            }
            ++m_op;
            continue;
        }
        const qsizetype end = op.text.indexOf(u'\n', m_offset);
        // The rest of the run, or one line of it: the piece ends after a
        // line end that reaches the size.
        const bool full = end >= 0 && length + (end + 1 - m_offset) >= size;
        const qsizetype stop = end < 0 ? op.text.size() : end + 1;
        piece.insert(op.text.mid(m_offset, stop - m_offset), op.attributes);
        length += stop - m_offset;
        // The offset is valid only within the current operation, so it goes back to 0 with each
        // new one.
        if (stop >= op.text.size()) {
            ++m_op;
            m_offset = 0;
        } else {
            m_offset = stop;
        }
        if (full)
            break;
    }
    return piece;
}

MailDelta mailReadTextDocument(const QTextDocument& document, qsizetype from, qsizetype to)
{
    using namespace mail_text_document_detail;
    // The count includes the last block's separator and so equals the mail's length with its
    // closing line end. A negative or too large `to` means the end.
    const qsizetype length = document.characterCount();
    if (to < 0 || to > length)
        to = length;
    MailDelta read;
    for (QTextBlock block = document.findBlock(int(from)); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const qsizetype start = std::max<qsizetype>(from, fragment.position());
            const qsizetype end = std::min<qsizetype>(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QJsonObject attributes = attributesOf(format, MailTextProperty::inlineAttributes);
            if (format.objectType() == mailEmbedObjectType) {
                const QJsonObject embed = attributesOf(format, MailTextProperty::embed);
                // Qt joins neighbouring characters of equal format into one fragment, so the same
                // picture twice in a row arrives as one fragment of length 2 and must give two
                // embeds.
                for (qsizetype k = start; k < end; ++k)
                    read.insertEmbed(embed, attributes);
            } else {
                read.insert(fragment.text().mid(start - fragment.position(), end - start), attributes);
            }
        }
        // The separator is not part of a fragment, so the line end is added here, with the
        // attributes kept in the block.
        const qsizetype separator = block.position() + block.length() - 1;
        if (separator >= from && separator < to)
            read.insert(kNewline, mailLineAttributes(block));
    }
    return read;
}

void mailApplyToTextDocument(QTextDocument& document, const MailDelta& change, const MailTextStyle& style)
{
    using namespace mail_text_document_detail;
    QTextCursor cursor(&document);
    // The edit block turns the whole change into one undo step.
    cursor.beginEditBlock();
    // Counts in the document as changed so far: retains and inserts move it on, while a removal
    // leaves it, as the following text moves up to it.
    qsizetype position = 0;
    for (const MailDeltaOp& op : change.ops()) {
        // Read anew for each operation, since the ones before may have changed the length.
        const qsizetype length = document.characterCount();
        switch (op.kind) {
        case MailDeltaOp::Kind::retain: {
            const qsizetype end = std::min(length, position + op.count);
            if (!op.attributes.isEmpty())
                formatRange(document, cursor, position, end, op.attributes, style);
            position = end;
            break;
        }
        case MailDeltaOp::Kind::insert: {
            // Nothing goes behind the document's last line end.
            position = std::min(position, length - 1);
            cursor.setPosition(int(position));
            if (op.isEmbed()) {
                cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                                  embedFormat(op.embed, op.attributes, mailLineAttributes(cursor.block()), style));
                position += 1;
                break;
            }
            qsizetype start = 0;
            while (start <= op.text.size()) {
                const qsizetype end = op.text.indexOf(u'\n', start);
                const QString run = op.text.mid(start, (end < 0 ? op.text.size() : end) - start);
                // The run first takes the look of the line it lands in; if a line end follows in
                // the same text, insertLineEnd restyles it for the new line.
                if (!run.isEmpty())
                    insertRun(cursor, run, op.attributes, style);
                if (end < 0)
                    break;
                insertLineEnd(cursor, op.attributes, style);
                start = end + 1;
            }
            // Right because one position is taken for each unit inserted: line ends become
            // separators, and replaced characters keep the length.
            position += op.length();
            break;
        }
        case MailDeltaOp::Kind::remove: {
            // The last line end stays; a removed line end joins two lines,
            // which then carry the attributes of the line end that remains.
            const qsizetype end = std::min(length - 1, position + op.count);
            if (end <= position)
                break;
            // The block that holds `end` owns the remaining line end, so its attributes must be
            // read before the removal merges the blocks. Removing position 2 of "ab\ncd\n" leaves
            // "abcd" with the attributes of the second line.
            const QTextBlock survivor = document.findBlock(int(end));
            const bool joins = document.findBlock(int(position)) != survivor;
            const QJsonObject line = mailLineAttributes(survivor);
            cursor.setPosition(int(position));
            cursor.setPosition(int(end), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            // A removal within one line leaves its attributes alone, so nothing needs to be set.
            if (joins)
                setLine(cursor, document.findBlock(int(position)), line, style);
            break;
        }
        }
    }
    cursor.endEditBlock();
}

void mailRestyleTextDocument(QTextDocument& document, const MailTextStyle& style)
{
    using namespace mail_text_document_detail;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Each line is given its own stored attributes again, so only the look changes; needed when
    // the style's fonts, sizes or colours differ from those the document was loaded with.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        setLine(cursor, block, mailLineAttributes(block), style);
    cursor.endEditBlock();
}

} // namespace mervanta
