#include "app/mail/engine/mail_html_tree.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace mervanta {

namespace mail_html_tree_detail {

// A bump allocator for one parse. gumbo's frees do nothing; the arena goes
// away whole. Its blocks are not cleared: gumbo writes what it reads.
class ParseArena {
public:
    void* allocate(size_t size)
    {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (size > m_left) {
            if (size > blockSize / 4) {
                m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
                return m_blocks.back().get();
            }
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
            m_next = m_blocks.back().get();
            m_left = blockSize;
        }
        void* result = m_next;
        m_next += size;
        m_left -= size;
        return result;
    }

private:
    static constexpr size_t alignment = alignof(std::max_align_t);
    static constexpr size_t blockSize = size_t(1) << 20;

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
};

void* arenaAllocate(void* arena, size_t size)
{
    return static_cast<ParseArena*>(arena)->allocate(size);
}

void arenaFree(void*, void*) {}

// Deeper nesting than any real mail needs; past it, start tags are dropped.
constexpr int maxNesting = MailHtmlTree::maxNesting;

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

// Elements that never enclose others, or that the parser closes by itself
// when a sibling starts: they do not add to the nesting. `name` is lower-case.
bool addsNesting(QByteArrayView name)
{
    // Views, so that most comparisons stop at the length.
    static constexpr QByteArrayView flat[] = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
        "wbr", "p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup", "thead", "tbody", "tfoot",
        "colgroup", "rb", "rt", "rp", "html", "head", "body"};
    return std::none_of(std::begin(flat), std::end(flat), [name](QByteArrayView tag) { return name == tag; });
}

// Whether `text` at `at` starts with `lower` in any letter case.
bool startsWithLower(const QByteArray& text, qsizetype at, QByteArrayView lower)
{
    if (at + lower.size() > text.size())
        return false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// The parser checks the open elements of the current scope at many start
// tags, which costs time in proportion to the nesting: deeply nested input
// (100,000 divs) would take minutes. One linear pass over the text drops the
// start tags that would nest deeper than `maxNesting`; the text between
// tags is kept, and the mark of a cut stands where the first tag was
// dropped. Tags are told apart only roughly (quoted attribute values,
// comments and declarations are skipped), which is enough to bound the depth.
// A text that never nests too deep is given back as it is, uncopied.
QByteArray limitNesting(const QByteArray& html)
{
    QByteArray out;
    int depth = 0;
    qsizetype copied = 0;
    const qsizetype size = html.size();
    qsizetype i = 0;
    const char* const data = html.constData();
    while (i < size) {
        // The next "<": the text between tags is only skipped.
        const void* next = std::memchr(data + i, '<', size_t(size - i));
        if (!next)
            break;
        i = static_cast<const char*>(next) - data;
        const qsizetype start = i;
        if (startsWithLower(html, i, "<!--")) {
            const qsizetype end = html.indexOf("-->", i + 4);
            i = end < 0 ? size : end + 3;
            continue;
        }
        const bool closing = i + 1 < size && html[i + 1] == '/';
        qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && isNameByte(html[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart) {
            ++i;
            continue;
        }
        // The end of the tag, past quoted attribute values.
        qsizetype end = nameEnd;
        char quote = 0;
        while (end < size) {
            const char c = html[end];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++end;
        }
        // Tag names longer than any known one neither nest nor hold raw text.
        char lower[16];
        const qsizetype length = std::min<qsizetype>(nameEnd - nameStart, qsizetype(sizeof lower));
        for (qsizetype k = 0; k < length; ++k) {
            const char c = html[nameStart + k];
            lower[k] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        const QByteArrayView name(lower, nameEnd - nameStart <= qsizetype(sizeof lower) ? length : 0);
        const bool selfClosing = end < size && end > nameEnd && html[end - 1] == '/';
        i = end < size ? end + 1 : size;
        if (!closing && (name == "script" || name == "style" || name == "textarea" || name == "title")) {
            // Raw text: its "<" are no tags.
            qsizetype close = html.indexOf("</", i);
            while (close >= 0 && !startsWithLower(html, close + 2, name))
                close = html.indexOf("</", close + 2);
            i = close < 0 ? size : close;
            continue;
        }
        if (!addsNesting(name) || selfClosing)
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth < maxNesting) {
            ++depth;
            continue;
        }
        if (out.isNull()) {
            out.reserve(size + mailNestingCutMark.size());
            // Where the nesting is cut, the reader sees a mark once.
            out.append(html.constData(), start);
            out.append(mailNestingCutMark.data(), mailNestingCutMark.size());
            copied = start;
        }
        out.append(html.constData() + copied, start - copied);
        copied = i;
    }
    if (out.isNull())
        return html;
    out.append(html.constData() + copied, size - copied);
    return out;
}

QString tagName(const GumboElement& element)
{
    // One shared string per known tag: the copy of a large body would
    // otherwise make a new string for every element.
    static const std::vector<QString> known = [] {
        std::vector<QString> names;
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag)
            names.push_back(QString::fromLatin1(gumbo_normalized_tagname(GumboTag(tag))));
        return names;
    }();
    if (element.tag < GUMBO_TAG_UNKNOWN)
        return known[size_t(element.tag)];
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

} // namespace mail_html_tree_detail

MailHtmlTree MailHtmlTree::parse(const QString& html)
{
    using namespace mail_html_tree_detail;
    MailHtmlTree tree;
    const QByteArray utf8 = limitNesting(html.toUtf8());
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arenaAllocate;
    options.deallocator = arenaFree;
    options.userdata = &arena;
    // Parse errors are not read: keep their list short.
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));

    // Every element comes from a "<" of the text or is one the parser adds
    // (a few per table or document), and every text node lies between two
    // elements: room for all of them at once spares the table its moves as
    // it grows. A text of mostly "<" reserves no more than a large real body
    // needs.
    tree.m_nodes.reserve(std::min(size_t(utf8.count('<')) * 2 + 64, size_t(1) << 18));
    // Copy the tree, depth first with an explicit stack.
    std::vector<std::pair<const GumboNode*, int>> stack;
    stack.emplace_back(output->root, -1);
    while (!stack.empty()) {
        const auto [source, parent] = stack.back();
        stack.pop_back();
        MailHtmlNode node;
        const GumboVector* children = nullptr;
        switch (source->type) {
        case GUMBO_NODE_DOCUMENT:
            children = &source->v.document.children;
            node.tag = QStringLiteral("#document");
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& element = source->v.element;
            node.tag = tagName(element);
            for (unsigned i = 0; i < element.attributes.length; ++i) {
                const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
                node.attributes.append({QString::fromUtf8(attribute->name).toLower(),
                                        QString::fromUtf8(attribute->value)});
            }
            children = &element.children;
            break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            node.type = MailHtmlNode::Type::text;
            node.text = QString::fromUtf8(source->v.text.text);
            break;
        case GUMBO_NODE_COMMENT: continue;
        }
        const int index = int(tree.m_nodes.size());
        tree.m_nodes.push_back(std::move(node));
        if (parent >= 0)
            tree.appendChild(parent, index);
        if (tree.m_body < 0 && tree.m_nodes.back().isElement() && tree.m_nodes.back().tag == QLatin1String("body"))
            tree.m_body = index;
        if (children) {
            for (unsigned i = children->length; i > 0; --i)
                stack.emplace_back(static_cast<const GumboNode*>(children->data[i - 1]), index);
        }
    }
    // The arena takes gumbo's output with it; gumbo_destroy_output is not
    // called.
    if (tree.m_body < 0) {
        tree.m_body = tree.createElement(QStringLiteral("body"));
        if (!tree.m_nodes.empty())
            tree.appendChild(0, tree.m_body);
    }
    return tree;
}

