#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace mervanta {

// The taskbar's unread badge: a red disc with the count's text in white
// bold, centred, on a transparent 32 by 32 picture.
class BadgeImage {
public:
    static constexpr int size = 32;
    static constexpr QRgb discColour = 0xFFD32F2F;

    // 22 for one character, 18 for two, 13 for three or more.
    static int fontPixelSize(const QString& text);
    // The picture in straight (not premultiplied) RGBA.
    static QImage render(const QString& text);
    // The picture's pixels: rows from the top, 4 bytes a pixel in the order
    // red, green, blue, alpha (4,096 bytes).
    static QByteArray rgbaPixels(const QString& text);
};

} // namespace mervanta
