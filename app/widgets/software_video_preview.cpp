/*
 * Draws the latest frame of a video sink as a textured scene graph node. A change of sink or
 * window runs watch(), which drops the old subscription and frame and, in a software-drawn window,
 * subscribes again through the installed frame watch. Each frame is stored and an update
 * requested; updatePaintNode() then uploads it and place() works out which part goes where.
 */
#include "app/widgets/software_video_preview.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

namespace mervanta {

namespace {

SoftwareVideoPreview::FrameWatch& frameWatchSlot()
{
    static SoftwareVideoPreview::FrameWatch watch;
    return watch;
}

} // namespace

void SoftwareVideoPreview::setFrameWatch(FrameWatch watch)
{
    // The slot is read only when watch() runs, so an item that has already looked picks up a new
    // watch at its next change of sink or window.
    frameWatchSlot() = std::move(watch);
}

SoftwareVideoPreview::SoftwareVideoPreview(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void SoftwareVideoPreview::setVideoSink(QObject* sink)
{
    if (sink == m_videoSink)
        return;
    m_videoSink = sink;
    watch();
    emit videoSinkChanged();
}

void SoftwareVideoPreview::setContentRect(const QRectF& rect)
{
    if (rect == m_contentRect)
        return;
    m_contentRect = rect;
    update();
    emit contentRectChanged();
}

void SoftwareVideoPreview::watch()
{
    // The old subscription goes first, so that the previous sink cannot refill the frame cleared
    // below.
    disconnect(m_connection);
    m_connection = {};
    m_frame = QImage();
    m_newFrame = true;
    update();
    QQuickWindow* shown = window();
    if (!m_videoSink || !shown || shown->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return;
    if (const FrameWatch& frames = frameWatchSlot()) {
        m_connection = frames(
            m_videoSink, this, [this] { return isVisible(); },
            [this](const QImage& frame) {
                m_frame = frame;
                m_newFrame = true;
                update();
            });
    }
}

void SoftwareVideoPreview::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Another window may use another graphics API, so the decision to watch is made again.
    if (change == ItemSceneChange)
        watch();
}

void SoftwareVideoPreview::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

SoftwareVideoPreview::Placement SoftwareVideoPreview::place(const QSizeF& itemSize, const QRectF& content,
                                                            const QSizeF& frameSize)
{
    // For a 100x100 item, content at x = -50 sized 200x100 and a 400x200 frame, the target is the
    // whole item. Both scales are 2, so the source starts at x = 100 and measures 200x200.
    const QRectF target = content.intersected(QRectF(QPointF(0, 0), itemSize));
    if (target.isEmpty() || frameSize.isEmpty())
        return {};
    // The frame spans `content`; the part of it inside the item shows.
    const double scaleX = frameSize.width() / content.width();
    const double scaleY = frameSize.height() / content.height();
    return {target, QRectF((target.x() - content.x()) * scaleX, (target.y() - content.y()) * scaleY,
                           target.width() * scaleX, target.height() * scaleY)};
}

QSGNode* SoftwareVideoPreview::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    // Returning null after deleting the node takes the last picture off the screen.
    if (m_frame.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // With ownership the node frees its old texture when it gets a new one or is deleted.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture, so the stored frame must be uploaded even if an earlier
        // node already showed it.
        m_newFrame = true;
    }
    if (m_newFrame) {
        m_newFrame = false;
        node->setTexture(window()->createTextureFromImage(m_frame));
    }
    // Worked out on every pass, since the item or content rectangle can change without a new
    // frame.
    const Placement placement = place(size(), m_contentRect, m_frame.size());
    node->setRect(placement.target);
    node->setSourceRect(placement.source);
    return node;
}

} // namespace mervanta

#include "moc_software_video_preview.cpp"
