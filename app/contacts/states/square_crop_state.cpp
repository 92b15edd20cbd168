/*
 * Lets a picture be panned and zoomed behind a square frame and cuts out the part the frame shows.
 * Loading goes through setImage, which resets the view; pan, zoomBy and setFrameSize then change
 * scale and offset and pass them through clampView, which keeps the frame covered. cropped() maps
 * that view back to picture pixels.
 */
#include "app/contacts/states/square_crop_state.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace {

QImage readImage(QImageReader& reader)
{
    // Must be set before read(), so that a photo's stored orientation is applied to the pixels.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

SquareCropState::SquareCropState(QObject* parent) : QObject(parent) {}

bool SquareCropState::loadFile(const QUrl& file)
{
    if (!file.isLocalFile())
        return false;
    QImageReader reader(file.toLocalFile());
    const QImage image = readImage(reader);
    // A file that cannot be read leaves the picture loaded before it in place.
    if (image.isNull())
        return false;
    setImage(image);
    return true;
}

bool SquareCropState::loadBytes(const QByteArray& bytes)
{
    // Declared before the reader, which reads from it and so must be destroyed first.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = readImage(reader);
    if (image.isNull())
        return false;
    setImage(image);
    return true;
}

void SquareCropState::setImage(const QImage& image)
{
    m_image = image.convertToFormat(QImage::Format_RGBA8888);
    m_preview = m_image.isNull()
                    ? RgbaImageProvider()
                    : RgbaImageProvider(QByteArray(reinterpret_cast<const char*>(m_image.constBits()),
                                                   qsizetype(m_image.sizeInBytes())),
                                        m_image.width(), m_image.height());
    m_scale = minimumScale();
    m_offsetX = 0;
    m_offsetY = 0;
    emit imageChanged();
    emit viewChanged();
}

void SquareCropState::setFrameSize(qreal side)
{
    if (side <= 0 || qFuzzyCompare(side, m_frame))
        return;
    // The zoom relative to the smallest scale survives a resize. A 400 by 200 picture at scale 1
    // in a frame of 100 has zoom 2; a frame of 200 makes the scale 2.
    const qreal zoom = m_scale / minimumScale();
    m_frame = side;
    m_scale = minimumScale() * zoom;
    clampView();
    emit viewChanged();
}

qreal SquareCropState::minimumScale() const
{
    if (m_image.isNull())
        return 1;
    return m_frame / qreal(std::min(m_image.width(), m_image.height()));
}

void SquareCropState::pan(qreal dx, qreal dy)
{
    m_offsetX += dx;
    m_offsetY += dy;
    clampView();
    emit viewChanged();
}

void SquareCropState::zoomBy(qreal factor)
{
    if (factor <= 0 || m_image.isNull())
        return;
    m_scale = std::clamp(m_scale * factor, minimumScale(), minimumScale() * maximumZoom);
    clampView();
    emit viewChanged();
}

// The frame stays on the picture: the offset is at most half of what the
// scaled picture exceeds the frame by.
void SquareCropState::clampView()
{
    if (m_image.isNull())
        return;
    // Comes first because the spare room depends on the scale. A 400 by 200 picture at scale 1 in
    // a frame of 100 may move 150 sideways and 50 up or down.
    m_scale = std::max(m_scale, minimumScale());
    const qreal spareX = std::max<qreal>(0, (m_image.width() * m_scale - m_frame) / 2);
    const qreal spareY = std::max<qreal>(0, (m_image.height() * m_scale - m_frame) / 2);
    m_offsetX = std::clamp(m_offsetX, -spareX, spareX);
    m_offsetY = std::clamp(m_offsetY, -spareY, spareY);
}

QImage SquareCropState::cropped() const
{
    if (m_image.isNull())
        return {};
    const qreal side = m_frame / m_scale;
    // Moving the picture right shows more of its left side, hence the minus: width 400, scale 1
    // and offset 50 put the centre at 150.
    const qreal centreX = m_image.width() / 2.0 - m_offsetX / m_scale;
    const qreal centreY = m_image.height() / 2.0 - m_offsetY / m_scale;
    // Rounded down and held between 1 and the shorter side, so the clamps below have valid bounds
    // and the copy stays inside the picture.
    const int whole = std::max(1, int(std::floor(std::min<qreal>(side, std::min(m_image.width(), m_image.height())))));
    const int left = std::clamp(int(std::lround(centreX - whole / 2.0)), 0, m_image.width() - whole);
    const int top = std::clamp(int(std::lround(centreY - whole / 2.0)), 0, m_image.height() - whole);
    return m_image.copy(left, top, whole, whole);
}

} // namespace mervanta

#include "moc_square_crop_state.cpp"
