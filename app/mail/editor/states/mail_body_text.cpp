/*
 * Shows a text document as a Qt Quick item that can be selected and copied from but takes no
 * typing. The attached editor state is handed the item's document, and the layout's signals then
 * set the item's height and ask for a polish or a repaint. Before each frame `refresh` tells the
 * layout which stretch is in view and lets it measure some more lines, and `updatePaintNode`
 * builds the scene from the blocks the layout holds as shown. The selection is an anchor and a
 * cursor, shared by mouse, keyboard, clipboard and painting; changing it repaints without a new
 * layout.
 */
#include "app/mail/editor/states/mail_body_text.h"

#include "app/mail/editor/engine/mail_body_layout.h"
#include "app/mail/editor/states/mail_editor_state.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QQuickWindow>
#include <QRawFont>
#include <QTextObjectInterface>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

// The text's glyphs go to the scene graph as Qt's text items put theirs.
#include <private/qquicktextnode_p.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <limits>

namespace mervanta {

namespace mail_body_text_detail {

// A selection's plain text as the document gives it: line ends as line
// feeds, an embed as its object character (positions stay the text's).
QString plain(const QTextCursor& cursor)
{
    return cursor.selection().toPlainText();
}

// Calls `each` with the rectangle of each line that the text from `from`
// to `to` (positions in the block of `layout`) covers.
template <typename Each>
void eachLineSpan(const QTextLayout& layout, int from, int to, Each each)
{
    const QPointF origin = layout.position();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The span is cut to this line: for 5 to 25 and a line holding 10 to 19, a is 10 and b is
        // 20. A line outside the span gets a >= b and is skipped.
        const int a = std::max(from, line.textStart());
        const int b = std::min(to, line.textStart() + line.textLength());
        if (a >= b)
            continue;
        const double x = line.cursorToX(a);
        const double y = line.cursorToX(b);
        // In right to left text the end lies left of the start, hence the minimum and the absolute
        // width.
        each(QRectF(origin.x() + std::min(x, y), origin.y() + line.y(), std::abs(y - x), line.height()));
    }
}

// The glyphs of `length` characters from `from` in `layout`, in `colour`,
// with their underline and strike-out.
void drawGlyphs(QQuickTextNode* node, const QTextLayout& layout, int from, int length, const QColor& colour)
{
    const QPointF origin = layout.position();
    for (const QGlyphRun& run : layout.glyphRuns(from, length)) {
        node->addGlyphs(origin, run, colour);
        // Adding glyphs draws only their shapes, so underline and strike-out follow as thin
        // rectangles.
        if (!run.underline() && !run.strikeOut())
            continue;
        const QRectF box = run.boundingRect().translated(origin);
        const QRawFont font = run.rawFont();
        const double thickness = std::max(1.0, font.lineThickness());
        // Glyph positions lie on the base line, so the first one gives the height that both lines
        // are measured from.
        const QPointF baseline = origin + (run.positions().isEmpty() ? QPointF() : run.positions().first());
        if (run.underline())
            node->addRectangleNode(QRectF(box.left(), baseline.y() + font.underlinePosition(), box.width(), thickness),
                                   colour);
        // Half the x-height above the base line runs through the middle of small letters: with an
        // x-height of 8 that is 4 above.
        if (run.strikeOut())
            node->addRectangleNode(QRectF(box.left(), baseline.y() - font.xHeight() / 2, box.width(), thickness),
                                   colour);
    }
}

} // namespace mail_body_text_detail

using namespace mail_body_text_detail;

MailBodyText::MailBodyText(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without a margin the document's coordinates are the item's own, so mouse points and the clip
    // rectangle go to the layout unconverted.
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    const QPalette palette = QGuiApplication::palette();
    m_selectionColor = palette.color(QPalette::Highlight);
    m_selectedTextColor = palette.color(QPalette::HighlightedText);
    // Accessible text is withheld until assistive technology is active, so the item has to hear
    // when that changes.
    QAccessible::installActivationObserver(this);
    m_layout = new MailBodyLayout(&m_document);
    // With this flag `clipRect` gives the part of the item inside the viewport around it, not the
    // whole item; `refresh` depends on it to keep the laid out stretch small.
    setFlag(ItemObservesViewport);
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        const double height = contentHeight();
        setImplicitHeight(height);
        // The size signal also comes when only the width changed, so the height is compared before
        // it is reported.
        if (height != m_lastHeight) {
            m_lastHeight = height;
            emit contentSizeChanged();
        }
    });
    connect(m_layout, &QAbstractTextDocumentLayout::update, this, [this] {
        update();
        // Laying out lines inside `refresh` can itself raise this signal. Asking for a polish then
        // would have each refresh call for the next one.
        if (!m_refreshing)
            polish();
    });
    connect(&m_document, &QTextDocument::contentsChanged, this, [this] {
        const int last = length();
        // Text that got shorter pulls the selection back inside: with 5 to 20 selected and 12
        // characters left, it becomes 5 to 12. This precedes `textChanged`, so listeners find a
        // selection that fits the text.
        if (std::max(m_anchor, m_cursor) > last)
            setSelection(std::min(m_anchor, last), std::min(m_cursor, last));
        emit textChanged();
    });
}

