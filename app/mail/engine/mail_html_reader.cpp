/*
 * Turns HTML into the editor's insert operations, for stored mail bodies, for the opening part of
 * a long one and for pasted fragments. A stored body loses its oversized inline images and is
 * parsed into a tree; scanFormat finds its font, size, list styles and wrapper element, and a
 * Converter walks the tree once, collecting runs and line ends that become JSON or a MailDelta at
 * the end. A paste skips the format scan: its tree is cleaned and flattened into top-level blocks
 * before the same Converter reads it. A Converter keeps the state of its walk, so each conversion
 * needs a new one.
 */
#include "app/mail/engine/mail_html_reader.h"

#include "app/mail/engine/mail_html_tree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace mervanta {

namespace mail_html_reader_detail {

using Declarations = QList<std::pair<QString, QString>>;

const QString kInsert = QStringLiteral("insert");
const QString kAttributes = QStringLiteral("attributes");
// A private-use character that has no place in a body's text: walk and readPre both strip it, so
// it does not reach the operations even when the HTML contains it.
const QChar kDividerPlaceholder(0xE000);

// A repeated name keeps the place of its first appearance and takes the newest value: "color: red;
// font-size: 12px; color: blue" ends as color blue, then font-size 12px.
void setDeclaration(Declarations& declarations, const QString& name, const QString& value)
{
    for (auto& pair : declarations) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    declarations.append({name, value});
}

Declarations parseDeclarations(const QString& style)
{
    Declarations declarations;
    for (const QString& part : style.split(QLatin1Char(';'))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // Drops parts without a colon or with nothing before it. The empty part after a closing
        // semicolon ends here too.
        if (colon <= 0)
            continue;
        setDeclaration(declarations, part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed());
    }
    return declarations;
}

QString declaration(const Declarations& declarations, const char* name)
{
    for (const auto& [key, value] : declarations) {
        if (key == QLatin1String(name))
            return value;
    }
    return {};
}

// An empty list gives an empty string, which mailPastedBody tests before it writes a merged style
// back to an element.
QString serialise(const Declarations& declarations)
{
    QStringList parts;
    for (const auto& [name, value] : declarations)
        parts.append(name + QStringLiteral(": ") + value);
    return parts.join(QStringLiteral("; "));
}

// Wider than skippedTags: "picture", "source", "button" and "input" go from a paste with
// everything in them, while in a stored body the text inside such an element is still read.
const QSet<QString>& pasteRemovedTags()
{
    static const QSet<QString> tags{
        QStringLiteral("script"),   QStringLiteral("style"),  QStringLiteral("meta"),   QStringLiteral("link"),
        QStringLiteral("title"),    QStringLiteral("noscript"), QStringLiteral("template"), QStringLiteral("head"),
        QStringLiteral("svg"),      QStringLiteral("canvas"), QStringLiteral("iframe"), QStringLiteral("object"),
        QStringLiteral("embed"),    QStringLiteral("video"),  QStringLiteral("audio"),  QStringLiteral("picture"),
        QStringLiteral("source"),   QStringLiteral("button"), QStringLiteral("input"),  QStringLiteral("select"),
        QStringLiteral("textarea"),
    };
    return tags;
}

// Elements that a paste keeps whole as top-level blocks. An "li" is not among them: inside a list
// it moves along with the list, and outside one it is dissolved like any other container.
const QSet<QString>& pasteBlockTags()
{
    static const QSet<QString> tags{
        QStringLiteral("p"),  QStringLiteral("h1"), QStringLiteral("h2"),         QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),         QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("table"),
        QStringLiteral("hr"),
    };
    return tags;
}

const QSet<QString>& containerTags()
{
    static const QSet<QString> tags{
        QStringLiteral("div"),     QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("main"),
        QStringLiteral("header"),  QStringLiteral("footer"),  QStringLiteral("nav"),     QStringLiteral("aside"),
        QStringLiteral("figure"),  QStringLiteral("figcaption"), QStringLiteral("address"), QStringLiteral("details"),
        QStringLiteral("summary"), QStringLiteral("dl"),      QStringLiteral("dt"),      QStringLiteral("dd"),
        QStringLiteral("fieldset"), QStringLiteral("form"),   QStringLiteral("center"),  QStringLiteral("hgroup"),
        QStringLiteral("li"),      QStringLiteral("tbody"),   QStringLiteral("thead"),   QStringLiteral("tfoot"),
        QStringLiteral("tr"),      QStringLiteral("td"),      QStringLiteral("th"),      QStringLiteral("caption"),
    };
    return tags;
}

// Elements whose text is never part of a body.
const QSet<QString>& skippedTags()
{
    static const QSet<QString> tags{
        QStringLiteral("head"),   QStringLiteral("script"), QStringLiteral("style"),  QStringLiteral("title"),
        QStringLiteral("template"), QStringLiteral("noscript"), QStringLiteral("meta"), QStringLiteral("link"),
        QStringLiteral("svg"),    QStringLiteral("canvas"), QStringLiteral("iframe"), QStringLiteral("object"),
        QStringLiteral("embed"),  QStringLiteral("video"),  QStringLiteral("audio"),  QStringLiteral("select"),
        QStringLiteral("textarea"),
    };
    return tags;
}

// Decides where the converter ends lines: entering or leaving one of these closes the current line
// if it has content. Other elements, such as "span", only pass their formats on to their children.
bool isBlockTag(const QString& tag)
{
    return pasteBlockTags().contains(tag) || containerTags().contains(tag) || tag == QLatin1String("body")
           || tag == QLatin1String("html") || tag == QLatin1String("#document");
}

// Containers in which text that is only white space is layout, not content.
bool isStructuralTag(const QString& tag)
{
    // These blocks hold text directly, so a blank in them counts: "<td> </td>" gives a line with
    // one space, whereas the blanks between "<ul>" and its first "<li>" are dropped.
    if (tag == QLatin1String("p") || tag == QLatin1String("li") || tag == QLatin1String("pre")
        || tag == QLatin1String("td") || tag == QLatin1String("th") || tag == QLatin1String("dt")
        || tag == QLatin1String("dd") || tag == QLatin1String("caption") || tag == QLatin1String("summary")
        || tag == QLatin1String("figcaption"))
        return false;
    if (tag.size() == 2 && tag.at(0) == QLatin1Char('h') && tag.at(1) >= QLatin1Char('1')
        && tag.at(1) <= QLatin1Char('6'))
        return false;
    return isBlockTag(tag);
}

// "h3" gives 3. "hr" and "h7" give 0, which stands for no header.
int headerLevelOf(const QString& tag)
{
    if (tag.size() == 2 && tag.at(0) == QLatin1Char('h') && tag.at(1) >= QLatin1Char('1')
        && tag.at(1) <= QLatin1Char('6'))
        return tag.at(1).unicode() - '0';
    return 0;
}

// What the converter does with an element, worked out once per element from
// its tag (one hash lookup) instead of by comparing and hashing the tag at
// every step. Built from the tag sets and rules above, so it classifies
// exactly as they do; a tag it does not list is none of these.
struct TagClass {
    enum Kind : quint8 {
        other,
        br,
        hr,
        img,
        pre,
        li,
        list, // ul or ol
        blockquote,
        bold,
        italic,
        underline,
        strike,
        code,
        anchor,
    };
    // The kind and the flags are independent of each other: "li" has a kind and is a block but not
    // structural, "ul" is all three, "div" is a structural block of kind other, and "br" has only
    // its kind.
    Kind kind = other;
    bool skipped = false;
    bool block = false;
    bool structural = false;
    int header = 0;
};

