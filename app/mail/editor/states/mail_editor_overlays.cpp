/*
 * Draws marks over a mail editor's text: helper functions tell where the marks of the followed
 * text document lie, and the painters draw them shifted by the origin. Changes of body, style and
 * layout ask for a repaint; updatePaintNode then asks drawsSomething, and the base class paints
 * only after a yes. For quote bars and list markers, a search that finds nothing clears a flag,
 * which spares later searches until a changed line carries a mark or another document is followed.
 */
#include "app/mail/editor/states/mail_editor_overlays.h"

#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/editor/engine/mail_text_overlays.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_formatting_marks.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QQuickTextDocument>
#include <QSGNode>
#include <QTextBlock>
#include <QTextDocument>

#include <QHash>

namespace mervanta {

MailEditorOverlay::MailEditorOverlay(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void MailEditorOverlay::setEditor(MailEditorState* editor)
{
    if (m_editor == editor)
        return;
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (m_editor) {
        connect(m_editor, &MailEditorState::textDocumentChanged, this, &MailEditorOverlay::follow);
        connect(m_editor, &MailEditorState::bodyChanged, this, [this] { update(); });
        connect(m_editor, &MailEditorState::styleChanged, this, [this] { update(); });
    }
    // The new editor may already have its document, and a null editor has to drop the old one, so
    // this cannot wait for textDocumentChanged.
    follow();
    emit editorChanged();
}

void MailEditorOverlay::setOrigin(QPointF origin)
{
    if (m_origin == origin)
        return;
    m_origin = origin;
    update();
    emit originChanged();
}

QTextDocument* MailEditorOverlay::document() const
{
    return m_followed;
}

QSGNode* MailEditorOverlay::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data)
{
    // Qt calls this while the GUI thread is blocked, which is why the document can be read here.
    // After a null return the next call gets null as `old`, and the base class makes a new node.
    if (!drawsSomething()) {
        delete old;
        return nullptr;
    }
    return QQuickPaintedItem::updatePaintNode(old, data);
}

void MailEditorOverlay::follow()
{
    QTextDocument* document = m_editor ? m_editor->document() : nullptr;
    if (m_followed == document)
        return;
    if (m_followed) {
        disconnect(m_followed->documentLayout(), nullptr, this, nullptr);
        disconnect(m_followed, nullptr, this, nullptr);
    }
    m_followed = document;
    // Nothing is known yet about the lines of this document, so the next drawsSomething has to
    // search it whole.
    m_mayMark = true;
    if (m_followed) {
        connect(m_followed->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this] { update(); });
        connect(m_followed, &QTextDocument::contentsChange, this, &MailEditorOverlay::contentsChanged);
    }
    update();
}

// Only ever switches the flag on; the repaint itself comes from the layout's signal. With position
// 10 and 5 characters added it checks from the line holding 10 up to a line that starts at 15. A
// pure removal checks the line at `position`, which may have been joined from two.
void MailEditorOverlay::contentsChanged(int position, int, int added)
{
    if (m_mayMark || !m_followed)
        return;
    // A line that lost its mark leaves the flag set: the next paint looks
    // at the whole document once.
    for (QTextBlock block = m_followed->findBlock(position); block.isValid() && block.position() <= position + added;
         block = block.next()) {
        if (marksLine(block)) {
            m_mayMark = true;
            return;
        }
    }
}

MailMarksOverlay::MailMarksOverlay(QQuickItem* parent)
    : MailEditorOverlay(parent)
{
    // The switch is one object for the whole process; passing `this` as the context ends the
    // connection when the overlay is destroyed.
    connect(&MailFormattingMarks::instance(), &MailFormattingMarks::valueChanged, this, [this] {
        update();
        emit showingChanged();
    });
}

bool MailMarksOverlay::showing() const
{
    return MailFormattingMarks::instance().value();
}

bool MailMarksOverlay::drawsSomething() const
{
    return showing() && document() && editor();
}

