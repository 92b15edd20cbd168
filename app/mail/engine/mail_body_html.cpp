/*
 * Turns the insert operations of a rich text document into the HTML of a mail body. mailBodyHtml()
 * sends them through three steps: prepared() tidies dividers, quoteSegments() cuts the text at its
 * line ends into quoted and unquoted stretches, and segmentHtml() groups the lines of a stretch
 * into blocks. A line's block attributes sit on the line break that ends it, so its kind is known
 * once that break is reached. The steps depend on their order, since lines() recognises the
 * separate line breaks that quoteSegments() produces.
 */
#include "app/mail/engine/mail_body_html.h"

#include "app/mail/engine/mail_typography.h"

#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace mervanta {

namespace mail_body_html_detail {

const QString kInsert = QStringLiteral("insert");
const QString kAttributes = QStringLiteral("attributes");

// Deeper list nesting than the editor offers is written at its deepest level.
constexpr int maxIndent = 8;

bool isDivider(const QJsonObject& op)
{
    const QJsonValue insert = op.value(kInsert);
    return insert.isObject() && insert.toObject().contains(QLatin1String("divider"));
}

bool isText(const QJsonObject& op)
{
    return op.value(kInsert).isString();
}

// Step 1: dividers become blocks of their own, and the line end right after
// a divider is dropped so that no empty paragraph follows the rule.
QList<QJsonObject> prepared(const QJsonArray& operations)
{
    QList<QJsonObject> ops;
    bool afterDivider = false;
    for (const QJsonValue& value : operations) {
        const QJsonObject op = value.toObject();
        if (isDivider(op)) {
            // The divider's own attributes are replaced here, not merged.
            ops.append(QJsonObject{{kInsert, op.value(kInsert)},
                                   {kAttributes, QJsonObject{{QStringLiteral("renderAsBlock"), true}}}});
            afterDivider = true;
            continue;
        }
        // One line end is dropped, not a whole run of them: "\n\nHi" after a divider becomes
        // "\nHi", and the break that is left still makes an empty line.
        if (afterDivider && isText(op) && op.value(kInsert).toString().startsWith(QLatin1Char('\n'))) {
            afterDivider = false;
            const QString rest = op.value(kInsert).toString().mid(1);
            // A lone "\n" disappears together with its attributes. The flag is already cleared, so
            // a second "\n" operation is kept.
            if (rest.isEmpty())
                continue;
            QJsonObject copy = op;
            copy.insert(kInsert, rest);
            ops.append(copy);
            continue;
        }
        afterDivider = false;
        ops.append(op);
    }
    return ops;
}

// A stretch of operations with one quote state. Neighbouring segments differ in `quoted`, because
// flush() merges equal ones.
struct Segment {
    bool quoted = false;
    QList<QJsonObject> ops;
};

// Step 2: a line is quoted when its line end carries a quote attribute;
// consecutive quoted lines share a segment, and a divider ends its segment.
QList<Segment> quoteSegments(const QList<QJsonObject>& ops)
{
    QList<Segment> segments;
    QList<QJsonObject> buffer;
    // Hands the buffered operations to the last segment if its quote state matches, else opens a
    // new one. The runs of a line wait in the buffer because their quote state is not known before
    // the line's end.
    auto flush = [&](bool quoted) {
        if (buffer.isEmpty())
            return;
        if (!segments.isEmpty() && segments.last().quoted == quoted)
            segments.last().ops.append(buffer);
        else
            segments.append({quoted, buffer});
        buffer.clear();
    };
    for (const QJsonObject& op : ops) {
        if (!isText(op)) {
            buffer.append(op);
            // A divider goes out unquoted, along with any unfinished line before it. A quote, a
            // divider and another quote therefore give three segments, with the rule between two
            // separate blockquotes.
            if (isDivider(op))
                flush(false);
            continue;
        }
        const QJsonValue attributesValue = op.value(kAttributes);
        QJsonObject attributes = attributesValue.toObject();
        const bool quoted = attributes.contains(QLatin1String("blockquote"))
                            || attributes.contains(QLatin1String("mail-quote"));
        // The segment's flag carries the quote from here on, so the line end no longer needs these
        // attributes.
        if (quoted) {
            attributes.remove(QLatin1String("blockquote"));
            attributes.remove(QLatin1String("mail-quote"));
        }
        // Splitting gives one piece more than there are line ends. "a\nb" ends the line of "a"
        // with this operation's attributes, while "b" waits for a later line end to settle its
        // state. "a\n" gives "a" and an empty piece, which is skipped.
        const QStringList pieces = op.value(kInsert).toString().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].isEmpty()) {
                QJsonObject piece = op;
                piece.insert(kInsert, pieces[i]);
                buffer.append(piece);
            }
            if (i + 1 < pieces.size()) {
                // Each break becomes an operation of its own, since lines() takes an operation for
                // a line end when its text is exactly "\n".
                QJsonObject end{{kInsert, QStringLiteral("\n")}};
                if (!attributes.isEmpty())
                    end.insert(kAttributes, attributes);
                buffer.append(end);
                flush(quoted);
            }
        }
    }
    // Text behind the last line end has no break to mark it as quoted and counts as unquoted.
    flush(false);
    return segments;
}

