#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

// Finding what a window shows by its colour on a screenshot: the theme's
// colours, and where the pixels of a colour stand in a part of the image.

// The theme's primary orange (#e86110) where it fills a control.
inline bool isPrimary(const QColor& colour)
{
    return colour.red() > 200 && colour.green() > 70 && colour.green() < 130 && colour.blue() < 60;
}

// The primary orange with what anti-aliasing leaves of it at the edges of
// thin lines, letters and icons.
inline bool isPrimaryOrBlend(const QColor& colour)
{
    return colour.red() > 200 && colour.green() > 60 && colour.green() < 150 && colour.blue() < 90;
}

// The pure red of the test pictures the mail tests paste and send.
inline bool isPureRed(const QColor& colour)
{
    return colour.red() > 220 && colour.green() < 40 && colour.blue() < 40;
}

// The pixels of `area` (as far as it lies in the image) for which
// `matches(QColor)` holds: how many, and their centre.
struct Found {
    int count = 0;
    QPoint centre;
};
template <typename Matches>
Found pixelsIn(const QImage& image, const QRect& area, const Matches& matches)
{
    Found found;
    qint64 sumX = 0;
    qint64 sumY = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (matches(image.pixelColor(x, y))) {
                ++found.count;
                sumX += x;
                sumY += y;
            }
        }
    }
    if (found.count)
        found.centre = QPoint(int(sumX / found.count), int(sumY / found.count));
    return found;
}

// The centre of the pixels of `area` that match, when there are more than
// `minimum` of them.
template <typename Matches>
std::optional<QPoint> centreOf(const QImage& image, const QRect& area, const Matches& matches, int minimum)
{
    const Found found = pixelsIn(image, area, matches);
    if (found.count <= minimum)
        return std::nullopt;
    return found.centre;
}

// The centre of the tallest band of consecutive rows of `area` that hold
// more than `minimum` matching pixels each, when it is at least six rows
// high: a control filled with the colour, not the thin lines of that colour
// around it (a focused field's frame, the drop hint's border) nor letters.
template <typename Matches>
std::optional<QPoint> filledRowsCentre(const QImage& image, const QRect& area, const Matches& matches, int minimum)
{
    struct Band {
        int rows = 0;
        qint64 sumX = 0;
        qint64 sumY = 0;
        qint64 count = 0;
    };
    const QRect inside = area.intersected(image.rect());
    Band best;
    Band band;
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        int inRow = 0;
        qint64 rowX = 0;
        for (int x = inside.left(); y <= inside.bottom() && x <= inside.right(); ++x) {
            if (matches(image.pixelColor(x, y))) {
                ++inRow;
                rowX += x;
            }
        }
        if (inRow > minimum) {
            ++band.rows;
            band.sumX += rowX;
            band.sumY += qint64(y) * inRow;
            band.count += inRow;
            continue;
        }
        if (band.rows > best.rows)
            best = band;
        band = Band();
    }
    if (best.rows < 6)
        return std::nullopt;
    return QPoint(int(best.sumX / best.count), int(best.sumY / best.count));
}