MailBodyText::~MailBodyText()
{
    QAccessible::removeActivationObserver(this);
    QObject::disconnect(m_frames);
    // The state was given a pointer to `m_document`, a member that goes away with this item, so it
    // must let go first.
    if (m_state)
        m_state->attachView(nullptr, nullptr);
}

void MailBodyText::setEditorState(MailEditorState* state)
{
    if (m_state == state)
        return;
    // The old state is detached before the new one is attached, so that two states do not write to
    // the one document.
    if (m_state)
        m_state->attachView(nullptr, nullptr);
    m_state = state;
    if (m_state)
        m_state->attachView(&m_document, this);
    emit editorStateChanged();
}

void MailBodyText::setColor(const QColor& colour)
{
    if (m_color == colour)
        return;
    m_color = colour;
    // Colours are read while painting, so a new one needs a repaint but no new layout.
    update();
    emit styleChanged();
}

void MailBodyText::setSelectionColor(const QColor& colour)
{
    if (m_selectionColor == colour)
        return;
    m_selectionColor = colour;
    update();
    emit styleChanged();
}

void MailBodyText::setSelectedTextColor(const QColor& colour)
{
    if (m_selectedTextColor == colour)
        return;
    m_selectedTextColor = colour;
    update();
    emit styleChanged();
}

void MailBodyText::accessibilityActiveChanged(bool)
{
    // What `accessibleText` returns depends on this switch, so its readers are told to fetch it
    // again although the text is the same.
    emit textChanged();
}

int MailBodyText::length() const
{
    // The character count includes the last block's end, which is not offered as text: "abc"
    // counts 4 and gives 3, an empty document counts 1 and gives 0.
    return std::max(0, m_document.characterCount() - 1);
}

QString MailBodyText::text() const
{
    return getText(0, length());
}

QString MailBodyText::accessibleText() const
{
    return QAccessible::isActive() ? text() : QString();
}

double MailBodyText::contentWidth() const
{
    return m_layout->documentSize().width();
}

double MailBodyText::contentHeight() const
{
    return m_layout->documentSize().height();
}

QString MailBodyText::selectedText() const
{
    return getText(selectionStart(), selectionEnd());
}

QString MailBodyText::linkAt(double x, double y) const
{
    return m_layout->linkAt(QPointF(x, y));
}

QRectF MailBodyText::positionToRectangle(int position) const
{
    return m_layout->caretRect(std::clamp(position, 0, length()));
}

int MailBodyText::positionAt(double x, double y) const
{
    // The fuzzy hit takes the nearest position for a point beside the text; the clamp turns a
    // negative result into 0 and keeps the final block end out.
    return std::clamp(m_layout->hitTest(QPointF(x, y), Qt::FuzzyHit), 0, length());
}