// One line of a segment: its inline runs and the attributes of its end; or
// a divider.
struct Line {
    QList<QJsonObject> runs;
    QJsonObject attributes;
    bool divider = false;
};

QList<Line> lines(const QList<QJsonObject>& ops)
{
    QList<Line> result;
    Line current;
    for (const QJsonObject& op : ops) {
        if (isDivider(op)) {
            // A divider in the middle of a line closes that line without attributes. With no runs
            // pending there is nothing to close, and no empty line is added.
            if (!current.runs.isEmpty()) {
                result.append(current);
                current = {};
            }
            Line divider;
            divider.divider = true;
            result.append(divider);
            continue;
        }
        if (isText(op) && op.value(kInsert).toString() == QLatin1String("\n")) {
            // A break with no runs before it still gives a line, which is how empty paragraphs
            // survive.
            current.attributes = op.value(kAttributes).toObject();
            result.append(current);
            current = {};
            continue;
        }
        current.runs.append(op);
    }
    // A last line without a break keeps empty attributes and so becomes a plain paragraph.
    if (!current.runs.isEmpty())
        result.append(current);
    return result;
}

// Takes the level as a number or as text, 2 or "2". The result 0 means no header, which covers
// levels outside 1 to 6 and text that is not a number.
int headerLevel(const QJsonObject& attributes)
{
    const QJsonValue header = attributes.value(QLatin1String("header"));
    const int level = header.isString() ? header.toString().toInt() : header.toInt();
    return level >= 1 && level <= 6 ? level : 0;
}

// An empty result means the line is not in a list. An unknown string counts as a bullet, while a
// value that is not a string, such as true, makes no list.
QString listType(const QJsonObject& attributes)
{
    const QJsonValue list = attributes.value(QLatin1String("list"));
    if (!list.isString())
        return {};
    const QString type = list.toString();
    if (type == QLatin1String("ordered") || type == QLatin1String("checked") || type == QLatin1String("unchecked"))
        return type;
    return QStringLiteral("bullet");
}

// The value may be true or a language name; a missing, null or false one means no code.
bool isCode(const QJsonObject& attributes)
{
    const QJsonValue code = attributes.value(QLatin1String("code-block"));
    return !code.isUndefined() && !code.isNull() && code != QJsonValue(false);
}

// Negative or unreadable values give 0 and 12 gives 8. listHtml() opens a list for each level, so
// this also limits it to nine lists inside one another.
int indentOf(const QJsonObject& attributes)
{
    const QJsonValue indent = attributes.value(QLatin1String("indent"));
    const int value = indent.isString() ? indent.toString().toInt() : indent.toInt();
    return std::clamp(value, 0, maxIndent);
}

// An alignment outside the four words is treated as if none were set, so the line can still count
// as a plain paragraph.
QString alignOf(const QJsonObject& attributes)
{
    const QString align = attributes.value(QLatin1String("align")).toString();
    static const QStringList known{QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                                   QStringLiteral("justify")};
    return known.contains(align) ? align : QString();
}

bool isRtl(const QJsonObject& attributes)
{
    return attributes.value(QLatin1String("direction")).toString() == QLatin1String("rtl");
}

// The two paragraph kinds are kept apart because consecutive plain lines share one element, while
// each styled line gets its own.
enum class BlockKind { paragraph, styledParagraph, header, list, code, divider };

// The order of the tests settles lines that carry several attributes: a list wins over a header
// and a header over code. A line with both a bullet and header level 2 becomes a list item, and
// its level is not written.
BlockKind kindOf(const Line& line)
{
    if (line.divider)
        return BlockKind::divider;
    if (!listType(line.attributes).isEmpty())
        return BlockKind::list;
    if (headerLevel(line.attributes) > 0)
        return BlockKind::header;
    if (isCode(line.attributes))
        return BlockKind::code;
    if (!alignOf(line.attributes).isEmpty() || isRtl(line.attributes) || indentOf(line.attributes) > 0)
        return BlockKind::styledParagraph;
    return BlockKind::paragraph;
}

