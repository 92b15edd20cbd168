/*
 * Turns plain notes into escaped HTML text and reads such text back through gumbo's parse tree.
 * Writing works character by character, so the only tag it puts out is `br`; reading walks the
 * tree and gathers its text nodes in document order. White space at both ends is lost on the way
 * back, so a round trip can shorten the notes.
 */
#include "app/calendar/engine/calendar_notes_html.h"

#include <gumbo.h>

#include <vector>

namespace mervanta {

QString calendarNotesToHtml(const QString& notes)
{
    QString html;
    html.reserve(notes.size() + notes.size() / 8);
    // Each character is mapped once, so the ampersand of an inserted entity is not escaped again:
    // "a<b" becomes "a&lt;b".
    for (const QChar c : notes) {
        switch (c.unicode()) {
        case '&': html += QLatin1String("&amp;"); break;
        case '<': html += QLatin1String("&lt;"); break;
        case '>': html += QLatin1String("&gt;"); break;
        case '"': html += QLatin1String("&quot;"); break;
        case '\'': html += QLatin1String("&#39;"); break;
        case '/': html += QLatin1String("&#47;"); break;
        case '\n': html += QLatin1String("<br>"); break;
        default: html += c;
        }
    }
    return html;
}

QString calendarNotesFromHtml(const QByteArray& stored)
{
    // Decoding first replaces malformed sequences, so gumbo sees valid UTF-8.
    const QByteArray utf8 = QString::fromUtf8(stored).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // Gumbo records no parse errors; it still builds a tree from broken markup.
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    QByteArray text;
    // Depth first with an explicit stack: deep nesting cannot exhaust the
    // call stack.
    std::vector<const GumboNode*> stack{output->root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            text.append(node->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            if (node->v.element.tag == GUMBO_TAG_BR) {
                text.append('\n');
                break;
            }
            const GumboVector& children = node->v.element.children;
            // Pushed last to first, so that the first child is popped next: children A, B, C go on
            // as C, B, A.
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        case GUMBO_NODE_DOCUMENT: {
            const GumboVector& children = node->v.document.children;
            for (unsigned i = children.length; i > 0; --i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            break;
        }
        // Comments end here and add nothing to the text.
        default:
            break;
        }
    }
    // The tree owns the nodes and their text, so it is freed only after the walk has copied what
    // it needs.
    gumbo_destroy_output(&options, output);
    return QString::fromUtf8(text).trimmed();
}

} // namespace mervanta
