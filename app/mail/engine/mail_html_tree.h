#pragma once

// An HTML document parsed by gumbo into a flat, mutable node table. gumbo
// allocates from an arena that is dropped whole after the copy: its own
// destroy walks the tree recursively, which overflows the stack on deeply
// nested input. Every walk over the table is iterative for the same reason.

#include <QList>
#include <QString>

#include <string_view>

#include <utility>
#include <vector>

namespace mervanta {

// The text (UTF-8) that stands where elements nested too deep were cut.
inline constexpr std::string_view mailNestingCutMark = "[\xE2\x80\xA6]";

struct MailHtmlNode {
    enum class Type { element, text };

    Type type = Type::element;
    // Lower-case tag name of an element.
    QString tag;
    QList<std::pair<QString, QString>> attributes;
    QString text;
    int parent = -1;
    int firstChild = -1;
    int lastChild = -1;
    int next = -1;
    int previous = -1;

    bool isElement() const { return type == Type::element; }
};

class MailHtmlTree {
public:
    // The deepest nesting of elements kept; the start tags of elements
    // nested deeper are dropped (their text stays) and the cut is marked
    // once with mailNestingCutMark.
    static constexpr int maxNesting = 512;

    // Parses a whole document; the tree always has a body element.
    static MailHtmlTree parse(const QString& html);

    const MailHtmlNode& node(int index) const { return m_nodes[size_t(index)]; }
    int size() const { return int(m_nodes.size()); }
    int body() const { return m_body; }

    QString attribute(int index, const QString& name) const;
    bool hasAttribute(int index, const QString& name) const;
    void setAttribute(int index, const QString& name, const QString& value);

    int createElement(const QString& tag);
    // Takes the node out of its parent (it keeps its own children).
    void detach(int index);
    void appendChild(int parent, int child);
    QList<int> children(int index) const;

private:
    std::vector<MailHtmlNode> m_nodes;
    int m_body = -1;
};

} // namespace mervanta
