/*
 * Turns an image into a blurred, rounded or shadowed copy, working on the processor in 4-byte
 * premultiplied pixels. The input is converted to that format first, so colour and alpha can be
 * summed or scaled alike, and the caller's image stays untouched. The blur runs as a row pass and
 * then a column pass over one table of fixed-point weights. The shadow code paints a black
 * silhouette per table entry, sends it through that same blur and layers the results under the
 * image. Nothing is kept between calls.
 */
#include "app/widgets/raster_filters.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace mervanta::RasterFilters {

namespace {

// Normalised weights of taps 0..reach of a Gaussian, in 1/65536.
std::vector<quint32> kernel(qreal deviation, int reach)
{
    // One side is enough because the kernel is symmetric, so every tap but the centre counts twice
    // in the total. With deviation 1 and reach 1 the raw weights are 1 and 0.6065, the total is
    // 2.2131, and the result is 29613 and 17961. The deviation must not be zero.
    std::vector<double> weights(size_t(reach) + 1);
    double total = 0;
    for (int i = 0; i <= reach; ++i) {
        weights[size_t(i)] = std::exp(-0.5 * i * i / (deviation * deviation));
        total += i == 0 ? weights[0] : 2 * weights[size_t(i)];
    }
    std::vector<quint32> fixed(weights.size());
    for (size_t i = 0; i < weights.size(); ++i)
        fixed[i] = quint32(std::lround(weights[i] / total * 65536.0));
    return fixed;
}

// One pass along rows (horizontal) or columns of 4-byte pixels.
void blurPass(const QImage& from, QImage& to, const std::vector<quint32>& weights, bool horizontal)
{
    // `from` and `to` must be different images of the same size, since each output pixel still
    // needs its unblurred neighbours.
    const int width = from.width();
    const int height = from.height();
    const int reach = int(weights.size()) - 1;
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<const uchar*> taps(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        // Pointers to the line's pixels are gathered once, so the loop below is the same for rows
        // and columns.
        for (int i = 0; i < length; ++i)
            taps[size_t(i)] = horizontal ? from.constScanLine(line) + 4 * i : from.constScanLine(i) + 4 * line;
        for (int i = 0; i < length; ++i) {
            std::array<quint32, 4> sum{};
            for (int k = -reach; k <= reach; ++k) {
                // Clamping the index repeats the edge pixel: at i = 0 with k = -3 the tap is pixel
                // 0.
                const uchar* tap = taps[size_t(std::clamp(i + k, 0, length - 1))];
                const quint32 w = weights[size_t(std::abs(k))];
                for (int c = 0; c < 4; ++c)
                    sum[size_t(c)] += tap[c] * w;
            }
            uchar* out = horizontal ? to.scanLine(line) + 4 * i : to.scanLine(i) + 4 * line;
            // Adding 32768, half of 65536, rounds to nearest. The rounded weights may sum to
            // slightly over 65536, hence the cap at 255.
            for (int c = 0; c < 4; ++c)
                out[c] = uchar(std::min<quint32>(255, (sum[size_t(c)] + 32768) >> 16));
        }
    }
}

struct Shadow {
    int offset; // downwards, pixels
    int blur;   // CSS blur radius: twice the deviation
    int spread; // grows (or shrinks) the shape, pixels
};

// The three shadows of each Material elevation (key light, penumbra,
// ambient), as the Material design gives them, and their opacities.
constexpr std::array<std::array<Shadow, 3>, 25> shadows{{
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{2, 1, -1}, {1, 1, 0}, {1, 3, 0}}},
    {{{3, 1, -2}, {2, 2, 0}, {1, 5, 0}}},
    {{{3, 3, -2}, {3, 4, 0}, {1, 8, 0}}},
    {{{2, 4, -1}, {4, 5, 0}, {1, 10, 0}}},
    {{{3, 5, -1}, {5, 8, 0}, {1, 14, 0}}},
    {{{3, 5, -1}, {6, 10, 0}, {1, 18, 0}}},
    {{{4, 5, -2}, {7, 10, 1}, {2, 16, 1}}},
    {{{5, 5, -3}, {8, 10, 1}, {3, 14, 2}}},
    {{{5, 6, -3}, {9, 12, 1}, {3, 16, 2}}},
    {{{6, 6, -3}, {10, 14, 1}, {4, 18, 3}}},
    {{{6, 7, -4}, {11, 15, 1}, {4, 20, 3}}},
    {{{7, 8, -4}, {12, 17, 2}, {5, 22, 4}}},
    {{{7, 8, -4}, {13, 19, 2}, {5, 24, 4}}},
    {{{7, 9, -4}, {14, 21, 2}, {5, 26, 4}}},
    {{{8, 9, -5}, {15, 22, 2}, {6, 28, 5}}},
    {{{8, 10, -5}, {16, 24, 2}, {6, 30, 5}}},
    {{{8, 11, -5}, {17, 26, 2}, {6, 32, 5}}},
    {{{9, 11, -5}, {18, 28, 2}, {7, 34, 6}}},
    {{{9, 12, -6}, {19, 29, 2}, {7, 36, 6}}},
    {{{10, 13, -6}, {20, 31, 3}, {8, 38, 7}}},
    {{{10, 13, -6}, {21, 33, 3}, {8, 40, 7}}},
    {{{10, 14, -6}, {22, 35, 3}, {8, 42, 7}}},
    {{{11, 14, -7}, {23, 36, 3}, {9, 44, 8}}},
    {{{11, 15, -7}, {24, 38, 3}, {9, 46, 8}}},
}};
constexpr std::array<int, 3> shadowAlpha{51, 36, 31}; // 0.2, 0.14, 0.12 of 255