QString MailHtmlTree::attribute(int index, const QString& name) const
{
    for (const auto& [key, value] : node(index).attributes) {
        if (key == name)
            return value;
    }
    return {};
}

bool MailHtmlTree::hasAttribute(int index, const QString& name) const
{
    const auto& attributes = node(index).attributes;
    return std::any_of(attributes.begin(), attributes.end(), [&](const auto& pair) { return pair.first == name; });
}

void MailHtmlTree::setAttribute(int index, const QString& name, const QString& value)
{
    auto& attributes = m_nodes[size_t(index)].attributes;
    for (auto& pair : attributes) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    attributes.append({name, value});
}

int MailHtmlTree::createElement(const QString& tag)
{
    MailHtmlNode node;
    node.tag = tag;
    m_nodes.push_back(std::move(node));
    return int(m_nodes.size()) - 1;
}

void MailHtmlTree::detach(int index)
{
    MailHtmlNode& node = m_nodes[size_t(index)];
    if (node.parent < 0)
        return;
    MailHtmlNode& parent = m_nodes[size_t(node.parent)];
    if (node.previous >= 0)
        m_nodes[size_t(node.previous)].next = node.next;
    else
        parent.firstChild = node.next;
    if (node.next >= 0)
        m_nodes[size_t(node.next)].previous = node.previous;
    else
        parent.lastChild = node.previous;
    node.parent = -1;
    node.next = -1;
    node.previous = -1;
}

void MailHtmlTree::appendChild(int parent, int child)
{
    detach(child);
    MailHtmlNode& owner = m_nodes[size_t(parent)];
    MailHtmlNode& node = m_nodes[size_t(child)];
    node.parent = parent;
    node.previous = owner.lastChild;
    if (owner.lastChild >= 0)
        m_nodes[size_t(owner.lastChild)].next = child;
    else
        owner.firstChild = child;
    owner.lastChild = child;
}

QList<int> MailHtmlTree::children(int index) const
{
    QList<int> list;
    for (int child = node(index).firstChild; child >= 0; child = node(child).next)
        list.append(child);
    return list;
}

} // namespace mervanta