// The table is built on the first call and not changed afterwards, so the returned reference stays
// valid and callers may hold it. An unlisted tag such as "span" gets the shared empty entry, which
// makes the walk descend into it without starting a block.
const TagClass& tagClassOf(const QString& tag)
{
    static const QHash<QString, TagClass> classes = [] {
        QSet<QString> tags = pasteBlockTags() + containerTags() + skippedTags();
        const char* named[] = {"body", "html", "#document", "br", "hr", "img", "pre", "li", "ul", "ol",
                               "blockquote", "strong", "b", "em", "i", "u", "s", "strike", "del", "code", "a",
                               "h1", "h2", "h3", "h4", "h5", "h6"};
        for (const char* name : named)
            tags.insert(QString::fromLatin1(name));
        const std::pair<const char*, TagClass::Kind> kinds[] = {
            {"br", TagClass::br},         {"hr", TagClass::hr},         {"img", TagClass::img},
            {"pre", TagClass::pre},       {"li", TagClass::li},         {"ul", TagClass::list},
            {"ol", TagClass::list},       {"blockquote", TagClass::blockquote},
            {"strong", TagClass::bold},   {"b", TagClass::bold},        {"em", TagClass::italic},
            {"i", TagClass::italic},      {"u", TagClass::underline},   {"s", TagClass::strike},
            {"strike", TagClass::strike}, {"del", TagClass::strike},    {"code", TagClass::code},
            {"a", TagClass::anchor},
        };
        QHash<QString, TagClass> made;
        for (const QString& tag : tags) {
            TagClass tagClass;
            for (const auto& [name, kind] : kinds) {
                if (tag == QLatin1String(name))
                    tagClass.kind = kind;
            }
            tagClass.skipped = skippedTags().contains(tag);
            tagClass.block = isBlockTag(tag);
            tagClass.structural = isStructuralTag(tag);
            tagClass.header = headerLevelOf(tag);
            made.insert(tag, tagClass);
        }
        return made;
    }();
    static const TagClass none;
    const auto found = classes.constFind(tag);
    return found == classes.constEnd() ? none : *found;
}

// A style attribute's declarations that the reader uses, read in place: the
// value of each name's last declaration, the names in the order they first
// appear (as parseDeclarations gives them). Names are matched in any letter
// case; values are trimmed views into the attribute.
template <size_t N>
class StyleScan {
public:
    StyleScan(QStringView style, const std::array<QLatin1String, N>& names)
    {
        qsizetype start = 0;
        // The test includes the end of the text: after a closing semicolon, start equals the size,
        // the slice is empty and the colon test drops it. Without a further semicolon, start ends
        // one past the size and the loop stops.
        while (start <= style.size()) {
            qsizetype end = style.indexOf(QLatin1Char(';'), start);
            if (end < 0)
                end = style.size();
            const QStringView part = style.sliced(start, end - start);
            start = end + 1;
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            if (colon <= 0)
                continue;
            const int known = nameIndex(part.first(colon).trimmed(), names);
            if (known < 0)
                continue;
            const QStringView value = part.sliced(colon + 1).trimmed();
            // Each known name takes at most one slot, so m_count cannot exceed N and the array
            // cannot overflow. A repeated name finds its slot and only replaces the value there.
            Found* slot = std::find_if(m_found.begin(), m_found.begin() + m_count,
                                       [known](const Found& found) { return found.name == known; });
            if (slot == m_found.begin() + m_count) {
                m_found[size_t(m_count++)] = Found{known, value};
            } else {
                slot->value = value;
            }
        }
    }
    // (name index, value) in the order the names first appear.
    auto begin() const { return m_found.begin(); }
    // Stops at the filled slots; the rest of the array still holds entries with the name -1.
    auto end() const { return m_found.begin() + m_count; }

    struct Found {
        int name = -1;
        // Points into the scanned attribute, so that string must outlive the scan. Callers copy
        // with toString() whatever they keep.
        QStringView value;
    };

private:
    static int nameIndex(QStringView name, const std::array<QLatin1String, N>& names)
    {
        const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
        // A name with other letters is compared as its lower case, as
        // parseDeclarations does (some letters lower to ASCII ones).
        const QString lowered = ascii ? QString() : name.toString().toLower();
        for (size_t i = 0; i < N; ++i) {
            if (ascii ? name.compare(names[i], Qt::CaseInsensitive) == 0 : lowered == names[i])
                return int(i);
        }
        return -1;
    }

    std::array<Found, N> m_found{};
    qsizetype m_count = 0;
};

