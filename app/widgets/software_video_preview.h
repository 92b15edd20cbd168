#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace mervanta {

// The camera picture of a Qt Multimedia VideoOutput where the window's scene
// graph draws in software: there VideoOutput lays out its frames (its
// contentRect follows them) but draws nothing, as its video node needs a GPU
// material. Placed over the VideoOutput and given its videoSink and
// contentRect, this item draws the sink's latest frame into that rectangle,
// cutting off what lies outside the item, so a fit or crop looks as
// VideoOutput's would. In a window with any other graphics API it watches
// no frames and draws nothing.
//
// The application does not link Qt Multimedia: the frames reach the item as
// images through the frame watch the shell installs (the media library's,
// opened when a preview first needs it).
class SoftwareVideoPreview : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // VideoOutput.videoSink (a QVideoSink).
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    // Where the frame goes, in the item's coordinates: VideoOutput's
    // contentRect when the item fills the VideoOutput.
    Q_PROPERTY(QRectF contentRect READ contentRect WRITE setContentRect NOTIFY contentRectChanged)

public:
    // Each new frame of `videoSink` reaches `onFrame` as an image while
    // `context` lives, converted only when `wanted` says so; an invalid
    // connection when there is no such sink.
    using FrameWatch = std::function<QMetaObject::Connection(QObject* videoSink, QObject* context,
                                                             std::function<bool()> wanted,
                                                             std::function<void(const QImage&)> onFrame)>;
    static void setFrameWatch(FrameWatch watch);

    explicit SoftwareVideoPreview(QQuickItem* parent = nullptr);

    QObject* videoSink() const { return m_videoSink; }
    void setVideoSink(QObject* sink);
    QRectF contentRect() const { return m_contentRect; }
    void setContentRect(const QRectF& rect);

    // Where a frame of `frameSize` laid into `content` is drawn inside an
    // item of `itemSize`, and which part of the frame (in its pixels) shows
    // there; an empty target when nothing of it lies inside the item.
    struct Placement {
        QRectF target;
        QRectF source;
    };
    static Placement place(const QSizeF& itemSize, const QRectF& content, const QSizeF& frameSize);

signals:
    void videoSinkChanged();
    void contentRectChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Watches the sink's frames while the item is in a software-drawn
    // window; otherwise lets go of them and of the latest frame.
    void watch();

    QPointer<QObject> m_videoSink;
    QRectF m_contentRect;
    QMetaObject::Connection m_connection;
    QImage m_frame;
    bool m_newFrame = false;
};

} // namespace mervanta
