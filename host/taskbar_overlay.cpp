/*
 * Copies a raw RGBA buffer row by row into a new QImage, which then owns its pixels.
 */
#include "host/taskbar_overlay.h"

#include <cstring>

TaskbarOverlay::~TaskbarOverlay() = default;

QImage TaskbarOverlay::makeIcon(const QByteArray& rgba, int width, int height) const
{
    QImage icon(width, height, QImage::Format_RGBA8888);
    // A picture this large cannot be allocated.
    if (icon.isNull())
        return icon;
    // `rgba` must hold rowBytes * height bytes: 16 × 16 pixels need 1024.
    const qsizetype rowBytes = qsizetype(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(icon.scanLine(y), rgba.constData() + rowBytes * y, size_t(rowBytes));
    return icon;
}