// "<digits>.<digits><unit>" as /^([0-9]{1,6}(?:\.[0-9]{1,fraction})?)unit$/
// matches it: the number's text, or nothing.
std::optional<QStringView> numberWithUnit(QStringView value, int fraction, QLatin1String unit)
{
    // With a fraction of 20 and the unit "px", "12.5px" gives "12.5". "12 px", "12.px", ".5px" and
    // "1234567px" give nothing, and neither does "12PX", because the unit is compared in exact
    // case.
    if (!value.endsWith(unit))
        return std::nullopt;
    const QStringView number = value.first(value.size() - unit.size());
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype whole = 0;
    while (whole < number.size() && isDigit(number[whole]))
        ++whole;
    if (whole < 1 || whole > 6)
        return std::nullopt;
    // Must come before the next test, which reads the character after the whole digits; for "12px"
    // there is none.
    if (whole == number.size())
        return number;
    if (number[whole] != QLatin1Char('.'))
        return std::nullopt;
    const QStringView digits = number.sliced(whole + 1);
    if (digits.isEmpty() || digits.size() > fraction || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    return number;
}

// The attributes of a run or line end while the converter works: a few
// entries kept sorted by key, copied and compared as plain values. Building
// them as JSON objects for every element and run took most of the time;
// they become JSON once, for the finished operations.
enum class Key : quint8 {
    // The order is load-bearing: name() uses the value as an index into its table, and entries are
    // sorted by it. A new key needs its name at the same position there.
    align,
    background,
    blockquote,
    bold,
    code,
    codeBlock,
    color,
    direction,
    font,
    header,
    indent,
    italic,
    link,
    list,
    mailQuote,
    size,
    strike,
    underline,
    width,
};

// Holds at most one entry per key. Since setting a key goes through entry(), which keeps the
// entries sorted, two sets built in different orders compare equal, and neighbouring runs can
// merge.
class Attributes {
public:
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(Key key) const { return indexOf(key) >= 0; }
    // Gives an empty string for a key that is not set, and also for flags and numbers, whose
    // entries carry no text.
    QString text(Key key) const
    {
        const qsizetype index = indexOf(key);
        return index < 0 ? QString() : m_entries[index].text;
    }

    // A flag: written as true.
    void set(Key key) { entry(key) = Entry{key, 1, {}}; }
    void set(Key key, int number) { entry(key) = Entry{key, number, {}}; }
    void set(Key key, const QString& text) { entry(key) = Entry{key, 0, text}; }
    void remove(Key key)
    {
        const qsizetype index = indexOf(key);
        if (index >= 0)
            m_entries.remove(index);
    }

    // What is written depends on the key, not on the setter that was used: header and indent write
    // the number, the flags write true, and the rest write their text. A new numeric or flag key
    // therefore needs its own case here, or it would be written as an empty text.
    QJsonObject toJson() const
    {
        QJsonObject json;
        for (const Entry& entry : m_entries) {
            switch (entry.key) {
            case Key::header:
            case Key::indent: json.insert(name(entry.key), entry.number); break;
            case Key::blockquote:
            case Key::bold:
            case Key::code:
            case Key::codeBlock:
            case Key::italic:
            case Key::mailQuote:
            case Key::strike:
            case Key::underline: json.insert(name(entry.key), true); break;
            default: json.insert(name(entry.key), entry.text); break;
            }
        }
        return json;
    }

    friend bool operator==(const Attributes& a, const Attributes& b)
    {
        // This form of std::equal takes both ends, so sets of different sizes are unequal and
        // neither is read past its end.
        return std::equal(a.m_entries.begin(), a.m_entries.end(), b.m_entries.begin(), b.m_entries.end());
    }

private:
    struct Entry {
        Key key;
        int number = 0;
        QString text;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static QString name(Key key)
    {
        static const QString names[] = {
            QStringLiteral("align"),      QStringLiteral("background"), QStringLiteral("blockquote"),
            QStringLiteral("bold"),       QStringLiteral("code"),       QStringLiteral("code-block"),
            QStringLiteral("color"),      QStringLiteral("direction"),  QStringLiteral("font"),
            QStringLiteral("header"),     QStringLiteral("indent"),     QStringLiteral("italic"),
            QStringLiteral("link"),       QStringLiteral("list"),       QStringLiteral("mail-quote"),
            QStringLiteral("size"),       QStringLiteral("strike"),     QStringLiteral("underline"),
            QStringLiteral("width"),
        };
        return names[size_t(key)];
    }

    qsizetype indexOf(Key key) const
    {
        for (qsizetype index = 0; index < m_entries.size(); ++index) {
            if (m_entries[index].key == key)
                return index;
        }
        return -1;
    }
    Entry& entry(Key key)
    {
        // Finds the first key that is not smaller, which is either the entry itself or the place
        // where inserting keeps the order.
        auto at = std::find_if(m_entries.begin(), m_entries.end(), [key](const Entry& entry) { return entry.key >= key; });
        if (at == m_entries.end() || at->key != key)
            at = m_entries.insert(at, Entry{key, 0, {}});
        return *at;
    }

    // Up to four entries stay inside the object without a heap allocation, which covers ordinary
    // runs; larger sets still work.
    QVarLengthArray<Entry, 4> m_entries;
};

// A line can have one of these formats at a time, so a block that sets its own clears the
// inherited one first. Alignment, direction and indent are not in this group and remain.
void removeExclusive(Attributes& attributes)
{
    for (Key key : {Key::header, Key::list, Key::codeBlock, Key::blockquote, Key::mailQuote})
        attributes.remove(key);
}

// The attributes of a quoted line end: "blockquote" on a plain line,
// "mail-quote" beside a header, list or code block.
QJsonObject quotedLineEnd(QJsonObject attributes)
{
    // No attributes give blockquote, header 2 gives header 2 with mail-quote, and a line that
    // already has blockquote stays as it is. Running a result through again changes nothing, so a
    // quote inside a quote adds no second mark.
    const bool exclusive = attributes.contains(QLatin1String("header")) || attributes.contains(QLatin1String("list"))
                           || attributes.contains(QLatin1String("code-block"))
                           || attributes.contains(QLatin1String("blockquote"));
    if (!exclusive)
        attributes.insert(QStringLiteral("blockquote"), true);
    else if (!attributes.contains(QLatin1String("blockquote")) && !attributes.contains(QLatin1String("mail-quote")))
        attributes.insert(QStringLiteral("mail-quote"), true);
    return attributes;
}

// The same rule on the converter's attributes.
Attributes quotedLineEnd(Attributes attributes)
{
    // mailQuotedBody uses the JSON form and endLine uses this one; they must change together, or
    // the same line would be marked differently depending on the route it took.
    const bool exclusive = attributes.contains(Key::header) || attributes.contains(Key::list)
                           || attributes.contains(Key::codeBlock) || attributes.contains(Key::blockquote);
    if (!exclusive)
        attributes.set(Key::blockquote);
    else if (!attributes.contains(Key::blockquote) && !attributes.contains(Key::mailQuote))
        attributes.set(Key::mailQuote);
    return attributes;
}

// Converts a tree into editor operations, reading back what the body writer
// renders: lines end at block ends and "<br/>", block attributes sit on the
// line ends, runs take their formats from the elements around them.
class Converter {
public:
    // Keeps a reference to the tree, which must outlive the converter. The wrapper is the index of
    // the element whose style scanFormat has already read as the body's format, or -1 when there
    // is none.
    Converter(const MailHtmlTree& tree, int wrapper) : m_tree(tree), m_wrapper(wrapper) {}

    // Call one of the two conversions, once: walk appends to m_ops without clearing it, so a
    // second call would repeat the first one's operations.
    QJsonArray convert(int root);
    // The same operations as a delta document.
    MailDelta convertToDelta(int root);

private:
    struct Block {
        int node = -1;
        Attributes attributes;
        // The value of m_lines on entry. exitBlock compares the two to notice a list item that has
        // produced no line at all.
        int linesAtEntry = 0;
        bool listItem = false;
        bool list = false;
        bool quotePiece = false;
        // How many lists were open when the innermost quoted piece began, and 0 outside one.
        // Nesting depth is counted from here, so a quoted list starts at no indent even when the
        // quote sits inside a list item.
        int listBase = 0;
    };

    // A node to read, or a block to leave. The inline attributes of the
    // elements around it are an index into m_inline, which the elements
    // without formats of their own share with their parent.
    struct Frame {
        int node;
        // An exit frame lies under the children of its block on the stack, so it comes up once
        // they have all been read.
        bool exit;
        int inlineAttributes;
        // Whether the parent holds white space only as layout.
        bool structuralParent;
    };

    // Reads the tree below `root` into m_ops.
    void walk(int root);
    QJsonArray json() const;
    void appendEmbed(const QJsonObject& embed, const Attributes& attributes);
    // Appends a text run; runs become JSON only at the end.
    void appendInsert(const QString& text, const Attributes& attributes);
    void appendText(const QString& text, const Attributes& attributes);
    void endLine(const Attributes& attributes);
    void endLineIfContent();
    void enterBlock(int node, const QString& tag, const TagClass& tagClass);
    void exitBlock();
    void readPre(int node);
    void readImage(int node, const Attributes& inlineAttributes);
    // The index of the element's inline attributes: the parent's when the
    // element adds or removes none.
    int inlineAttributes(int node, const TagClass& tagClass, int parent);
    Attributes blockAttributes(int node, const TagClass& tagClass, Attributes attributes) const;

    // An operation being built: neighbouring texts with equal attributes
    // merge into one (appending to a QString, not to JSON, keeps that linear).
    struct Op {
        QString text;
        QJsonObject embed;
        Attributes attributes;
    };

    const MailHtmlTree& m_tree;
    const int m_wrapper;
    std::vector<Op> m_ops;
    // Entry 0 is the empty set, used at the root. Frames refer to entries by index because the
    // vector may move its storage while it grows.
    std::vector<Attributes> m_inline;
    // Open quoted pieces: every line that ends inside one is quoted.
    int m_quoteDepth = 0;
    // Whether text or an image has been added since the last line end. Block boundaries test it,
    // so nested blocks opening or closing together do not leave empty lines behind.
    bool m_lineHasContent = false;
    int m_lines = 0;
    std::vector<Block> m_blocks;
    // Tags of the open lists, with the checked state of their items.
    std::vector<QString> m_lists;
};

// Leaves m_lineHasContent alone: readImage sets it afterwards, and the divider is followed at once
// by its own line end.
void Converter::appendEmbed(const QJsonObject& embed, const Attributes& attributes)
{
    m_ops.push_back(Op{QString(), embed, attributes});
}

void Converter::appendInsert(const QString& text, const Attributes& attributes)
{
    if (!m_ops.empty()) {
        Op& last = m_ops.back();
        // An embed is not text and cannot take more of it. Line ends merge as well: "a" and its
        // line end, both without attributes, become one run "a\n".
        if (last.embed.isEmpty() && last.attributes == attributes) {
            last.text += text;
            return;
        }
    }
    m_ops.push_back(Op{text, QJsonObject(), attributes});
}

void Converter::appendText(const QString& text, const Attributes& attributes)
{
    // Empty text must not count as content, or an element without text would cause a line end of
    // its own.
    if (text.isEmpty())
        return;
    appendInsert(text, attributes);
    m_lineHasContent = true;
}

void Converter::endLine(const Attributes& given)
{
    static const QString newline = QStringLiteral("\n");
    // Quoting is applied here, at the one place where lines end, so headers, list items, code
    // lines and dividers inside a quoted piece are all marked without their own code knowing about
    // it.
    appendInsert(newline, m_quoteDepth > 0 ? quotedLineEnd(given) : given);
    m_lineHasContent = false;
    ++m_lines;
}

void Converter::endLineIfContent()
{
    // Text standing before a nested block belongs to the block around it: in "<li>a<ul>", "a" ends
    // with the item's attributes before the inner list opens.
    if (m_lineHasContent)
        endLine(m_blocks.empty() ? Attributes() : m_blocks.back().attributes);
}

int Converter::inlineAttributes(int node, const TagClass& tagClass, int parent)
{
    // The wrapper's font and size are the format of the whole body. Read here, they would be
    // repeated as attributes on every run.
    const QString style = node == m_wrapper ? QString() : m_tree.attribute(node, QStringLiteral("style"));
    const bool formats = tagClass.kind == TagClass::bold || tagClass.kind == TagClass::italic
                         || tagClass.kind == TagClass::underline || tagClass.kind == TagClass::strike
                         || tagClass.kind == TagClass::code || tagClass.kind == TagClass::anchor;
    if (!formats && style.isEmpty())
        return parent;
    Attributes attributes = m_inline[size_t(parent)];
    // The tag is applied before the style, so the style has the last word: "<b style="font-weight:
    // normal">" gives text that is not bold.
    switch (tagClass.kind) {
    case TagClass::bold: attributes.set(Key::bold); break;
    case TagClass::italic: attributes.set(Key::italic); break;
    case TagClass::underline: attributes.set(Key::underline); break;
    case TagClass::strike: attributes.set(Key::strike); break;
    case TagClass::code: attributes.set(Key::code); break;
    case TagClass::anchor: {
        const QString href = m_tree.attribute(node, QStringLiteral("href"));
        if (!href.isEmpty())
            attributes.set(Key::link, href);
        break;
    }
    default: break;
    }
    enum Name { fontFamily, fontSize, color, backgroundColor, fontWeight, fontStyle, textDecoration };
    static const std::array<QLatin1String, 7> names{
        QLatin1String("font-family"), QLatin1String("font-size"),   QLatin1String("color"),
        QLatin1String("background-color"), QLatin1String("font-weight"), QLatin1String("font-style"),
        QLatin1String("text-decoration")};
    // Declarations apply in the order their names first appear. The views point into the local
    // style string, which outlives this loop.
    for (const auto& [name, value] : StyleScan<7>(style, names)) {
        switch (name) {
        case fontFamily:
            if (!value.isEmpty())
                attributes.set(Key::font, value.toString());
            break;
        case fontSize:
            // Only pixel sizes count, stored without the unit: "14px" becomes "14". "12pt" is
            // ignored and leaves the size of the surrounding element.
            if (const std::optional<QStringView> pixels = numberWithUnit(value, 20, QLatin1String("px")))
                attributes.set(Key::size, pixels->toString());
            break;
        case color:
            if (!value.isEmpty())
                attributes.set(Key::color, value.toString());
            break;
        case backgroundColor:
            if (!value.isEmpty())
                attributes.set(Key::background, value.toString());
            break;
        case fontWeight: {
            bool number = false;
            const int weight = value.toInt(&number);
            const QString lower = value.toString().toLower();
            // "700" and "bold" switch bold on; "400", "normal" and "lighter" switch off even a
            // bold that comes from an outer element. Another word, such as "inherit", changes
            // nothing.
            if (lower == QLatin1String("bold") || lower == QLatin1String("bolder") || (number && weight >= 600))
                attributes.set(Key::bold);
            else if (lower == QLatin1String("normal") || lower == QLatin1String("lighter") || number)
                attributes.remove(Key::bold);
            break;
        }
        case fontStyle: {
            const QString lower = value.toString().toLower();
            if (lower == QLatin1String("italic") || lower == QLatin1String("oblique"))
                attributes.set(Key::italic);
            else if (lower == QLatin1String("normal"))
                attributes.remove(Key::italic);
            break;
        }
        case textDecoration: {
            const QString lower = value.toString().toLower();
            // "underline line-through" sets both formats. Only a value that is exactly "none"
            // clears them, including those taken over from outer elements.
            if (lower.contains(QLatin1String("underline")))
                attributes.set(Key::underline);
            if (lower.contains(QLatin1String("line-through")))
                attributes.set(Key::strike);
            if (lower == QLatin1String("none")) {
                attributes.remove(Key::underline);
                attributes.remove(Key::strike);
            }
            break;
        }
        default: break;
        }
    }
    // An element that changes nothing, such as bold inside bold, shares its parent's entry and
    // keeps m_inline small.
    if (attributes == m_inline[size_t(parent)])
        return parent;
    m_inline.push_back(std::move(attributes));
    return int(m_inline.size()) - 1;
}

// Starts from the attributes of the enclosing block, so alignment, direction and indent carry
// inwards. A plain block also keeps the line format: in "<li><p>a</p></li>" the paragraph ends its
// line as the list item.
Attributes Converter::blockAttributes(int node, const TagClass& tagClass, Attributes attributes) const
{
    if (tagClass.header) {
        removeExclusive(attributes);
        attributes.set(Key::header, tagClass.header);
    } else if (tagClass.kind == TagClass::li) {
        removeExclusive(attributes);
        // An item outside any open list is read as a bullet.
        const QString list = m_lists.empty() ? QStringLiteral("ul") : m_lists.back();
        QString type = QStringLiteral("bullet");
        // The checked state is looked at only outside ordered lists; any value of it other than
        // "true" counts as unchecked.
        if (list == QLatin1String("ol")) {
            type = QStringLiteral("ordered");
        } else if (m_tree.hasAttribute(node, QStringLiteral("data-checked"))) {
            type = m_tree.attribute(node, QStringLiteral("data-checked")) == QLatin1String("true")
                       ? QStringLiteral("checked")
                       : QStringLiteral("unchecked");
        }
        attributes.set(Key::list, type);
        const int base = m_blocks.empty() ? 0 : m_blocks.back().listBase;
        // The item's own list is already counted in m_lists, hence the minus one. With base 0, an
        // item of the outer list gets 1 - 0 - 1 = 0 and one of a list within it gets 2 - 0 - 1 =
        // 1. At 0 or below, an inherited indent is removed.
        const int depth = int(m_lists.size()) - base - 1;
        if (depth > 0)
            attributes.set(Key::indent, depth);
        else
            attributes.remove(Key::indent);
    } else if (tagClass.kind == TagClass::blockquote) {
        removeExclusive(attributes);
        attributes.set(Key::blockquote);
    } else if (tagClass.kind == TagClass::list) {
        // A list passes on what surrounds it and leaves its own style unread, so its padding is
        // not mistaken for an indent; each item sets its own list format.
        return attributes;
    }
    if (node == m_wrapper)
        return attributes;
    const QString style = m_tree.attribute(node, QStringLiteral("style"));
    if (style.isEmpty())
        return attributes;
    enum Name { textAlign, direction, paddingLeft, paddingRight };
    static const std::array<QLatin1String, 4> names{QLatin1String("text-align"), QLatin1String("direction"),
                                                    QLatin1String("padding-left"), QLatin1String("padding-right")};
    for (const auto& [name, value] : StyleScan<4>(style, names)) {
        if (name == textAlign) {
            if (value == QLatin1String("left") || value == QLatin1String("center") || value == QLatin1String("right")
                || value == QLatin1String("justify"))
                attributes.set(Key::align, value.toString());
        } else if (name == direction) {
            // "ltr" is stored as the absence of the attribute, which also ends an inherited "rtl".
            if (value == QLatin1String("rtl"))
                attributes.set(Key::direction, QStringLiteral("rtl"));
            else if (value == QLatin1String("ltr"))
                attributes.remove(Key::direction);
        } else if ((name == paddingLeft || name == paddingRight) && tagClass.kind != TagClass::li) {
            if (const std::optional<QStringView> ems = numberWithUnit(value, 6, QLatin1String("em"))) {
                // Three em make one level, rounded and capped at 8: "6em" gives 2, "4.5em" gives
                // 1.5 and so 2, and "30em" gives 10 and so 8. "1em" rounds to 0, which sets
                // nothing and keeps an inherited indent.
                const int indent = std::clamp(int(std::lround(ems->toDouble() / 3.0)), 0, 8);
                if (indent > 0)
                    attributes.set(Key::indent, indent);
            }
        }
    }
    return attributes;
}

void Converter::enterBlock(int node, const QString& tag, const TagClass& tagClass)
{
    // Has to run before anything else: the pending line belongs to the outer block, and m_lines
    // must already include it when linesAtEntry is taken.
    endLineIfContent();
    Block block;
    block.node = node;
    block.linesAtEntry = m_lines;
    block.listItem = tagClass.kind == TagClass::li;
    block.list = tagClass.kind == TagClass::list;
    block.listBase = m_blocks.empty() ? 0 : m_blocks.back().listBase;
    const Attributes parent = m_blocks.empty() ? Attributes() : m_blocks.back().attributes;
    if (tagClass.kind == TagClass::blockquote && m_tree.hasAttribute(node, QStringLiteral("data-mail-quote"))) {
        // A quoted piece is read on its own, every line of it quoted.
        block.quotePiece = true;
        // The block's attributes stay empty, so a list or header around the quote does not reach
        // its lines. The quote mark itself comes from m_quoteDepth when a line ends.
        block.listBase = int(m_lists.size());
        ++m_quoteDepth;
    } else {
        // Computed before the push, while the top of m_blocks is still the enclosing block and
        // m_lists does not yet hold a list that is being entered.
        block.attributes = blockAttributes(node, tagClass, parent);
    }
    m_blocks.push_back(block);
    if (block.list)
        m_lists.push_back(tag);
}

void Converter::exitBlock()
{
    // A copy, because the entry is popped below while its flags are still needed.
    const Block block = m_blocks.back();
    // An empty "<li></li>" still gives one list line, while an empty "<p></p>" gives none. An item
    // that holds only an inner list has gained lines from it and adds no further one.
    if (m_lineHasContent || (block.listItem && m_lines == block.linesAtEntry))
        endLine(block.attributes);
    if (block.list)
        m_lists.pop_back();
    m_blocks.pop_back();
    // Lowered only after the last line has ended, so that line is still quoted.
    if (block.quotePiece)
        --m_quoteDepth;
}

// Reads the whole element with a stack of its own: the formats of elements inside are ignored, and
// line breaks in the text end lines here instead of becoming blanks.
void Converter::readPre(int node)
{
    endLineIfContent();
    QString text;
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        const MailHtmlNode& item = m_tree.node(current);
        if (!item.isElement()) {
            text += item.text;
            continue;
        }
        if (item.tag == QLatin1String("br"))
            text += QLatin1Char('\n');
        // Pushed from last to first, so the stack hands the children back in document order.
        for (int child = item.lastChild; child >= 0; child = m_tree.node(child).previous)
            stack.push_back(child);
    }
    text.remove(kDividerPlaceholder);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Attributes attributes = blockAttributes(node, tagClassOf(QStringLiteral("pre")),
                                            m_blocks.empty() ? Attributes() : m_blocks.back().attributes);
    // The line may have inherited a list, header or quote format from the surrounding block;
    // code-block takes its place, while alignment and indent stay.
    removeExclusive(attributes);
    attributes.set(Key::codeBlock);
    // "a\n\nb" gives three lines, the middle one being just a line end. Text that is empty still
    // splits into one empty piece, so an empty element gives one empty code line.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        appendText(line, {});
        endLine(attributes);
    }
}

