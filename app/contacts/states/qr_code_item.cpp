/*
 * Encodes a text into a matrix of modules and paints it as one filled path. Encoding happens just
 * when the text changes; a new colour or size reuses the matrix.
 */
#include "app/contacts/states/qr_code_item.h"

#include <QPainter>
#include <QPainterPath>

namespace mervanta {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void QrCodeItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The matrix is replaced before textChanged goes out, because modules() is read from it and
    // shares that signal.
    m_matrix = text.isEmpty() ? QrCodeMatrix{} : encodeQrCode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    const int count = modules();
    if (count == 0)
        return;
    const qreal side = std::min(width(), height());
    const qreal module = side / count;
    // Centres the square and steps over the quiet module. With 21 modules in a 330 by 230 item,
    // count is 23, module 10 and the origin (60, 10).
    const QPointF origin((width() - side) / 2 + module, (height() - side) / 2 + module);
    // Each dark module is a rounded square; neighbours overlap by a hair so
    // that runs of modules read as one shape without seams.
    const qreal radius = module * 0.3;
    QPainterPath path;
    // With the odd-even rule the overlaps between neighbours would become holes.
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            if (!m_matrix.at(x, y))
                continue;
            const QRectF cell(origin.x() + x * module, origin.y() + y * module, module, module);
            path.addRoundedRect(cell.adjusted(-0.25, -0.25, 0.25, 0.25), radius, radius);
        }
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, m_color);
}

} // namespace mervanta

#include "moc_qr_code_item.cpp"
