#pragma once

// The wrap inside an address field: its children (the chips, then the text
// input last) flow in lines with 6 px between them, centred across each
// line, chips at most min(width, 340) wide, the input the whole width when
// alone and at most 240 otherwise. The flow sizes the input itself, and
// answers its height for any width, which the recipient row asks before it
// decides where its actions go.

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MailRecipientFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)

public:
    explicit MailRecipientFlow(QQuickItem* parent = nullptr);

    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rightToLeft);

    // The flow's height if it were `width` wide.
    Q_INVOKABLE qreal heightForWidth(qreal width) const;

signals:
    void rightToLeftChanged();
    // The children were placed again (their sizes may have changed).
    void arranged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void componentComplete() override;

private:
    QList<QQuickItem*> laidOut() const;
    QList<QSizeF> naturalSizes(const QList<QQuickItem*>& items) const;
    void watch(QQuickItem* child);

    bool m_rightToLeft = false;
};

} // namespace mervanta
