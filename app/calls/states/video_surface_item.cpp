/*
 * Puts frames from the texture registry on screen through one scene graph image node. The setters
 * and the registry's frame signal run in the item's thread and leave their changes in members,
 * then ask for a repaint with update(). updatePaintNode() later picks those members up, fetches a
 * frame if m_newFrame says so, and asks place() where it goes. With a radius above 0 the node gets
 * a rounded copy from roundedPicture(), otherwise the frame itself, and m_cutShown remembers which
 * of the two its texture holds.
 */
#include "app/calls/states/video_surface_item.h"

#include "app/platform/video_texture_registry.h"
#include "app/utils/video_fit.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>

namespace mervanta {

VideoSurfaceItem::VideoSurfaceItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setRegistry(&VideoTextureRegistry::instance());
}

// The old connection goes first, so frames of the previous registry no longer reach this item.
// Setting m_newFrame makes the next paint read the new registry without waiting for its signal.
void VideoSurfaceItem::setRegistry(VideoTextureRegistry* registry)
{
    disconnect(m_connection);
    m_registry = registry;
    if (m_registry)
        m_connection =
            connect(m_registry, &VideoTextureRegistry::frameAvailable, this, &VideoSurfaceItem::onFrameAvailable);
    m_newFrame = true;
    update();
}

void VideoSurfaceItem::setTextureId(qint64 texture)
{
    if (texture == m_textureId)
        return;
    m_textureId = texture;
    // The new texture may already have a frame, so it is fetched at the next paint. If the
    // registry gives none, that paint removes the old picture.
    m_newFrame = true;
    update();
    emit textureIdChanged();
}

void VideoSurfaceItem::setVideoWidth(int width)
{
    if (width == m_videoWidth)
        return;
    m_videoWidth = width;
    update();
    emit videoSizeChanged();
}

void VideoSurfaceItem::setVideoHeight(int height)
{
    if (height == m_videoHeight)
        return;
    m_videoHeight = height;
    update();
    emit videoSizeChanged();
}

void VideoSurfaceItem::setFit(Fit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    update();
    emit fitChanged();
}

void VideoSurfaceItem::setRadius(qreal radius)
{
    // Clamped before the comparison, so -5 on a square item counts as 0 and signals nothing.
    radius = std::max<qreal>(0, radius);
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

void VideoSurfaceItem::onFrameAvailable(qint64 texture)
{
    if (texture != m_textureId)
        return;
    // Several frames before one paint leave just this flag set, and the paint then fetches once.
    m_newFrame = true;
    update();
}

void VideoSurfaceItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no repaint, since the node is laid out in item coordinates.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// Works out the scale, then either crops the source or shrinks the target. For a 100x100 box and a
// 200x100 video, Cover takes scale 1 and shows the source fractions (0.25, 0, 0.5, 1) in the whole
// box. Contain takes scale 0.5 and puts the whole frame at (0, 25) with size 100x50. An empty box
// or unknown video size returns early, which also keeps the divisions away from zero.
VideoSurfaceItem::Placement VideoSurfaceItem::place(const QSizeF& box, const QSizeF& video, Fit fit)
{
    const QRectF whole(0, 0, 1, 1);
    if (box.isEmpty() || video.width() <= 0 || video.height() <= 0)
        return {QRectF(QPointF(0, 0), box), whole};
    if (fit == Fit::Auto)
        fit = resolveVideoFit(box.width(), box.height(), video.width(), video.height()) == VideoFit::cover ? Fit::Cover
                                                                                                            : Fit::Contain;
    if (fit == Fit::Cover) {
        // The whole box, showing the middle of the frame that fits it.
        const double scale = std::max(box.width() / video.width(), box.height() / video.height());
        const double shownWidth = box.width() / scale / video.width();
        const double shownHeight = box.height() / scale / video.height();
        return {QRectF(QPointF(0, 0), box),
                QRectF((1 - shownWidth) / 2, (1 - shownHeight) / 2, shownWidth, shownHeight)};
    }
    const double scale = std::min(box.width() / video.width(), box.height() / video.height());
    const QSizeF size(video.width() * scale, video.height() * scale);
    return {QRectF(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size), whole};
}

QImage VideoSurfaceItem::roundedPicture(const QImage& frame, const Placement& placement) const
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in item coordinates while the image holds device
    // pixels.
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(placement.target, frame,
                      QRectF(placement.source.x() * frame.width(), placement.source.y() * frame.height(),
                             placement.source.width() * frame.width(), placement.source.height() * frame.height()));
    // Keeps what lies inside the rounded shape: the mask covers the whole
    // picture, so the corners (and any bars of a contained frame outside the
    // shape) become transparent.
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the shape is drawn as an image below.
        QPainter mask(&shape);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.setPen(Qt::NoPen);
        mask.setBrush(Qt::white);
        // A radius above half the shorter side is cut to that half: 80 on a 100x60 item becomes
        // 30.
        const qreal corner = std::min({m_radius, width() / 2, height() / 2});
        mask.drawRoundedRect(QRectF(QPointF(0, 0), size()), corner, corner);
    }
    // DestinationIn keeps the picture's pixels in proportion to the mask's alpha, which gives the
    // smooth edge.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(0, 0), shape);
    return picture;
}

QSGNode* VideoSurfaceItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    const bool round = m_radius > 0;
    if (m_newFrame) {
        m_newFrame = false;
        m_frame = m_registry ? m_registry->frame(m_textureId) : QImage();
        if (m_frame.isNull()) {
            delete node;
            return nullptr;
        }
        if (!node) {
            node = window()->createImageNode();
            // The node deletes its previous texture whenever a new one is set, so the calls below
            // need no cleanup.
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Linear);
        }
        // Shares the frame's pixels; they are uploaded when the window draws.
        if (!round) {
            node->setTexture(window()->createTextureFromImage(m_frame));
            m_cutShown = false;
        }
        ++m_framesShown;
        // This code may run on the render thread, so the signal is queued to arrive in the item's
        // own thread.
        QMetaObject::invokeMethod(this, &VideoSurfaceItem::framesShownChanged, Qt::QueuedConnection);
    }
    if (!node)
        return nullptr;
    const Placement placement = place(size(), QSizeF(m_videoWidth, m_videoHeight), m_fit);
    if (round) {
        // Cut again at every change: a new frame, size, fit or radius.
        const QImage picture = roundedPicture(m_frame, placement);
        if (picture.isNull()) {
            node->setRect(QRectF());
            return node;
        }
        node->setTexture(window()->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
        node->setRect(QRectF(QPointF(0, 0), size()));
        node->setSourceRect(QRectF(QPointF(0, 0), picture.size()));
        m_cutShown = true;
        return node;
    }
    // The radius went back to 0 without a new frame: the texture is still the rounded copy, so the
    // kept frame is uploaded again.
    if (m_cutShown) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_cutShown = false;
    }
    // The node wants its source in texture pixels: the fractions (0.25, 0, 0.5, 1) of a 200x100
    // texture become (50, 0, 100, 100).
    const QSizeF textureSize = node->texture()->textureSize();
    node->setRect(placement.target);
    node->setSourceRect(QRectF(placement.source.x() * textureSize.width(), placement.source.y() * textureSize.height(),
                               placement.source.width() * textureSize.width(),
                               placement.source.height() * textureSize.height()));
    return node;
}

} // namespace mervanta

#include "moc_video_surface_item.cpp"
