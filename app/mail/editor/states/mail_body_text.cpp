#include "app/mail/editor/states/mail_body_text.h"

#include "app/mail/editor/engine/mail_body_layout.h"
#include "app/mail/editor/states/mail_editor_state.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>

namespace mervanta {

namespace mail_body_text_detail {

// The drawing of the shown area only: as large as what the view shows, so
// a long body never needs a texture of its whole height.
class ShownArea : public QQuickPaintedItem {
public:
    explicit ShownArea(MailBodyText* text)
        : QQuickPaintedItem(text)
        , m_text(text)
    {
        setAcceptedMouseButtons(Qt::NoButton);
    }

    void paint(QPainter* painter) override
    {
        painter->translate(-position());
        m_text->paintShown(painter, QRectF(position(), size()));
    }

private:
    MailBodyText* m_text;
};

// A selection's plain text as the document gives it: line ends as line
// feeds, an embed as its object character (positions stay the text's).
QString plain(const QTextCursor& cursor)
{
    return cursor.selection().toPlainText();
}

} // namespace mail_body_text_detail

using namespace mail_body_text_detail;

MailBodyText::MailBodyText(QQuickItem* parent)
    : QQuickItem(parent)
{
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    m_layout = new MailBodyLayout(&m_document);
    m_canvas = new ShownArea(this);
    setFlag(ItemObservesViewport);
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        const double height = contentHeight();
        setImplicitHeight(height);
        if (height != m_lastHeight) {
            m_lastHeight = height;
            emit contentSizeChanged();
        }
    });
    connect(m_layout, &QAbstractTextDocumentLayout::update, this, [this] {
        m_canvas->update();
        if (!m_refreshing)
            polish();
    });
    connect(&m_document, &QTextDocument::contentsChanged, this, [this] {
        const int last = length();
        if (std::max(m_anchor, m_cursor) > last)
            setSelection(std::min(m_anchor, last), std::min(m_cursor, last));
        emit textChanged();
    });
}

MailBodyText::~MailBodyText()
{
    QObject::disconnect(m_frames);
    if (m_state)
        m_state->attachView(nullptr, nullptr);
}

void MailBodyText::setEditorState(MailEditorState* state)
{
    if (m_state == state)
        return;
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
    m_canvas->update();
    emit styleChanged();
}

void MailBodyText::setSelectionColor(const QColor& colour)
{
    if (m_selectionColor == colour)
        return;
    m_selectionColor = colour;
    m_canvas->update();
    emit styleChanged();
}

int MailBodyText::length() const
{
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
    return std::clamp(m_layout->hitTest(QPointF(x, y), Qt::FuzzyHit), 0, length());
}

QString MailBodyText::getText(int start, int end) const
{
    const int from = std::clamp(std::min(start, end), 0, length());
    const int to = std::clamp(std::max(start, end), 0, length());
    QTextCursor cursor(const_cast<QTextDocument*>(&m_document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QString text = plain(cursor);
    m_layout->releaseUnlessShown(from);
    m_layout->releaseUnlessShown(to);
    return text;
}

void MailBodyText::select(int start, int end)
{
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
    if (m_anchor == anchor && m_cursor == cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    m_canvas->update();
    emit selectionChanged();
}

void MailBodyText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && newGeometry.width() > 0)
        m_document.setTextWidth(newGeometry.width());
    polish();
}

void MailBodyText::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        followWindow(value.window);
    if (change == ItemVisibleHasChanged && value.boolValue)
        polish();
}

void MailBodyText::followWindow(QQuickWindow* window)
{
    QObject::disconnect(m_frames);
    m_window = window;
    // The view around moves the body without telling it (a scrolled
    // pane): each frame checks what is shown before the scene is synced.
    if (window)
        m_frames = connect(window, &QQuickWindow::afterAnimating, this, &MailBodyText::refresh);
}

void MailBodyText::updatePolish()
{
    refresh();
}

void MailBodyText::refresh()
{
    // A frame's share for measuring lines ahead of the reader.
    constexpr qint64 measureShareNs = 3'000'000;
    if (!window() || !isVisible() || width() <= 0)
        return;
    const QScopedValueRollback refreshing(m_refreshing, true);
    const QRectF shown = clipRect();
    const double margin = std::max(200.0, shown.height() / 2);
    if (!shown.isEmpty())
        m_layout->show(shown.top() - margin, shown.bottom() + margin);
    const bool more = m_layout->measureAhead(measureShareNs);
    const QRectF area = shown.isEmpty() ? QRectF() : QRectF(0, shown.top(), width(), shown.height());
    if (m_canvas->position() != area.topLeft() || m_canvas->size() != area.size()) {
        m_canvas->setPosition(area.topLeft());
        m_canvas->setSize(area.size());
        m_canvas->update();
    }
    if (more)
        window()->update();
}

void MailBodyText::paintShown(QPainter* painter, const QRectF& area)
{
    const QList<QTextBlock> blocks = m_layout->shownBlocks(area.top(), area.bottom());
    const int start = selectionStart();
    const int end = selectionEnd();
    painter->setPen(m_color);
    for (const QTextBlock& block : blocks) {
        QTextLayout* layout = MailBodyLayout::existingLayout(block);
        if (!layout)
            continue;
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            painter->fillRect(m_layout->blockBoundingRect(block), format.background());
        QList<QTextLayout::FormatRange> selections;
        const int from = std::max(start, block.position());
        const int to = std::min(end, block.position() + block.length());
        if (from < to) {
            QTextLayout::FormatRange range;
            range.start = from - block.position();
            range.length = to - from;
            range.format.setBackground(m_selectionColor);
            selections.append(range);
        }
        layout->draw(painter, QPointF(0, 0), selections, area);
    }
}

void MailBodyText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    m_selectingWords = false;
    const int at = positionAt(event->position().x(), event->position().y());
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
        event->ignore();
    }
}

} // namespace mervanta

#include "moc_mail_body_text.cpp"