void Converter::readImage(int node, const Attributes& inlineAttributes)
{
    const QString source = m_tree.attribute(node, QStringLiteral("src"));
    if (source.isEmpty())
        return;
    Attributes attributes;
    // The start or a semicolon must come before the name, so "max-width: 500px" does not match.
    // "width: 320.5px" gives "320".
    static const QRegularExpression styleWidth(QStringLiteral("(?:^|;)\\s*width:\\s*(\\d{1,6})(?:\\.\\d+)?px"));
    static const QRegularExpression attributeWidth(QStringLiteral("^\\s*(\\d{1,6})"));
    const QRegularExpressionMatch fromStyle = styleWidth.match(m_tree.attribute(node, QStringLiteral("style")));
    // The style wins over the width attribute, which is read only when the style has no pixel
    // width.
    if (fromStyle.hasMatch()) {
        attributes.set(Key::width, fromStyle.captured(1));
    } else {
        const QRegularExpressionMatch fromAttribute
            = attributeWidth.match(m_tree.attribute(node, QStringLiteral("width")));
        if (fromAttribute.hasMatch())
            attributes.set(Key::width, fromAttribute.captured(1));
    }
    // The link is the only surrounding format that an image takes over; colours, bold and the like
    // have no meaning on it.
    if (inlineAttributes.contains(Key::link))
        attributes.set(Key::link, inlineAttributes.text(Key::link));
    appendEmbed(QJsonObject{{QStringLiteral("image"), source}}, attributes);
    // Without this, a paragraph holding just an image would close without ending its line.
    m_lineHasContent = true;
}

