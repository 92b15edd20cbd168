#pragma once

// A camera's frame for a video sink (VideoOutput.videoSink), as the camera
// hands it over: `width` x `height` pixels in three upright bands, the left
// and right quarters `sides` and the middle half `middle`, so a view's
// grab shows both where the frame lies and which part of it is drawn.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

namespace mervanta::test {

// False when `videoSink` is no video sink or the frame cannot be written.
inline bool showBandedVideoFrame(QObject* videoSink, int width, int height, const QColor& sides, const QColor& middle)
{
    auto* sink = qobject_cast<QVideoSink*>(videoSink);
    if (sink == nullptr || width < 4 || height < 1)
        return false;
    // ARGB32 holds its pixels in memory as BGRA8888 does.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(sides);
    QPainter(&image).fillRect(width / 4, 0, width / 2, height, middle);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), image.constScanLine(y), size_t(width) * 4);
    frame.unmap();
    sink->setVideoFrame(frame);
    return true;
}

} // namespace mervanta::test
