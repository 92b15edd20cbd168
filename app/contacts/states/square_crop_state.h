#pragma once

// The square cropper of a new profile picture: the picture (from a file or
// from bytes in memory, decoded with its orientation applied) under a
// square frame, panned and zoomed so that the frame always lies on the
// picture; cropped() gives the square part of the picture under the frame
// at the picture's own resolution. Nothing is written to disk.

#include "app/core/rgba_image_provider.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class SquareCropState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    // The picture for the view ("image://rgba/...") and its size in pixels.
    Q_PROPERTY(QUrl preview READ preview NOTIFY imageChanged)
    Q_PROPERTY(int imageWidth READ imageWidth NOTIFY imageChanged)
    Q_PROPERTY(int imageHeight READ imageHeight NOTIFY imageChanged)
    // The frame's side in view pixels.
    Q_PROPERTY(qreal frameSize READ frameSize WRITE setFrameSize NOTIFY viewChanged)
    // View pixels per picture pixel (never below what covers the frame),
    // and the picture's centre offset from the frame's centre.
    Q_PROPERTY(qreal scale READ scale NOTIFY viewChanged)
    Q_PROPERTY(qreal offsetX READ offsetX NOTIFY viewChanged)
    Q_PROPERTY(qreal offsetY READ offsetY NOTIFY viewChanged)

public:
    static constexpr qreal maximumZoom = 8.0;

    explicit SquareCropState(QObject* parent = nullptr);

    // The picture of a local file URL, or of encoded bytes: whether it could
    // be read.
    Q_INVOKABLE bool loadFile(const QUrl& file);
    Q_INVOKABLE bool loadBytes(const QByteArray& bytes);
    void setImage(const QImage& image);

    bool hasImage() const { return !m_image.isNull(); }
    QUrl preview() const { return m_preview.isNull() ? QUrl() : m_preview.source(); }
    int imageWidth() const { return m_image.width(); }
    int imageHeight() const { return m_image.height(); }
    qreal frameSize() const { return m_frame; }
    void setFrameSize(qreal side);
    qreal scale() const { return m_scale; }
    qreal offsetX() const { return m_offsetX; }
    qreal offsetY() const { return m_offsetY; }
    // The smallest scale at which the picture covers the frame.
    qreal minimumScale() const;

    Q_INVOKABLE void pan(qreal dx, qreal dy);
    // Multiplies the scale, keeping it between covering the frame and
    // maximumZoom times that.
    Q_INVOKABLE void zoomBy(qreal factor);
    // The square of the picture under the frame; null without a picture.
    QImage cropped() const;

signals:
    void imageChanged();
    void viewChanged();

private:
    void clampView();

    QImage m_image;
    RgbaImageProvider m_preview;
    qreal m_frame = 300;
    qreal m_scale = 1;
    qreal m_offsetX = 0;
    qreal m_offsetY = 0;
};

} // namespace mervanta
