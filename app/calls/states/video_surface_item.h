#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace mervanta {

class VideoTextureRegistry;

// Draws the latest frame of a video texture of the registry. With a known
// video size (both sides above 0) the frame is laid into the item by the
// fit, cropped (cover) or with black bars (contain) and never drawn outside
// the item; `auto` chooses by resolveVideoFit. Without a size the frame
// fills the item. Each new frame is shared with the scene graph, not
// copied; frames that come faster than the window draws are skipped.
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
    void framesShownChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onFrameAvailable(qint64 texture);

    VideoTextureRegistry* m_registry = nullptr;
    QMetaObject::Connection m_connection;
    qint64 m_textureId = -1;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    Fit m_fit = Fit::Auto;
    bool m_newFrame = false;
    int m_framesShown = 0;
};

} // namespace mervanta
