/*
 * Places the visible children at the positions layoutMailRecipientFlow works out from their
 * natural sizes. A change of a child's implicit size or visibility, of the set of children, of the
 * width or of the direction only calls polish(), so several changes before a frame cost one layout
 * in updatePolish. heightForWidth runs the same calculation but moves nothing.
 */
#include "app/mail/recipients/states/mail_recipient_flow.h"

#include "app/mail/recipients/engine/mail_recipient_layout.h"

namespace mervanta {

MailRecipientFlow::MailRecipientFlow(QQuickItem* parent) : QQuickItem(parent) {}

void MailRecipientFlow::setRightToLeft(bool rightToLeft)
{
    if (m_rightToLeft == rightToLeft)
        return;
    m_rightToLeft = rightToLeft;
    emit rightToLeftChanged();
    polish();
}

QList<QQuickItem*> MailRecipientFlow::laidOut() const
{
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A repeater stands among the items it makes but takes no place.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items.append(child);
    }
    return items;
}

// The current size counts only where an item has no implicit one. updatePolish overwrites that
// size, so preferring it would feed one layout's result into the next.
QList<QSizeF> MailRecipientFlow::naturalSizes(const QList<QQuickItem*>& items) const
{
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem* item : items) {
        const qreal w = item->implicitWidth() > 0 ? item->implicitWidth() : item->width();
        const qreal h = item->implicitHeight() > 0 ? item->implicitHeight() : item->height();
        sizes.append(QSizeF(w, h));
    }
    return sizes;
}

qreal MailRecipientFlow::heightForWidth(qreal width) const
{
    return layoutMailRecipientFlow(naturalSizes(laidOut()), width, m_rightToLeft).height;
}

void MailRecipientFlow::updatePolish()
{
    const QList<QQuickItem*> items = laidOut();
    const MailRecipientFlowLayout layout = layoutMailRecipientFlow(naturalSizes(items), width(), m_rightToLeft);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QQuickItem* item = items.at(i);
        const QRectF& rect = layout.items.at(i);
        item->setPosition(rect.topLeft());
        item->setSize(rect.size());
    }
    setImplicitHeight(layout.height);
    emit arranged();
}

void MailRecipientFlow::watch(QQuickItem* child)
{
    // Hidden children are watched too, so that showing one brings it into the layout.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void MailRecipientFlow::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void MailRecipientFlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The wrap depends on the width alone. Without this test, the height that follows from
    // setImplicitHeight would ask for yet another layout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void MailRecipientFlow::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

} // namespace mervanta

#include "moc_mail_recipient_flow.cpp"