QJsonArray Converter::convert(int root)
{
    walk(root);
    return json();
}

MailDelta Converter::convertToDelta(int root)
{
    walk(root);
    MailDelta delta;
    // Few distinct attribute sets: each becomes JSON once, shared by its
    // operations.
    std::vector<std::pair<Attributes, QJsonObject>> made;
    for (const Op& op : m_ops) {
        MailDeltaOp next;
        next.text = op.text;
        next.embed = op.embed;
        if (!op.attributes.isEmpty()) {
            auto known = std::find_if(made.begin(), made.end(),
                                      [&op](const auto& entry) { return entry.first == op.attributes; });
            if (known == made.end()) {
                // Bounds the linear search to 16 sets by dropping the oldest. A set that was
                // dropped and turns up again is simply converted once more.
                if (made.size() == 16)
                    made.erase(made.begin());
                made.emplace_back(op.attributes, op.attributes.toJson());
                known = made.end() - 1;
            }
            next.attributes = known->second;
        }
        delta.push(next);
    }
    return delta;
}

void Converter::walk(int root)
{
    // Puts the empty set at index 0, which the root's children refer to.
    m_inline.assign(1, Attributes());
    // A first guess of one operation for two nodes, capped at 65536 so that a huge tree does not
    // reserve too much; the vector grows beyond it when needed.
    m_ops.reserve(std::min(size_t(m_tree.size()) / 2, size_t(1) << 16));
    const bool structuralRoot = tagClassOf(m_tree.node(root).tag).structural;
    std::vector<Frame> stack;
    // Only the root's children are read. The root itself is not entered as a block, so its own
    // style has no effect.
    for (int child = m_tree.node(root).lastChild; child >= 0; child = m_tree.node(child).previous)
        stack.push_back({child, false, 0, structuralRoot});
    // An explicit stack in place of recursion, so deeply nested HTML cannot exhaust the call
    // stack.
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        if (frame.exit) {
            exitBlock();
            continue;
        }
        const MailHtmlNode& node = m_tree.node(frame.node);
        // A reference into m_inline: the inlineAttributes() call further down may append to that
        // vector and move it, so this must not be used after that call.
        const Attributes& around = m_inline[size_t(frame.inlineAttributes)];
        if (!node.isElement()) {
            // Line breaks in a text are blanks; most texts have none and are
            // taken as they are.
            const bool plain = std::none_of(node.text.cbegin(), node.text.cend(), [](QChar c) {
                return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == kDividerPlaceholder;
            });
            QString text = node.text;
            if (!plain) {
                text.remove(kDividerPlaceholder);
                // The pair goes first so that it becomes one blank: "a\r\nb" reads as "a b", not
                // with two blanks.
                text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            }
            // Drops the indentation between tags of containers. The direct parent decides, so a
            // blank inside a "span" is kept even when the span stands in a "div".
            if (frame.structuralParent
                && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
                continue;
            appendText(text, around);
            continue;
        }
        const QString& tag = node.tag;
        const TagClass& tagClass = tagClassOf(tag);
        if (tagClass.skipped)
            continue;
        if (tagClass.kind == TagClass::br) {
            // Ends the line even when it is empty, so "<p><br/></p>" gives one empty line.
            // "<p>a<br/></p>" also gives one, because leaving the paragraph finds no new content.
            endLine(m_blocks.empty() ? Attributes() : m_blocks.back().attributes);
            continue;
        }
        if (tagClass.kind == TagClass::hr) {
            endLineIfContent();
            appendEmbed(QJsonObject{{QStringLiteral("divider"), QStringLiteral("hr")}}, {});
            // The divider has a line to itself, and that line end takes nothing from the block
            // around it. Inside a quoted piece, endLine still marks it as quoted.
            endLine({});
            continue;
        }
        if (tagClass.kind == TagClass::img) {
            readImage(frame.node, around);
            continue;
        }
        if (tagClass.kind == TagClass::pre) {
            readPre(frame.node);
            continue;
        }
        // Computed for blocks too, since a paragraph's style can set the font or weight of the
        // text in it.
        const int inlineAttributes = this->inlineAttributes(frame.node, tagClass, frame.inlineAttributes);
        if (tagClass.block) {
            enterBlock(frame.node, tag, tagClass);
            // Goes onto the stack before the children and therefore comes off after them. Its last
            // two fields are not read.
            stack.push_back({frame.node, true, 0, false});
        }
        for (int child = node.lastChild; child >= 0; child = m_tree.node(child).previous)
            stack.push_back({child, false, inlineAttributes, tagClass.structural});
    }
    // Ends a last line whose text stood outside any block.
    endLineIfContent();
}

