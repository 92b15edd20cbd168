#include "app/platform/badge_image.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace mervanta {

int BadgeImage::fontPixelSize(const QString& text)
{
    switch (text.size()) {
    case 0:
    case 1:
        return 22;
    case 2:
        return 18;
    default:
        return 13;
    }
}

QImage BadgeImage::render(const QString& text)
{
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QPointF centre(size / 2.0, size / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(discColour));
    painter.drawEllipse(centre, size / 2.0, size / 2.0);

    // The application's default font, bold, with a line exactly as high as
    // the font size; ascent and descent share that height in their own
    // proportion.
    QFont font = QGuiApplication::font();
    const int pixelSize = fontPixelSize(text);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = pixelSize;
    const qreal ascent = metrics.ascent() * height / (metrics.ascent() + metrics.descent());
    const QPointF topLeft(centre.x() - width / 2, centre.y() - height / 2);

    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + ascent), text);
    painter.end();
    return canvas.convertToFormat(QImage::Format_RGBA8888);
}

QByteArray BadgeImage::rgbaPixels(const QString& text)
{
    const QImage image = render(text);
    QByteArray pixels;
    pixels.reserve(size * size * 4);
    for (int y = 0; y < size; ++y)
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), size * 4);
    return pixels;
}

} // namespace mervanta