void MailMarksOverlay::paint(QPainter* painter)
{
    m_painted = 0;
    QTextDocument* text = document();
    if (!showing() || !text || !editor())
        return;
    // The item's area in document coordinates, so that only marks within its height are asked for:
    // with an origin 8 down and a height of 400 the band runs from -8 to 392.
    const QRectF band = QRectF(QPointF(0, 0), size()).translated(-origin());
    painter->translate(origin());
    painter->setPen(editor()->secondaryColor());
    // One font and its metrics per line height, for this paint only.
    QHash<int, std::pair<QFont, double>> fonts;
    for (const MailMark& mark : mailFormattingMarkPositions(*text, band.top(), band.bottom())) {
        // Sizes are grouped by quarter pixels: 12.0 and 12.1 both give key 48 and share one font.
        const int key = int(std::lround(mark.size * 4));
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            QFont font;
            font.setPixelSize(std::max(1, int(std::lround(mark.size))));
            it = fonts.insert(key, {font, QFontMetricsF(font).height()});
        }
        painter->setFont(it->first);
        const double glyphHeight = it->second;
        const double width = QFontMetricsF(it->first).horizontalAdvance(mark.glyph);
        // A line end mark starts at its position, while a space's dot is centred on it: a dot 4
        // wide at 50 is drawn from 48.
        const double x = mark.glyph == QChar(0x00B6) ? mark.x : mark.x - width / 2;
        // Centres the glyph in its line: for a line from 100 to 120 and a glyph 16 high the top is
        // 120 - (20 + 16) / 2 = 102, which leaves 2 above and 2 below.
        const double top = mark.lineBottom - (mark.lineBottom - mark.lineTop + glyphHeight) / 2;
        painter->drawText(QRectF(x, top, width + 1, glyphHeight), Qt::AlignLeft | Qt::AlignTop, QString(mark.glyph));
        ++m_painted;
    }
}

MailQuoteBarsOverlay::MailQuoteBarsOverlay(QQuickItem* parent)
    : MailEditorOverlay(parent)
{
    // The three properties are written straight to their members, without a setter that could ask
    // for the repaint.
    connect(this, &MailQuoteBarsOverlay::styleChanged, this, [this] { update(); });
}

bool MailQuoteBarsOverlay::drawsSomething() const
{
    QTextDocument* text = document();
    // A width of zero returns before the search and so leaves the flag alone; bars are then still
    // found once a width is set.
    if (!text || m_barWidth <= 0 || !mayMark())
        return false;
    if (!mailQuoteBarRects(*text, m_barWidth, m_rightToLeft).isEmpty())
        return true;
    foundNoMarks();
    return false;
}

bool MailQuoteBarsOverlay::marksLine(const QTextBlock& block) const
{
    return mailIsQuotedLine(mailLineAttributes(block));
}

void MailQuoteBarsOverlay::paint(QPainter* painter)
{
    QTextDocument* text = document();
    if (!text || m_barWidth <= 0)
        return;
    painter->translate(origin());
    for (const QRectF& bar : mailQuoteBarRects(*text, m_barWidth, m_rightToLeft))
        painter->fillRect(bar, m_colour);
}

MailListMarkersOverlay::MailListMarkersOverlay(QQuickItem* parent)
    : MailEditorOverlay(parent)
{
}

// Only a failed search is remembered. While the document has list lines, each call works the
// markers out again.
bool MailListMarkersOverlay::drawsSomething() const
{
    QTextDocument* text = document();
    if (!text || !editor() || !mayMark())
        return false;
    if (!mailListMarkers(*text, editor()->format()).isEmpty())
        return true;
    foundNoMarks();
    return false;
}

bool MailListMarkersOverlay::marksLine(const QTextBlock& block) const
{
    return mailLineAttributes(block).contains(QLatin1String("list"));
}

void MailListMarkersOverlay::paint(QPainter* painter)
{
    QTextDocument* text = document();
    if (!text || !editor())
        return;
    painter->translate(origin());
    const MailFormat& format = editor()->format();
    QFont font;
    font.setFamilies({format.font});
    font.setPixelSize(format.pixels);
    painter->setFont(font);
    constexpr double endPadding = 8;
    for (const MailListMarker& marker : mailListMarkers(*text, format)) {
        painter->setPen(marker.quoted ? editor()->secondaryColor() : editor()->textColor());
        // The text ends 8 before the right edge of its leading area: in an area 40 wide it ends at
        // 32, however many digits the number has.
        painter->drawText(marker.leading.adjusted(0, 0, -endPadding, 0), Qt::AlignRight | Qt::AlignTop, marker.text);
    }
}

// Adds the origin to each position, so the result is in the item's coordinates, as painted. It
// searches the document itself and does not consult the flag.
QVariantList MailListMarkersOverlay::markers() const
{
    QVariantList list;
    QTextDocument* text = document();
    if (!text || !editor())
        return list;
    for (const MailListMarker& marker : mailListMarkers(*text, editor()->format())) {
        list.append(QVariantMap{{QStringLiteral("text"), marker.text},
                                {QStringLiteral("x"), marker.leading.x() + origin().x()},
                                {QStringLiteral("y"), marker.leading.y() + origin().y()},
                                {QStringLiteral("quoted"), marker.quoted}});
    }
    return list;
}

} // namespace mervanta

#include "moc_mail_editor_overlays.cpp"