QJsonArray Converter::json() const
{
    QJsonArray ops;
    // A body uses few distinct attribute sets: each becomes JSON once, and
    // the operations share it; a line end (a lone "\n") is made once for
    // each set, whole.
    struct Made {
        Attributes attributes;
        QJsonObject json;
        QJsonObject lineEnd;
    };
    std::vector<Made> made;
    qsizetype nextSlot = 0;
    // The returned reference holds only until the next call, which may grow the vector or
    // overwrite the slot; the loop below uses it within one operation.
    const auto madeOf = [&made, &nextSlot](const Attributes& attributes) -> Made& {
        for (Made& known : made) {
            if (known.attributes == attributes)
                return known;
        }
        Made entry{attributes, attributes.toJson(), {}};
        if (made.size() < 16) {
            made.push_back(std::move(entry));
            return made.back();
        }
        // Once there are 16 sets, the slots are reused in turn. The whole entry is replaced, so a
        // line end prepared for the old set cannot survive into the new one.
        Made& slot = made[size_t(nextSlot)];
        slot = std::move(entry);
        nextSlot = (nextSlot + 1) % 16;
        return slot;
    };
    static const QString newline = QStringLiteral("\n");
    for (const Op& op : m_ops) {
        if (op.attributes.isEmpty()) {
            ops.append(QJsonObject{{kInsert, op.embed.isEmpty() ? QJsonValue(op.text) : QJsonValue(op.embed)}});
            continue;
        }
        Made& shared = madeOf(op.attributes);
        // Only a line end that did not merge with a neighbour matches. In a list, each item's text
        // and line end usually differ in attributes, so this is the frequent case there.
        if (op.embed.isEmpty() && op.text == newline) {
            if (shared.lineEnd.isEmpty())
                shared.lineEnd = QJsonObject{{kInsert, newline}, {kAttributes, shared.json}};
            ops.append(shared.lineEnd);
            continue;
        }
        ops.append(QJsonObject{{kInsert, op.embed.isEmpty() ? QJsonValue(op.text) : QJsonValue(op.embed)},
                               {kAttributes, shared.json}});
    }
    return ops;
}

// The format that the writer's wrapper and list markers carry.
struct FormatScan {
    // Starts with the defaults; whatever the scan does not find remains Roboto, 16 pixels, circle
    // and numberDot.
    MailFormat format;
    int wrapper = -1;
};

// One pass over the nodes. The first "div" with both the format marker and a style is the wrapper,
// the first "ul" naming a known bullet decides the bullets, and the first "ol" with a numbering
// name decides the numbering.
FormatScan scanFormat(const MailHtmlTree& tree)
{
    FormatScan scan;
    static const QRegularExpression fontFamily(QStringLiteral("font-family:\\s*([^;]+)"));
    static const QRegularExpression fontSize(QStringLiteral("font-size:\\s*(\\d+)px"));
    static const QRegularExpression bullet(QStringLiteral("list-style-type:\\s*(disc|circle|square)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numberingName(QStringLiteral("^[a-z-]+$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression letters(
        QStringLiteral("list-style-type:\\s*(lower-alpha|lower-latin|upper-alpha|upper-latin)"),
        QRegularExpression::CaseInsensitiveOption);
    bool bulletFound = false;
    bool numberingFound = false;
    int lettersList = -1;
    QString lettersValue;
    // Nodes are numbered in document order.
    for (int index = 0; index < tree.size(); ++index) {
        const MailHtmlNode& node = tree.node(index);
        if (!node.isElement())
            continue;
        if (scan.wrapper < 0 && node.tag == QLatin1String("div")
            && tree.hasAttribute(index, QStringLiteral("data-mail-format"))
            && tree.hasAttribute(index, QStringLiteral("style"))) {
            scan.wrapper = index;
            const QString style = tree.attribute(index, QStringLiteral("style"));
            const QString font = fontFamily.match(style).captured(1).trimmed();
            if (!font.isEmpty())
                scan.format.font = font;
            bool ok = false;
            // Takes whole pixels only. "15px" gives 15, while "15.5px" or a number too large for
            // an int leaves the default size.
            const int pixels = fontSize.match(style).captured(1).toInt(&ok);
            if (ok)
                scan.format.pixels = pixels;
        } else if (!bulletFound && node.tag == QLatin1String("ul")) {
            // The values of all the element's attributes are searched, not just its style. A list
            // that names none of the three shapes leaves the search open for the next one.
            for (const auto& [name, value] : node.attributes) {
                const QRegularExpressionMatch match = bullet.match(value);
                if (match.hasMatch()) {
                    scan.format.bullet
                        = EmailBulletStyleExtension::fromStored(match.captured(1).toLower());
                    bulletFound = true;
                    break;
                }
            }
        } else if (!numberingFound && node.tag == QLatin1String("ol")) {
            const QString name = tree.attribute(index, QStringLiteral("data-mail-numbering"));
            // A name of letters and hyphens ends the search, and it wins over any letter style,
            // even one found on an earlier list.
            if (tree.hasAttribute(index, QStringLiteral("data-mail-numbering"))
                && numberingName.match(name).hasMatch()) {
                scan.format.numbering = EmailNumberingStyleExtension::fromStored(name);
                // Set even when the name is an unknown one, so later lists are not consulted.
                numberingFound = true;
            } else if (lettersList < 0) {
                for (const auto& [key, value] : node.attributes) {
                    const QRegularExpressionMatch match = letters.match(value);
                    if (match.hasMatch()) {
                        lettersList = index;
                        lettersValue = match.captured(1).toLower();
                        break;
                    }
                }
            }
        }
    }
    // The fallback for lists that carry no numbering name: "lower-alpha" and "lower-latin" give
    // lower-case letters, the other two upper-case ones. It waits until after the loop because a
    // later list may still carry a name.
    if (!numberingFound && lettersList >= 0) {
        scan.format.numbering = lettersValue.startsWith(QLatin1String("lower"))
                                    ? EmailNumberingStyle::lowerCaseLetterDot
                                    : EmailNumberingStyle::upperCaseLetterDot;
    }
    return scan;
}

// The text with the payload of every inline image whose data URI is longer
// than mailInlineImageLimit left out; the text itself when there is none,
// uncopied. A data URI after a quote ends at the same quote (white space
// inside it is part of its Base64); any other ends at a quote, white space,
// ">" or ")".
QString withoutOversizedImages(const QString& html)
{
    static const QString head = QStringLiteral("data:image/");
    QString out;
    qsizetype copied = 0;
    qsizetype at = html.indexOf(head);
    while (at >= 0) {
        // The character just before the data URI tells how it is delimited, and so which
        // characters end it.
        const QChar opening = at > 0 ? html[at - 1] : QChar();
        const bool quoted = opening == u'"' || opening == u'\'';
        qsizetype end = at + head.size();
        qsizetype comma = -1;
        while (end < html.size()) {
            const QChar c = html[end];
            if (quoted ? c == opening
                       : (c == u'"' || c == u'\'' || c == u'>' || c == u')' || c.isSpace()))
                break;
            // The first comma separates the media type from the payload.
            if (c == u',' && comma < 0)
                comma = end;
            ++end;
        }
        // Everything up to and including the comma stays, so an oversized image becomes
        // "data:image/png;base64,". That source is not empty, and the converter still places an
        // image there. A URI without a comma is left as it is.
        if (end - at > mailInlineImageLimit && comma >= 0) {
            if (out.isNull())
                out.reserve(html.size());
            out.append(QStringView(html).sliced(copied, comma + 1 - copied));
            copied = end;
        }
        // Continues behind this URI, so the characters of a payload are not searched again.
        at = html.indexOf(head, end);
    }
    // The copy is begun only when a first image is cut; a null copy therefore means that nothing
    // was removed.
    if (out.isNull())
        return html;
    out.append(QStringView(html).sliced(copied));
    return out;
}

// Gives a stored document its closing line end: no operations become a single "\n", and a document
// ending in an image or in unfinished text gets one added. A last line end that has attributes is
// enough as it is.
QJsonArray finished(QJsonArray ops)
{
    if (ops.isEmpty())
        return QJsonArray{QJsonObject{{kInsert, QStringLiteral("\n")}}};
    const QJsonValue last = ops.last().toObject().value(kInsert);
    if (!last.isString() || !last.toString().endsWith(QLatin1Char('\n')))
        ops.append(QJsonObject{{kInsert, QStringLiteral("\n")}});
    return ops;
}

// The nodes below `root` that `skip` picks, without descending into them.
template <typename Skip>
QList<int> subtree(const MailHtmlTree& tree, int root, Skip skip)
{
    // The picks are gathered without changing the tree, so the caller can detach them afterwards
    // without disturbing the sibling links this walk follows.
    QList<int> nodes;
    std::vector<int> stack{root};
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        if (index != root && skip(index)) {
            nodes.append(index);
            continue;
        }
        for (int child = tree.node(index).lastChild; child >= 0; child = tree.node(child).previous)
            stack.push_back(child);
    }
    return nodes;
}

// Every list item inside `root`, nested ones included.
QList<int> listItems(const MailHtmlTree& tree, int root)
{
    QList<int> items;
    std::vector<int> stack{root};
    while (!stack.empty()) {
        const int index = stack.back();
        stack.pop_back();
        const MailHtmlNode& node = tree.node(index);
        // Goes on into the item after adding it, unlike subtree, so that items of inner lists are
        // found as well.
        if (index != root && node.isElement() && node.tag == QLatin1String("li"))
            items.append(index);
        for (int child = node.lastChild; child >= 0; child = tree.node(child).previous)
            stack.push_back(child);
    }
    return items;
}

// What a dissolved container hands down to the blocks and paragraphs made from its content. Other
// declarations, such as its padding or alignment, end with the container.
bool isInheritedDeclaration(const QString& name)
{
    return name == QLatin1String("font-family") || name == QLatin1String("font-size")
           || name == QLatin1String("font-weight") || name == QLatin1String("font-style")
           || name == QLatin1String("text-decoration");
}

// A pasted style without colours and backgrounds, and weights as bold or
// normal.
QString cleanedStyle(const QString& style)
{
    Declarations cleaned;
    for (const auto& [name, value] : parseDeclarations(style)) {
        // The prefix covers "background-color" and "background-image" along with "background"
        // itself.
        if (name == QLatin1String("color") || name.startsWith(QLatin1String("background")))
            continue;
        QString written = value;
        if (name == QLatin1String("font-weight")) {
            bool number = false;
            const int weight = value.toInt(&number);
            // "650" becomes "bold" and "500" becomes "normal". Words other than "bolder" are kept
            // as written.
            if (number)
                written = weight >= 600 ? QStringLiteral("bold") : QStringLiteral("normal");
            else if (value == QLatin1String("bolder"))
                written = QStringLiteral("bold");
        }
        setDeclaration(cleaned, name, written);
    }
    return serialise(cleaned);
}

// The element's own declarations win over those it is given.
Declarations merged(Declarations base, const Declarations& own)
{
    for (const auto& [name, value] : own)
        setDeclaration(base, name, value);
    return base;
}

} // namespace mail_html_reader_detail