// The block style of a line: alignment, direction and, unless the nesting
// of a list says it, the indent.
QString blockStyle(const QJsonObject& attributes, bool withIndent)
{
    QStringList declarations;
    const QString align = alignOf(attributes);
    if (!align.isEmpty())
        declarations.append(QStringLiteral("text-align:") + align);
    const bool rtl = isRtl(attributes);
    if (rtl)
        declarations.append(align.isEmpty() ? QStringLiteral("direction:rtl; text-align:inherit")
                                            : QStringLiteral("direction:rtl"));
    // The indent is 3em a level on the side where reading starts, so level 2 pads a right-to-left
    // line by 6em on the right.
    const int indent = withIndent ? indentOf(attributes) : 0;
    if (indent > 0) {
        declarations.append(QStringLiteral("padding-") + (rtl ? QStringLiteral("right") : QStringLiteral("left"))
                            + QLatin1Char(':') + mailNumberText(3.0 * indent) + QStringLiteral("em"));
    }
    if (declarations.isEmpty())
        return {};
    // The leading space lets callers append the result straight to the tag name; without
    // declarations they append nothing.
    return QStringLiteral(" style=\"") + mailHtmlEscape(declarations.join(QLatin1Char(';'))) + QLatin1Char('"');
}

// A value other than null or false switches the format on, even the number 0.
bool flag(const QJsonObject& attributes, const char* name)
{
    const QJsonValue value = attributes.value(QLatin1String(name));
    return !value.isUndefined() && !value.isNull() && value != QJsonValue(false);
}

// A value its filter refuses comes back empty and loses its own declaration; the others stay. The
// text is not escaped here, because runHtml() does that when it writes the attribute.
QString runStyle(const QJsonObject& attributes)
{
    QStringList declarations;
    const QString font = mailSafeFont(attributes.value(QLatin1String("font")).toString());
    if (!font.isEmpty())
        declarations.append(QStringLiteral("font-family:") + font);
    const QString size = mailSafeNumber(attributes.value(QLatin1String("size")));
    if (!size.isEmpty())
        declarations.append(QStringLiteral("font-size: ") + size + QStringLiteral("px"));
    const QString colour = mailSafeColour(attributes.value(QLatin1String("color")).toString());
    if (!colour.isEmpty())
        declarations.append(QStringLiteral("color:") + colour);
    const QString background = mailSafeColour(attributes.value(QLatin1String("background")).toString());
    if (!background.isEmpty())
        declarations.append(QStringLiteral("background-color:") + background);
    return declarations.join(QLatin1Char(';'));
}

QString imageHtml(const QJsonObject& op)
{
    const QJsonObject attributes = op.value(kAttributes).toObject();
    const QString source = op.value(kInsert).toObject().value(QLatin1String("image")).toString();
    const QString width = mailSafeNumber(attributes.value(QLatin1String("width")));
    QString html = QStringLiteral("<img");
    // The width is written both as a style and as an attribute. The maximum of 100% lets a wide
    // image shrink to its container, and the automatic height keeps its proportions.
    if (!width.isEmpty()) {
        html += QStringLiteral(" style=\"width:") + width + QStringLiteral("px;max-width:100%;height:auto\" width=\"")
                + width + QLatin1Char('"');
    }
    html += QStringLiteral(" src=\"") + mailHtmlEscape(source) + QStringLiteral("\"/>");
    const QString link = mailSafeLink(attributes.value(QLatin1String("link")).toString());
    if (!link.isEmpty())
        html = QStringLiteral("<a href=\"") + mailHtmlEscape(link) + QStringLiteral("\">") + html
               + QStringLiteral("</a>");
    return html;
}

