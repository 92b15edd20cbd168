#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace mervanta {

class VideoTextureRegistry;

// Draws the latest frame of a video texture of the registry. With a known
// video size (both sides above 0) the frame is laid into the item by the
// fit, cropped (cover) or with black bars (contain) and never drawn outside
// the item; `auto` chooses by resolveVideoFit. Without a size the frame
// fills the item. With a `radius` the picture is cut to the item's rounded
// shape (its corners left transparent, the edge smoothed), as the floating
// preview's frame is round at its corners. Without one each new frame is
// shared with the scene graph, not copied; with one, the rounded copy is
// made on the processor, which any renderer draws alike. Frames that come
// faster than the window draws are skipped.
class VideoSurfaceItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(VideoSurface)
    // The texture shown; -1 for none. (A number in QML, which holds every
    // identifier the registry gives exactly.)
    Q_PROPERTY(double textureId READ textureIdValue WRITE setTextureIdValue NOTIFY textureIdChanged)
    // The frame size the core library reports for the surface; 0 unknown.
    Q_PROPERTY(int videoWidth READ videoWidth WRITE setVideoWidth NOTIFY videoSizeChanged)
    Q_PROPERTY(int videoHeight READ videoHeight WRITE setVideoHeight NOTIFY videoSizeChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    // The corner radius the picture is cut to; 0 (the default) square.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Frames put on screen so far.
    Q_PROPERTY(int framesShown READ framesShown NOTIFY framesShownChanged)

public:
    enum class Fit { Auto, Cover, Contain };
    Q_ENUM(Fit)

    explicit VideoSurfaceItem(QQuickItem* parent = nullptr);

    // The registry read (the process's unless set; tests).
    void setRegistry(VideoTextureRegistry* registry);

    qint64 textureId() const { return m_textureId; }
    void setTextureId(qint64 texture);
    double textureIdValue() const { return double(m_textureId); }
    void setTextureIdValue(double texture) { setTextureId(qint64(texture)); }
    int videoWidth() const { return m_videoWidth; }
    void setVideoWidth(int width);
    int videoHeight() const { return m_videoHeight; }
    void setVideoHeight(int height);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int framesShown() const { return m_framesShown; }

    // Where the frame goes (in item coordinates) and which part of it
    // (as fractions of the frame): for a box, a video size and a fit.
    struct Placement {
        QRectF target;
        QRectF source;
    };
    static Placement place(const QSizeF& box, const QSizeF& video, Fit fit);

signals:
    void textureIdChanged();
    void videoSizeChanged();
    void fitChanged();
    void radiusChanged();
    void framesShownChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onFrameAvailable(qint64 texture);
    // The frame laid in by `placement` and cut to the rounded shape, at the
    // window's pixel density.
    QImage roundedPicture(const QImage& frame, const Placement& placement) const;

    VideoTextureRegistry* m_registry = nullptr;
    QMetaObject::Connection m_connection;
    qint64 m_textureId = -1;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    Fit m_fit = Fit::Auto;
    qreal m_radius = 0;
    // The frame last shown (shared, not copied): a new size or radius cuts
    // it round again.
    QImage m_frame;
    bool m_newFrame = false;
    // The node shows a rounded copy, not the frame itself.
    bool m_cutShown = false;
    int m_framesShown = 0;
};

} // namespace mervanta
