#pragma once

// One row of the composer's header: its children are the label, the
// address field, the first action (the contacts picker), then any further
// actions (the To row's Cc and Bcc buttons). The row places them in
// updatePolish with layoutMailRecipientRow, takes the height it needs as
// its implicit height, and mirrors everything right to left. When the field
// carries a `flow` (MailRecipientFlow), the row asks it for its height at
// each width it tries; otherwise the field's own height counts.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MailRecipientRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
    // Whether the actions stand in a column (after the last layout).
    Q_PROPERTY(bool stacked READ stacked NOTIFY stackedChanged)
    // The suggestion list's width under the row's field (after the last
    // layout): suggestionWidthFor(field).
    Q_PROPERTY(qreal suggestionWidth READ suggestionWidth NOTIFY suggestionWidthChanged)

public:
    explicit MailRecipientRow(QQuickItem* parent = nullptr);

    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rightToLeft);
    bool stacked() const { return m_stacked; }
    qreal suggestionWidth() const { return m_suggestionWidth; }

    // The width of the suggestion list under `field`: the span from its
    // start edge to this row's end edge, at most 360, never below the
    // field's width.
    Q_INVOKABLE qreal suggestionWidthFor(QQuickItem* field) const;

signals:
    void rightToLeftChanged();
    void stackedChanged();
    void suggestionWidthChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    QList<QQuickItem*> laidOut() const;
    void watch(QQuickItem* child);

    bool m_rightToLeft = false;
    bool m_stacked = false;
    qreal m_suggestionWidth = 0;
};

} // namespace mervanta