QString runHtml(const QJsonObject& op)
{
    if (!isText(op)) {
        const QJsonObject embed = op.value(kInsert).toObject();
        if (embed.contains(QLatin1String("image")))
            return imageHtml(op);
        return {}; // other embeds leave no trace
    }
    const QJsonObject attributes = op.value(kAttributes).toObject();
    struct Tag {
        QString name;
        QString extra;
    };
    // Tags are collected from the outside in, opened in this order and closed in reverse, so they
    // nest properly: a bold link is a strong element inside an anchor.
    QList<Tag> tags;
    const QString link = mailSafeLink(attributes.value(QLatin1String("link")).toString());
    if (!link.isEmpty())
        tags.append({QStringLiteral("a"), QStringLiteral(" href=\"") + mailHtmlEscape(link) + QLatin1Char('"')});
    if (flag(attributes, "bold"))
        tags.append({QStringLiteral("strong"), {}});
    if (flag(attributes, "italic"))
        tags.append({QStringLiteral("em"), {}});
    if (flag(attributes, "strike"))
        tags.append({QStringLiteral("s"), {}});
    if (flag(attributes, "underline"))
        tags.append({QStringLiteral("u"), {}});
    if (flag(attributes, "code"))
        tags.append({QStringLiteral("code"), {}});
    const QString style = runStyle(attributes);
    if (!style.isEmpty()) {
        // The style goes on the outermost tag, so a span is added just for runs that have no tag:
        // bold red text is one strong element with a colour, plain red text a span.
        if (tags.isEmpty())
            tags.append({QStringLiteral("span"), {}});
        tags.first().extra += QStringLiteral(" style=\"") + mailHtmlEscape(style) + QLatin1Char('"');
    }
    QString html;
    for (const Tag& tag : tags)
        html += QLatin1Char('<') + tag.name + tag.extra + QLatin1Char('>');
    html += mailHtmlEscape(op.value(kInsert).toString());
    for (auto it = tags.crbegin(); it != tags.crend(); ++it)
        html += QStringLiteral("</") + it->name + QLatin1Char('>');
    return html;
}

QString inlineHtml(const Line& line)
{
    QString html;
    for (const QJsonObject& run : line.runs)
        html += runHtml(run);
    return html;
}

// Lines of one element separated by "<br/>"; an empty last line still
// needs its own "<br/>" to show.
QString joinedLines(const QList<Line>& group)
{
    QString html;
    for (qsizetype i = 0; i < group.size(); ++i) {
        if (i > 0)
            html += QStringLiteral("<br/>");
        html += inlineHtml(group[i]);
    }
    // last() needs a group with at least one line, which segmentHtml() provides. "a" followed by
    // an empty line ends in two breaks: the separator, and this one, which makes the empty line
    // visible.
    if (group.last().runs.isEmpty())
        html += QStringLiteral("<br/>");
    return html;
}

// Formatting and embeds are left out, and the text is returned unescaped: the caller escapes it
// once, after joining the lines.
QString codeText(const Line& line)
{
    QString text;
    for (const QJsonObject& run : line.runs) {
        if (isText(run))
            text += run.value(kInsert).toString();
    }
    return text;
}

// One open list on the stack of listHtml(). While itemOpen is set the item still lacks its end
// tag, so that a deeper list can be written inside it.
struct ListLevel {
    bool ordered = false;
    bool itemOpen = false;
};

QString listOpenTag(bool ordered, const MailFormat& format)
{
    if (!ordered) {
        return QStringLiteral("<ul style=\"list-style-type:") + EmailBulletStyleExtension::storedForm(format.bullet)
               + QStringLiteral("\">");
    }
    // Numberings without letters are all written as decimal. The bracket form gets its look from
    // the style rule in mailBodyHtml(), which finds the list by its data-mail-numbering attribute.
    const bool letters = format.numbering == EmailNumberingStyle::lowerCaseLetterDot
                         || format.numbering == EmailNumberingStyle::upperCaseLetterDot;
    const QString type = !letters ? QStringLiteral("decimal")
                         : format.numbering == EmailNumberingStyle::lowerCaseLetterDot ? QStringLiteral("lower-alpha")
                                                                                        : QStringLiteral("upper-alpha");
    return QStringLiteral("<ol style=\"list-style-type:") + type + QStringLiteral("\" data-mail-numbering=\"")
           + EmailNumberingStyleExtension::storedForm(format.numbering) + QStringLiteral("\">");
}