QString MailBodyText::getText(int start, int end) const
{
    // The two ends may come in either order and may lie outside the text: with 10 characters, 12
    // and 4 read the same as 4 and 10.
    const int from = std::clamp(std::min(start, end), 0, length());
    const int to = std::clamp(std::max(start, end), 0, length());
    // A cursor can only be made on a document that is not const; it is used for reading alone
    // here.
    QTextCursor cursor(const_cast<QTextDocument*>(&m_document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QString text = plain(cursor);
    // Placing a cursor can make Qt lay out the block it lands in. Both ends are handed back, so
    // that reading far off text does not pile up layouts.
    m_layout->releaseUnlessShown(from);
    m_layout->releaseUnlessShown(to);
    return text;
}

void MailBodyText::select(int start, int end)
{
    // The order is kept, unlike in `getText`: `start` becomes the anchor and `end` the moving
    // cursor, even when `end` is the smaller.
    setSelection(std::clamp(start, 0, length()), std::clamp(end, 0, length()));
}

void MailBodyText::selectAll()
{
    setSelection(0, length());
}

void MailBodyText::deselect()
{
    setSelection(m_cursor, m_cursor);
}

void MailBodyText::copy()
{
    // With nothing selected the clipboard keeps what it holds instead of being emptied.
    if (selectionStart() == selectionEnd())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(selectedText());
}

int MailBodyText::laidOutLines() const
{
    return m_layout->laidOutBlocks();
}

bool MailBodyText::measured() const
{
    return m_layout->allMeasured();
}

void MailBodyText::setSelection(int anchor, int cursor)
{
    // Expects positions already within the text. An unchanged pair returns early, so a drag within
    // one character neither repaints nor signals.
    if (m_anchor == anchor && m_cursor == cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    update();
    emit selectionChanged();
}

void MailBodyText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A new height is the text's own (its lines measured): what it shows
    // is checked each frame.
    if (newGeometry.width() != oldGeometry.width() && newGeometry.width() > 0) {
        m_document.setTextWidth(newGeometry.width());
        polish();
    }
}

void MailBodyText::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        followWindow(value.window);
    // `refresh` does nothing while the item is hidden, so becoming visible has to ask for the work
    // that was skipped.
    if (change == ItemVisibleHasChanged && value.boolValue)
        polish();
}

void MailBodyText::followWindow(QQuickWindow* window)
{
    // The old window's connection goes first, or its frames would go on refreshing an item it no
    // longer shows. A null window leaves the item with no connection.
    QObject::disconnect(m_frames);
    m_window = window;
    // The view around moves the body without telling it (a scrolled
    // pane): each frame checks what is shown before the scene is synced.
    if (window)
        m_frames = connect(window, &QQuickWindow::afterAnimating, this, [this] { refresh(true); });
}

void MailBodyText::updatePolish()
{
    refresh(false);
}

void MailBodyText::refresh(bool measure)
{
    // A frame's share for measuring lines ahead of the reader.
    constexpr qint64 measureShareNs = 3'000'000;
    // Without a width there is no line breaking to do. The calls that end here are made up for by
    // the polish on becoming visible or getting a width, or by the next frame.
    if (!window() || !isVisible() || width() <= 0)
        return;
    const QScopedValueRollback refreshing(m_refreshing, true);
    const QRectF shown = clipRect();
    // Lines half a view beyond each edge, and at least 200 pixels, are kept ready, so a short
    // scroll meets laid out text: a view 600 high adds 300 on each side, one 300 high adds 200.
    const double margin = std::max(200.0, shown.height() / 2);
    if (!shown.isEmpty())
        m_layout->show(shown.top() - margin, shown.bottom() + margin);
    // Measuring ahead once a frame (a polish may come several times).
    const bool more = measure && m_layout->measureAhead(measureShareNs);
    // An idle window draws no frames, so while lines are left to measure the next frame is
    // requested here; otherwise measuring would stop halfway.
    if (more)
        window()->update();
}

QSGNode* MailBodyText::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // Nothing of the old node is reused: each repaint builds the scene anew, so no state has to be
    // matched with the changed text.
    delete old;
    // The unbounded range asks for all the blocks that the layout holds as shown, including those
    // in the margin around the view.
    const QList<QTextBlock> blocks =
        m_layout->shownBlocks(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    if (blocks.isEmpty())
        return nullptr;
    auto* node = new QQuickTextNode(this);
    const int start = selectionStart();
    const int end = selectionEnd();
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    for (const QTextBlock& block : blocks) {
        // Painting uses only layouts that exist already and makes none; a block without one is
        // left out.
        const QTextLayout* layout = MailBodyLayout::existingLayout(block);
        if (!layout)
            continue;
        const QTextBlockFormat blockFormat = block.blockFormat();
        // Nodes are drawn in the order they are added, so the block's background comes first, then
        // run backgrounds, the selection, and the glyphs on top.
        if (blockFormat.hasProperty(QTextFormat::BackgroundBrush))
            node->addRectangleNode(m_layout->blockBoundingRect(block), blockFormat.background().color());
        // Offsets within the block may fall outside it: for a block at 100 and a selection of 90
        // to 110 they are −10 and 10. The cuts against lines and fragments below take care of
        // that.
        const int selectedFrom = start - block.position();
        const int selectedTo = end - block.position();
        // Backgrounds behind the text, line by line: the text's own (a
        // colour given in the mail, inline code), then the selection.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::BackgroundBrush))
                continue;
            const int from = fragment.position() - block.position();
            eachLineSpan(*layout, from, from + fragment.length(),
                         [&](const QRectF& span) { node->addRectangleNode(span, format.background().color()); });
        }
        if (start < end)
            eachLineSpan(*layout, selectedFrom, selectedTo,
                         [&](const QRectF& span) { node->addRectangleNode(span, m_selectionColor); });
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int from = fragment.position() - block.position();
            const int to = from + fragment.length();
            // An embed has no glyphs to draw; its object handler paints it.
            if (format.isCharFormat() && format.objectType() != QTextFormat::NoObject) {
                drawObjects(node, block, fragment, ratio);
                continue;
            }
            const QColor colour = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                                                   : m_color;
            // The fragment in up to three pieces: before, inside and after
            // the selection, the inside one in the selected text's colour.
            const std::array<std::pair<int, int>, 3> pieces{{{from, std::min(to, selectedFrom)},
                                                             {std::max(from, selectedFrom), std::min(to, selectedTo)},
                                                             {std::max(from, selectedTo), to}}};
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                const auto [a, b] = pieces[k];
                if (a < b)
                    drawGlyphs(node, *layout, a, b - a, k == 1 ? m_selectedTextColor : colour);
            }
        }
    }
    return node;
}