const std::array<Shadow, 3>& shadowsOf(int elevation)
{
    // Values outside the table use its nearest end: 30 gives the entry for 24, and -1 the one for
    // 0.
    return shadows[size_t(std::clamp(elevation, 0, int(shadows.size()) - 1))];
}

} // namespace

QImage gaussianBlur(const QImage& image, qreal deviation, qreal reach)
{
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int taps = int(std::floor(reach));
    // The deviation limit also keeps the division in kernel() away from zero. A reach of 2.9
    // counts as 2 taps, one of 0.9 as none.
    if (source.isNull() || deviation < 0.01 || taps < 1)
        return source;
    const std::vector<quint32> weights = kernel(deviation, taps);
    QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
    blurPass(source, across, weights, true);
    // The first pass has read all of `source`, so it can take the final result without a third
    // image.
    blurPass(across, source, weights, false);
    return source;
}

QImage roundMask(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = result.width();
    const int height = result.height();
    const qreal diameter = std::max(width, 1);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        const qreal v = (y + 0.5) / height - 0.5;
        for (int x = 0; x < width; ++x) {
            const qreal u = (x + 0.5) / width - 0.5;
            // Distances are fractions of the image's size, and the diameter turns them into pixels
            // for the edge ramp. At a width of 100, coverage falls from 1 at distance 0.495 to 0
            // at 0.505.
            const qreal coverage = std::clamp((0.5 - std::hypot(u, v)) * diameter + 0.5, 0.0, 1.0);
            if (coverage >= 1.0)
                continue;
            const QRgb p = row[x];
            // Alpha is scaled with the colours because the pixels are premultiplied; no colour may
            // exceed its alpha.
            const auto scale = [coverage](int c) { return int(std::lround(c * coverage)); };
            row[x] = qRgba(scale(qRed(p)), scale(qGreen(p)), scale(qBlue(p)), scale(qAlpha(p)));
        }
    }
    return result;
}

int elevationReach(int elevation)
{
    // Measured downwards, where the offset adds to the reach. Elevation 8 gives 5-3+5 = 7, 8+1+10
    // = 19 and 3+2+14 = 19, so 19.
    int reach = 0;
    for (const Shadow& shadow : shadowsOf(elevation))
        reach = std::max(reach, shadow.offset + shadow.spread + shadow.blur);
    return reach;
}

QImage elevation(const QImage& image, int elevation, int margin)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.width() + 2 * margin, source.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (source.isNull())
        return result;
    // The shape that casts the shadows: the image's coverage in black.
    QImage shape = source;
    {
        // SourceIn keeps the shape's alpha and replaces its colour. The inner block ends this
        // painter before the shape is drawn from.
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shape.rect(), Qt::black);
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < 3; ++i) {
        const Shadow& shadow = shadowsOf(elevation)[i];
        if (shadow.blur == 0 && shadow.offset == 0)
            continue;
        // Drawn with the blur's room around it, grown by the spread, then
        // blurred (a wide blur on a copy at half or a quarter of the size).
        const int room = shadow.blur + 1;
        const int scale = shadow.blur >= 32 ? 4 : (shadow.blur >= 12 ? 2 : 1);
        const QRect grown = QRect(QPoint(0, 0), source.size()).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
        // A negative spread can use up a small image: at -7, one 14 pixels wide has nothing left
        // to cast.
        if (grown.width() <= 0 || grown.height() <= 0)
            continue;
        // Rounded up so that the reduced layer still covers the whole area: 41 pixels with a room
        // of 15 at scale 2 need 36, not 35.
        QImage layer((grown.width() + 2 * room + scale - 1) / scale, (grown.height() + 2 * room + scale - 1) / scale,
                     QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter shapePainter(&layer);
            shapePainter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The scaled painter lets the shape be placed in full-size coordinates.
            shapePainter.scale(1.0 / scale, 1.0 / scale);
            shapePainter.drawImage(QRect(room, room, grown.width(), grown.height()), shape);
        }
        // The deviation shrinks with the layer: a blur of 38 at scale 4 gives 4.75 and a reach of
        // 15 taps, where full size would need 57.
        const qreal deviation = shadow.blur / 2.0 / scale;
        layer = gaussianBlur(layer, deviation, std::ceil(deviation * 3));
        painter.setOpacity(shadowAlpha[i] / 255.0);
        // Taking `room` off puts the grown shape, not the layer's empty border, at its place; the
        // size times `scale` undoes the reduction.
        painter.drawImage(QRectF(margin + grown.x() - room, margin + grown.y() - room + shadow.offset,
                                 layer.width() * scale, layer.height() * scale),
                          layer);
    }
    // The image goes on last and at full opacity, so it lies over its shadows.
    painter.setOpacity(1.0);
    painter.drawImage(margin, margin, source);
    return result;
}

} // namespace mervanta::RasterFilters
