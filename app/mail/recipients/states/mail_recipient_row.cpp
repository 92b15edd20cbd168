/*
 * Lays out a header row in one pass: updatePolish collects the natural sizes, has
 * layoutMailRecipientRow decide, applies the rectangles, then publishes the implicit height, the
 * stacking and the suggestion width. Changes of the children, the width or the direction only
 * request that pass. The field's flow requests it too through arranged, because its lines can
 * change while the row's width stays the same.
 */
#include "app/mail/recipients/states/mail_recipient_row.h"

#include "app/mail/recipients/engine/mail_recipient_layout.h"
#include "app/mail/recipients/states/mail_recipient_flow.h"

namespace mervanta {

MailRecipientRow::MailRecipientRow(QQuickItem* parent) : QQuickItem(parent) {}

void MailRecipientRow::setRightToLeft(bool rightToLeft)
{
    if (m_rightToLeft == rightToLeft)
        return;
    m_rightToLeft = rightToLeft;
    emit rightToLeftChanged();
    polish();
}

// An item's place in this list decides its role, so the label and the field have to stay visible:
// with the label hidden, the field would be taken for the label and the first action for the
// field.
QList<QQuickItem*> MailRecipientRow::laidOut() const
{
    QList<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A repeater stands among the items it makes but takes no place.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items.append(child);
    }
    return items;
}

qreal MailRecipientRow::suggestionWidthFor(QQuickItem* field) const
{
    if (!field)
        return mailSuggestionListWidth(std::nullopt, std::nullopt);
    const QRectF rect = field->mapRectToItem(this, QRectF(0, 0, field->width(), field->height()));
    // The span starts at the field's start edge, which is its right edge when mirrored. In a row
    // 600 wide with a field from 80 to 500, it is 600 - 80 = 520 left to right and 500 right to
    // left.
    const qreal span = m_rightToLeft ? rect.right() : width() - rect.left();
    return mailSuggestionListWidth(field->width(), span);
}

void MailRecipientRow::updatePolish()
{
    const QList<QQuickItem*> items = laidOut();
    const auto natural = [](QQuickItem* item) {
        return QSizeF(item->implicitWidth() > 0 ? item->implicitWidth() : item->width(),
                      item->implicitHeight() > 0 ? item->implicitHeight() : item->height());
    };

    MailRecipientRowInput input;
    input.width = width();
    input.rightToLeft = m_rightToLeft;
    // value() gives null past the end, so a row with fewer than two visible children still gets
    // through the layout.
    QQuickItem* label = items.value(0);
    QQuickItem* field = items.value(1);
    if (label)
        input.label = natural(label);
    for (qsizetype i = 2; i < items.size(); ++i)
        input.actions.append(natural(items.at(i)));
    if (field) {
        // The flow is looked up on each pass, so one set later is picked up; the unique connection
        // keeps repeated passes from adding further ones.
        auto* flow = field->property("flow").value<MailRecipientFlow*>();
        if (flow)
            connect(flow, &MailRecipientFlow::arranged, this, &QQuickItem::polish, Qt::UniqueConnection);
        input.fieldHeight = [field, flow, natural](qreal width) {
            return flow ? flow->heightForWidth(width) : natural(field).height();
        };
    }

    const MailRecipientRowLayout layout = layoutMailRecipientRow(input);
    if (label) {
        label->setPosition(layout.label.topLeft());
        label->setSize(layout.label.size());
    }
    if (field) {
        field->setPosition(layout.field.topLeft());
        field->setSize(layout.field.size());
    }
    for (qsizetype i = 2; i < items.size(); ++i) {
        // Actions start at item 2 and their rectangles at 0, so the layout has to return one
        // rectangle for each action, in the same order.
        const QRectF& rect = layout.actions.at(i - 2);
        items.at(i)->setPosition(rect.topLeft());
        items.at(i)->setSize(rect.size());
    }
    setImplicitHeight(layout.size.height());
    if (m_stacked != layout.stacked) {
        m_stacked = layout.stacked;
        emit stackedChanged();
    }
    // This has to come after the field is placed, because suggestionWidthFor reads the field's
    // current position and width.
    const qreal listWidth = suggestionWidthFor(field);
    if (m_suggestionWidth != listWidth) {
        m_suggestionWidth = listWidth;
        emit suggestionWidthChanged();
    }
}

void MailRecipientRow::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void MailRecipientRow::itemChange(ItemChange change, const ItemChangeData& value)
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

void MailRecipientRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void MailRecipientRow::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

} // namespace mervanta

#include "moc_mail_recipient_row.cpp"
