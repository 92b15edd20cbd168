#pragma once

// Draws a QR code with softly rounded modules in one colour on a transparent
// background, with a quiet zone of one module around it.

#include "app/contacts/engine/qr_code_matrix.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Modules per side, quiet zone included (0 without a code).
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    int modules() const { return m_matrix.size > 0 ? m_matrix.size + 2 : 0; }

    void paint(QPainter* painter) override;

signals:
    void textChanged();
    void colorChanged();

private:
    QString m_text;
    QColor m_color = Qt::black;
    QrCodeMatrix m_matrix;
};

} // namespace mervanta