// Keeps a stack of the open lists, in which an item at depth n needs n + 1 entries. For depths 0,
// 1, 0 the second item opens a list inside the first, still open item; the third closes that inner
// list, then the first item, and starts its own in the outer list.
QString listHtml(const QList<Line>& items, const MailFormat& format)
{
    QString html;
    QList<ListLevel> stack;
    auto closeTop = [&]() {
        if (stack.last().itemOpen)
            html += QStringLiteral("</li>");
        html += stack.last().ordered ? QStringLiteral("</ol>") : QStringLiteral("</ul>");
        stack.removeLast();
    };
    for (const Line& item : items) {
        const QString type = listType(item.attributes);
        const bool ordered = type == QLatin1String("ordered");
        const int depth = indentOf(item.attributes);
        // Closes the lists deeper than this item; the item that held them stays open.
        while (stack.size() > depth + 1)
            closeTop();
        // A list of this depth is already open. If its kind differs it is closed, and the loop
        // below opens the other kind in its place, inside the same parent item; otherwise just the
        // previous item ends.
        if (stack.size() == depth + 1) {
            if (stack.last().ordered != ordered) {
                closeTop();
            } else if (stack.last().itemOpen) {
                html += QStringLiteral("</li>");
                stack.last().itemOpen = false;
            }
        }
        while (stack.size() < depth + 1) {
            // A list has to sit inside an item of its parent. When levels are skipped, an item
            // without text is added to hold it: a first item at depth 2 opens three lists, with
            // such an item in each of the outer two.
            if (!stack.isEmpty() && !stack.last().itemOpen) {
                html += QStringLiteral("<li>");
                stack.last().itemOpen = true;
            }
            html += listOpenTag(ordered, format);
            stack.append({ordered, false});
        }
        html += QStringLiteral("<li");
        if (type == QLatin1String("checked") || type == QLatin1String("unchecked"))
            html += QStringLiteral(" data-checked=\"") + (type == QLatin1String("checked") ? "true" : "false")
                    + QLatin1Char('"');
        // The indent is left out of the style because the nesting already shows it. The item stays
        // open, as the next one may be deeper.
        html += blockStyle(item.attributes, false) + QLatin1Char('>') + inlineHtml(item);
        stack.last().itemOpen = true;
    }
    while (!stack.isEmpty())
        closeTop();
    return html;
}

// Compares the cleaned values, not the raw attributes, so a missing indent equals 0 and an unknown
// alignment equals none.
bool sameBlockStyle(const QJsonObject& a, const QJsonObject& b)
{
    return alignOf(a) == alignOf(b) && isRtl(a) == isRtl(b) && indentOf(a) == indentOf(b);
}

// Step 3: the HTML of one segment.
QString segmentHtml(const QList<QJsonObject>& ops, const MailFormat& format)
{
    const QList<Line> all = lines(ops);
    QString html;
    qsizetype i = 0;
    while (i < all.size()) {
        const Line& line = all[i];
        const BlockKind kind = kindOf(line);
        // `end` is one past the last line the block takes. It starts at i + 1, so the loop moves
        // on even when a block takes a single line.
        qsizetype end = i + 1;
        switch (kind) {
        case BlockKind::divider: html += QStringLiteral("<hr/>"); break;
        case BlockKind::styledParagraph:
            html += QStringLiteral("<p") + blockStyle(line.attributes, true) + QLatin1Char('>')
                    + joinedLines({line}) + QStringLiteral("</p>");
            break;
        case BlockKind::paragraph: {
            // Plain lines in a row become one paragraph with breaks between them, empty lines
            // included.
            while (end < all.size() && kindOf(all[end]) == BlockKind::paragraph)
                ++end;
            html += QStringLiteral("<p>") + joinedLines(all.mid(i, end - i)) + QStringLiteral("</p>");
            break;
        }
        case BlockKind::header: {
            const int level = headerLevel(line.attributes);
            // Headers merge when level and block style both agree, because the element carries the
            // attributes of its first line for the whole group.
            while (end < all.size() && kindOf(all[end]) == BlockKind::header
                   && headerLevel(all[end].attributes) == level && sameBlockStyle(all[end].attributes, line.attributes))
                ++end;
            const QString tag = QStringLiteral("h") + QString::number(level);
            html += QLatin1Char('<') + tag + blockStyle(line.attributes, true) + QLatin1Char('>')
                    + joinedLines(all.mid(i, end - i)) + QStringLiteral("</") + tag + QLatin1Char('>');
            break;
        }
        case BlockKind::code: {
            // The language is not written out but still separates blocks: adjacent code in two
            // languages gives two elements.
            const QJsonValue language = line.attributes.value(QLatin1String("code-block"));
            while (end < all.size() && kindOf(all[end]) == BlockKind::code
                   && all[end].attributes.value(QLatin1String("code-block")) == language
                   && sameBlockStyle(all[end].attributes, line.attributes))
                ++end;
            QStringList texts;
            for (qsizetype k = i; k < end; ++k)
                texts.append(codeText(all[k]));
            QString text = texts.join(QLatin1Char('\n'));
            // A parser drops a line break right after "<pre>": keep a first
            // empty line by writing one more.
            if (text.startsWith(QLatin1Char('\n')))
                text.prepend(QLatin1Char('\n'));
            html += QStringLiteral("<pre") + blockStyle(line.attributes, true) + QLatin1Char('>')
                    + mailHtmlEscape(text) + QStringLiteral("</pre>");
            break;
        }
        case BlockKind::list: {
            // Neighbouring list lines go together whatever their type and depth, since listHtml()
            // needs the whole run to nest them.
            while (end < all.size() && kindOf(all[end]) == BlockKind::list)
                ++end;
            html += listHtml(all.mid(i, end - i), format);
            break;
        }
        }
        i = end;
    }
    return html;
}

} // namespace mail_body_html_detail