// Has the same shape as the embed that the converter makes of an "<hr>", and the two must stay
// alike. The line end after it is not included.
QJsonObject mailDivider()
{
    return QJsonObject{{QStringLiteral("insert"), QJsonObject{{QStringLiteral("divider"), QStringLiteral("hr")}}}};
}

QJsonArray mailQuotedBody(const QJsonArray& operations)
{
    using namespace mail_html_reader_detail;
    QJsonArray result;
    for (const QJsonValue& value : operations) {
        const QJsonObject op = value.toObject();
        const QJsonValue insert = op.value(kInsert);
        // Embeds and text without a line break pass through unchanged; a quote mark sits only on
        // line ends.
        if (!insert.isString() || !insert.toString().contains(QLatin1Char('\n'))) {
            result.append(op);
            continue;
        }
        const bool hasAttributes = op.contains(kAttributes);
        const QJsonObject attributes = op.value(kAttributes).toObject();
        const QJsonObject lineEnd = quotedLineEnd(attributes);
        const QStringList pieces = insert.toString().split(QLatin1Char('\n'));
        // Header 1 on "x\n" gives "x" with header 1, then a line end with header 1 and mail-quote.
        // Plain "a\nb" gives "a", a blockquote line end and "b".
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].isEmpty()) {
                QJsonObject piece{{kInsert, pieces[i]}};
                if (hasAttributes)
                    piece.insert(kAttributes, attributes);
                result.append(piece);
            }
            // There is one line break fewer than there are pieces, so the last piece gets no line
            // end of its own.
            if (i + 1 < pieces.size())
                result.append(QJsonObject{{kInsert, QStringLiteral("\n")}, {kAttributes, lineEnd}});
        }
    }
    return result;
}

namespace mail_html_reader_detail {

// Reads a stored body: its format goes into `format` and its content is
// what `convert(converter, body node)` makes of it; a blank body (found
// without a trimmed copy of the whole body) gives an empty result.
template <typename Result, typename Convert>
Result readStoredBody(const QString& html, MailFormat& format, Convert convert)
{
    // Returns before the format is touched, so a blank body keeps the default format its caller
    // created.
    if (std::all_of(html.cbegin(), html.cend(), [](QChar c) { return c.isSpace(); }))
        return Result();
    // Images are cut from the text before parsing, so the tree and the operations never carry the
    // large payloads.
    const MailHtmlTree tree = MailHtmlTree::parse(withoutOversizedImages(html));
    const FormatScan scan = scanFormat(tree);
    format = scan.format;
    // The scan has to come first: the converter needs the wrapper's index to leave that element's
    // style unread.
    Converter converter(tree, scan.wrapper);
    return convert(converter, tree.body());
}

} // namespace mail_html_reader_detail

MailDocument mailHtmlDocument(const QString& html)
{
    using namespace mail_html_reader_detail;
    // A blank body ends up as the single operation "\n", since finished() fills in the empty
    // array.
    MailDocument document;
    document.operations = finished(readStoredBody<QJsonArray>(
        html, document.format, [](Converter& converter, int body) { return converter.convert(body); }));
    return document;
}

MailDeltaDocument mailHtmlDeltaDocument(const QString& html)
{
    using namespace mail_html_reader_detail;
    MailDeltaDocument document;
    document.operations = readStoredBody<MailDelta>(
        html, document.format, [](Converter& converter, int body) { return converter.convertToDelta(body); });
    // A document ends with a line end.
    const QList<MailDeltaOp>& ops = document.operations.ops();
    if (ops.isEmpty() || ops.constLast().isEmbed() || !ops.constLast().text.endsWith(QLatin1Char('\n')))
        document.operations.insert(QStringLiteral("\n"));
    return document;
}