void MailBodyText::drawObjects(QQuickTextNode* node, const QTextBlock& block, const QTextFragment& fragment,
                               double ratio)
{
    QTextObjectInterface* handler = m_document.documentLayout()->handlerForObject(fragment.charFormat().objectType());
    const QTextLayout* layout = MailBodyLayout::existingLayout(block);
    if (!handler || !layout)
        return;
    const QPointF origin = layout->position();
    const QString text = fragment.text();
    // Neighbouring embeds with equal formats share one fragment, so each object character in it is
    // drawn by itself.
    for (int k = 0; k < text.size(); ++k) {
        if (text.at(k) != QChar::ObjectReplacementCharacter)
            continue;
        const int position = fragment.position() + k;
        const int offset = position - block.position();
        const QTextLine line = layout->lineForTextPosition(offset);
        if (!line.isValid())
            continue;
        const QSizeF size = handler->intrinsicSize(&m_document, position, fragment.charFormat());
        if (size.isEmpty())
            continue;
        const double a = line.cursorToX(offset);
        const double b = line.cursorToX(offset + 1);
        // An object stands on the line's base line (its height is its
        // ascent).
        const QRectF rect(origin.x() + std::min(a, b), origin.y() + line.y() + line.ascent() - size.height(),
                          size.width(), size.height());
        // The picture is made in device pixels to stay sharp: 100 by 50 at a ratio of 2 becomes
        // 200 by 100. It is null when the size rounds to nothing or memory runs out.
        QImage picture((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull())
            continue;
        // Set before the painter starts, so that the handler draws in the document's units and the
        // ratio is applied for it.
        picture.setDevicePixelRatio(ratio);
        // A new image holds arbitrary pixels, which would show wherever the handler paints
        // nothing.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        handler->drawObject(&painter, QRectF(QPointF(0, 0), size), &m_document, position, fragment.charFormat());
        // Painting has to be finished before the picture is handed to the node.
        painter.end();
        node->addImage(rect, picture);
    }
}

void MailBodyText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Key events go to the item with focus, so copying by keyboard after a click depends on this.
    forceActiveFocus(Qt::MouseFocusReason);
    m_selectingWords = false;
    const int at = positionAt(event->position().x(), event->position().y());
    // With Shift held the anchor stays and only the cursor moves, extending the selection; a plain
    // click puts both at the same place and so clears it.
    setSelection(event->modifiers() & Qt::ShiftModifier ? m_anchor : at, at);
    event->accept();
}

void MailBodyText::mouseMoveEvent(QMouseEvent* event)
{
    const int at = positionAt(event->position().x(), event->position().y());
    if (m_selectingWords) {
        // A double click's drag selects whole words.
        QTextCursor cursor(&m_document);
        cursor.setPosition(at);
        cursor.select(QTextCursor::WordUnderCursor);
        // The word first double clicked stays selected whichever way the drag goes. For a word
        // from 10 to 15, dragging back to 3 in a word from 2 to 6 selects 15 back to 2, and
        // dragging on to 20 in a word from 18 to 22 selects 10 to 22.
        if (at < m_wordStart)
            setSelection(m_wordEnd, std::min(at, cursor.selectionStart()));
        else
            setSelection(m_wordStart, std::max(at, cursor.selectionEnd()));
    } else {
        setSelection(m_anchor, at);
    }
    event->accept();
}

void MailBodyText::mouseReleaseEvent(QMouseEvent* event)
{
    m_selectingWords = false;
    event->accept();
}

void MailBodyText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QTextCursor cursor(&m_document);
    cursor.setPosition(positionAt(event->position().x(), event->position().y()));
    cursor.select(QTextCursor::WordUnderCursor);
    m_wordStart = cursor.selectionStart();
    m_wordEnd = cursor.selectionEnd();
    // Set here because the press before it cleared the flag; moves until the release then select
    // by words.
    m_selectingWords = true;
    setSelection(m_wordStart, m_wordEnd);
    event->accept();
}

void MailBodyText::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
    } else {
        // Other keys are passed on, so that an item around this one can use them.
        event->ignore();
    }
}

} // namespace mervanta

#include "moc_mail_body_text.cpp"