// Both kinds of quotes are replaced, so the result fits an attribute value as well as text. Apply
// it once: a second call would escape the ampersands the first one wrote.
QString mailHtmlEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': escaped += QStringLiteral("&amp;"); break;
        case '<': escaped += QStringLiteral("&lt;"); break;
        case '>': escaped += QStringLiteral("&gt;"); break;
        case '"': escaped += QStringLiteral("&quot;"); break;
        case '\'': escaped += QStringLiteral("&#39;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString mailSafeNumber(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The negated test also refuses NaN, for which both comparisons are false.
        if (!(number >= 0 && number < 1e6))
            return {};
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    // Up to six digits before the point match the limit of 1e6 above. Signs, exponents and units
    // are refused, so "12px" gives an empty result.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{1,20})?$"));
    const QString text = value.toString().trimmed();
    return number.match(text).hasMatch() ? text : QString();
}

QString mailSafeColour(const QString& value)
{
    // Checks the characters, not the meaning: an unknown word of letters passes, while "rgb(1 2 3
    // / 50%)" is refused for its slash. A semicolon or quote cannot pass, which keeps the value
    // within its one declaration.
    static const QRegularExpression colour(
        QStringLiteral("^(#([0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})"
                       "|(rgb|rgba|hsl|hsla)\\([0-9., %]{1,60}\\)|[a-zA-Z]{1,32})$"));
    const QString text = value.trimmed();
    return colour.match(text).hasMatch() ? text : QString();
}

QString mailSafeFont(const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9 -]{1,64}$"));
    const QString text = value.trimmed();
    // Names from the known list pass as they are, whatever their characters. Other names may hold
    // letters, digits, spaces and hyphens, so a comma-separated list passes when it is itself a
    // known name.
    if (mailFontFamilyNames().contains(text) || plain.match(text).hasMatch())
        return text;
    return {};
}

// The scheme is matched in either case and the link keeps its spelling. Relative and other links
// give an empty result, and callers then write the text or image without an anchor. The result
// still needs escaping before it goes into an attribute.
QString mailSafeLink(const QString& value)
{
    const QString text = value.trimmed();
    for (const char* scheme : {"http://", "https://", "mailto:"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return text;
    }
    return {};
}

QString mailBodyHtml(const QJsonArray& operations, const MailFormat& format)
{
    using namespace mail_body_html_detail;
    QString body;
    for (const Segment& segment : quoteSegments(prepared(operations))) {
        const QString html = segmentHtml(segment.ops, format);
        if (segment.quoted)
            body += QStringLiteral("<blockquote data-mail-quote>") + html + QStringLiteral("</blockquote>");
        else
            body += html;
    }
    // A font the filter refuses is replaced by the standard one, so the wrapper still names a
    // family.
    QString font = mailSafeFont(format.font);
    if (font.isEmpty())
        font = MailFormat::standard().font;
    QString html;
    // The rule writes the marker as the number and a bracket, and is added when the body holds an
    // ordered list. Typed text cannot trigger the search, as its "<" has been escaped by now.
    if (format.numbering == EmailNumberingStyle::numberBracket && body.contains(QLatin1String("<ol")))
        html += QStringLiteral(
            "<style>ol[data-mail-numbering=\"number-bracket\"]>li::marker{content:counter(list-item) \") \";}</style>");
    // The wrapper is written even for an empty body and gives font and size to the runs that set
    // none of their own.
    html += QStringLiteral("<div data-mail-format style=\"font-family:") + font + QStringLiteral(";font-size:")
            + QString::number(format.pixels) + QStringLiteral("px\">") + body + QStringLiteral("</div>");
    return html;
}

} // namespace mervanta