// Reads only about the first `size` characters, and gives nothing when the body is no longer than
// that or no complete line can be found. The format comes from the same part, so a list style that
// first appears after it is not seen.
std::optional<MailDeltaDocument> mailHtmlDeltaHead(const QString& html, qsizetype size)
{
    if (html.size() <= size)
        return std::nullopt;
    // Cutting just before a "<" leaves that tag out altogether instead of in half. With none, or
    // only one at the very start, there is nothing to read.
    const qsizetype cut = html.lastIndexOf(QLatin1Char('<'), size);
    if (cut <= 0)
        return std::nullopt;
    MailDeltaDocument head = mailHtmlDeltaDocument(html.first(cut));
    // The document ends with a line end: its last line starts after the
    // line end before that one.
    const qsizetype total = head.operations.length();
    qsizetype at = 0;
    qsizetype lastLine = -1;
    for (const MailDeltaOp& op : head.operations.ops()) {
        // Leaves the document's closing line end out of the search. For "ab\ncd\n" the total is 6
        // and before is 5, so the search finds the break at 2 and the last line starts at 3.
        const qsizetype before = std::min(op.length(), total - 1 - at);
        // The test for above 0 matters: with 0, the search position would be -1, which Qt takes as
        // the last character, and the closing line end would be found after all.
        if (!op.isEmbed() && before > 0) {
            const qsizetype found = op.text.lastIndexOf(QLatin1Char('\n'), before - 1);
            if (found >= 0)
                lastLine = at + found + 1;
        }
        at += op.length();
    }
    // The only line may be incomplete, so nothing is left to give.
    if (lastLine <= 0)
        return std::nullopt;
    // The last line may have been cut short by the end of the part, so it goes; "ab\ncd\n" becomes
    // "ab\n".
    head.operations.splice(lastLine, head.operations.length(), MailDelta());
    return head;
}

QJsonArray mailPastedBody(const QString& html)
{
    using namespace mail_html_reader_detail;
    const QString start = QStringLiteral("<!--StartFragment-->");
    const QString end = QStringLiteral("<!--EndFragment-->");
    const qsizetype startAt = html.indexOf(start);
    const qsizetype endAt = html.indexOf(end);
    QString fragment;
    // The clipboard markers enclose the copied part. Both must be present and in order; otherwise
    // everything before the first tag is dropped, and text without any tag is taken whole.
    if (startAt >= 0 && endAt >= 0 && startAt < endAt) {
        fragment = html.mid(startAt + start.size(), endAt - startAt - start.size());
    } else {
        const qsizetype firstTag = html.indexOf(QLatin1Char('<'));
        fragment = firstTag > 0 ? html.mid(firstTag) : html;
    }
    MailHtmlTree tree = MailHtmlTree::parse(fragment);
    const int body = tree.body();

    // Removed kinds and images that are not data go with their content.
    const QList<int> removed = subtree(tree, body, [&](int index) {
        const MailHtmlNode& node = tree.node(index);
        if (!node.isElement())
            return false;
        if (pasteRemovedTags().contains(node.tag))
            return true;
        // Keeps images that carry their data with them; one that points to a web address or to a
        // part of another mail is removed.
        return node.tag == QLatin1String("img")
               && !tree.attribute(index, QStringLiteral("src")).startsWith(QLatin1String("data:image/"));
    });
    for (int index : removed)
        tree.detach(index);

    // Styles cleaned; which elements hold a block or container inside.
    std::vector<bool> holdsBlock(size_t(tree.size()), false);
    // Runs backwards because a parent comes before its children in document order: each node's
    // answer is complete before it is passed up, so a single pass reaches all ancestors.
    for (int index = tree.size() - 1; index >= 0; --index) {
        const MailHtmlNode& node = tree.node(index);
        if (node.isElement() && tree.hasAttribute(index, QStringLiteral("style")))
            tree.setAttribute(index, QStringLiteral("style"), cleanedStyle(tree.attribute(index, QStringLiteral("style"))));
        if (node.parent >= 0 && node.isElement()
            && (holdsBlock[size_t(index)] || pasteBlockTags().contains(node.tag) || containerTags().contains(node.tag)))
            holdsBlock[size_t(node.parent)] = true;
    }

    // Flatten into top-level blocks and paragraphs.
    const int root = tree.createElement(QStringLiteral("body"));
    struct FlattenFrame {
        // A list taken before the loop starts moving nodes to their new parents, so moving one
        // does not disturb the iteration.
        QList<int> children;
        qsizetype next = 0;
        Declarations inherited;
    };
    std::vector<FlattenFrame> frames;
    frames.push_back({tree.children(body), 0, {}});
    // The paragraph now collecting inline nodes, or -1. Neighbouring texts and inline elements
    // share it until a block, a container or the end of a container closes it.
    int paragraph = -1;
    while (!frames.empty()) {
        if (frames.back().next >= frames.back().children.size()) {
            frames.pop_back();
            paragraph = -1;
            continue;
        }
        // The position advances before anything is pushed: a push may move the frames, and the
        // loop must continue after this child when it returns. The declarations below are copied
        // for the same reason.
        const int child = frames.back().children[frames.back().next++];
        const Declarations inherited = frames.back().inherited;
        const MailHtmlNode& node = tree.node(child);
        if (node.isElement()) {
            const Declarations own = parseDeclarations(tree.attribute(child, QStringLiteral("style")));
            // Kept whole, with the style handed down by dissolved containers merged under its own.
            // It becomes a direct child of the new root.
            if (pasteBlockTags().contains(node.tag)) {
                paragraph = -1;
                const QString style = serialise(merged(inherited, own));
                if (!style.isEmpty())
                    tree.setAttribute(child, QStringLiteral("style"), style);
                const QList<int> items = listItems(tree, child);
                for (int item : items) {
                    const QString itemStyle = serialise(
                        merged(inherited, parseDeclarations(tree.attribute(item, QStringLiteral("style")))));
                    if (!itemStyle.isEmpty())
                        tree.setAttribute(item, QStringLiteral("style"), itemStyle);
                }
                tree.appendChild(root, child);
                continue;
            }
            // A container, or an inline element with a block somewhere inside, disappears: its
            // children are flattened in its place and receive the passed-on part of its style.
            if (containerTags().contains(node.tag) || holdsBlock[size_t(child)]) {
                paragraph = -1;
                Declarations passed = inherited;
                for (const auto& [name, value] : own) {
                    if (isInheritedDeclaration(name))
                        setDeclaration(passed, name, value);
                }
                frames.push_back({tree.children(child), 0, passed});
                continue;
            }
        } else if (node.text.trimmed().isEmpty() && paragraph < 0) {
            continue;
        }
        if (paragraph < 0) {
            paragraph = tree.createElement(QStringLiteral("p"));
            const QString style = serialise(inherited);
            if (!style.isEmpty())
                tree.setAttribute(paragraph, QStringLiteral("style"), style);
            tree.appendChild(root, paragraph);
        }
        tree.appendChild(paragraph, child);
    }

    // The tree has no wrapper, so the styles merged above are all read.
    Converter converter(tree, -1);
    QJsonArray ops = converter.convert(root);
    if (!ops.isEmpty()) {
        const QJsonObject last = ops.last().toObject();
        const QJsonValue insert = last.value(kInsert);
        // Takes one plain line end off the end, so "<p>hello</p>" pastes as "hello" without
        // starting a new line. A line end with attributes stays, because it is what carries the
        // list, header or other format of the last line.
        if (insert.isString() && insert.toString().endsWith(QLatin1Char('\n')) && !last.contains(kAttributes)) {
            const QString text = insert.toString();
            // A lone line end is removed as an operation, since cutting it would leave an empty
            // insert; a longer text such as "a\n" is shortened to "a".
            if (text == QLatin1String("\n")) {
                ops.removeLast();
            } else {
                QJsonObject copy = last;
                copy.insert(kInsert, text.left(text.size() - 1));
                ops[ops.size() - 1] = copy;
            }
        }
    }
    return ops;
}

} // namespace mervanta
