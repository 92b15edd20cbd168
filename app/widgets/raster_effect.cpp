#include "app/widgets/raster_effect.h"

#include "app/widgets/raster_filters.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTextureProvider>

// The pixels of a ShaderEffectSource's texture are reachable only through
// the scene graph's layer class, which Qt does not publish.
#include <QtQuick/private/qsgadaptationlayer_p.h>
#include <QtQuick/private/qsgsoftwarelayer_p.h>

#include <cmath>

namespace mervanta {

namespace {

struct Settings {
    RasterEffect::Filter filter = RasterEffect::Filter::GaussianBlur;
    qreal deviation = 0;
    qreal reach = 0;
    int elevation = 0;
    bool mirrorHorizontally = false;
    bool mirrorVertically = false;
};

// What the effect shows before the source has drawn, or when it draws
// nothing.
QImage emptyPicture()
{
    QImage empty(1, 1, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    return empty;
}

// Runs the effect on the source's pixels whenever the source's texture is
// drawn again, before the frame is rendered (preprocess).
class RasterEffectNode final : public QSGNode {
public:
    explicit RasterEffectNode(QQuickWindow* window)
        : m_window(window)
        , m_image(window->createImageNode())
    {
        setFlag(UsePreprocess);
        // The node is complete from the start (an empty picture until the
        // source has drawn): the tree changes only while the items sync.
        m_image->setOwnsTexture(true);
        m_image->setFiltering(QSGTexture::Linear);
        show(emptyPicture());
        appendChildNode(m_image);
    }

    void sync(QSGTextureProvider* provider, const Settings& settings, bool settingsChanged, const QRectF& rect)
    {
        if (provider != m_provider) {
            m_provider = provider;
            m_texture = nullptr;
        }
        m_settings = settings;
        m_stale = m_stale || settingsChanged;
        m_rect = rect;
        m_image->setRect(rect);
    }

    void preprocess() override
    {
        QSGTexture* texture = m_provider ? m_provider->texture() : nullptr;
        const bool redrawn = redraw(texture);
        if (texture != m_texture) {
            m_texture = texture;
            m_stale = true;
        }
        if (!redrawn && !m_stale)
            return;
        m_stale = false;
        auto* layer = qobject_cast<QSGLayer*>(texture);
        QImage pixels = layer ? layer->toImage() : QImage();
        if (pixels.isNull()) {
            show(emptyPicture());
            return;
        }
        if (m_settings.mirrorHorizontally || m_settings.mirrorVertically)
            pixels = pixels.mirrored(m_settings.mirrorHorizontally, m_settings.mirrorVertically);
        show(apply(pixels));
    }

private:
    // A layer draws its source again when asked for its texture; true when
    // it did.
    static bool redraw(QSGTexture* texture)
    {
        auto* dynamic = qobject_cast<QSGDynamicTexture*>(texture);
        if (!dynamic || !dynamic->updateTexture())
            return false;
        // The software layer makes its pixmap without an alpha channel, so
        // what the source leaves transparent came out black. A pixmap filled
        // with transparency once keeps its alpha channel in later drawings,
        // which the layer makes into the same pixmap while its size stays.
        // (The software layer's class is not exported: known by its name.)
        auto* software = texture->inherits("QSGSoftwareLayer") ? static_cast<QSGSoftwareLayer*>(texture) : nullptr;
        if (software && !software->pixmap().isNull() && !software->pixmap().hasAlphaChannel()) {
            const_cast<QPixmap&>(software->pixmap()).fill(Qt::transparent);
            software->markDirtyTexture();
            software->scheduleUpdate();
            software->updateTexture();
        }
        return true;
    }

    QImage apply(const QImage& pixels) const
    {
        switch (m_settings.filter) {
        case RasterEffect::Filter::GaussianBlur:
            return RasterFilters::gaussianBlur(pixels, m_settings.deviation, m_settings.reach);
        case RasterEffect::Filter::RoundMask:
            return RasterFilters::roundMask(pixels);
        case RasterEffect::Filter::Elevation: {
            // The item reaches beyond the source by the shadows' reach in
            // item units; in the source's pixels by its scale.
            const int reach = RasterFilters::elevationReach(m_settings.elevation);
            const qreal sourceWidth = m_rect.width() - 2 * reach;
            const qreal scale = sourceWidth > 0 ? pixels.width() / sourceWidth : 1.0;
            return RasterFilters::elevation(pixels, m_settings.elevation, int(std::lround(reach * scale)));
        }
        }
        return pixels;
    }

    void show(const QImage& image)
    {
        m_image->setTexture(m_window->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
        m_image->setSourceRect(QRectF(QPointF(0, 0), image.size()));
        m_image->setRect(m_rect);
    }

    QQuickWindow* m_window;
    QPointer<QSGTextureProvider> m_provider;
    QSGTexture* m_texture = nullptr;
    QSGImageNode* m_image;
    Settings m_settings;
    QRectF m_rect;
    bool m_stale = true;
};

} // namespace

RasterEffect::RasterEffect(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RasterEffect::setSource(QQuickItem* source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    changed();
}

void RasterEffect::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    changed();
}

void RasterEffect::setDeviation(qreal deviation)
{
    if (qFuzzyCompare(deviation, m_deviation))
        return;
    m_deviation = deviation;
    emit deviationChanged();
    changed();
}

void RasterEffect::setReach(qreal reach)
{
    if (qFuzzyCompare(reach, m_reach))
        return;
    m_reach = reach;
    emit reachChanged();
    changed();
}

void RasterEffect::setElevation(int elevation)
{
    if (elevation == m_elevation)
        return;
    m_elevation = elevation;
    emit elevationChanged();
    changed();
}

int RasterEffect::elevationReach() const
{
    return RasterFilters::elevationReach(m_elevation);
}

void RasterEffect::changed()
{
    m_settingsChanged = true;
    update();
}

QSGNode* RasterEffect::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QSGTextureProvider* provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    if (!provider || width() <= 0 || height() <= 0) {
        delete old;
        m_settingsChanged = true;
        return nullptr;
    }
    auto* node = static_cast<RasterEffectNode*>(old);
    if (!node)
        node = new RasterEffectNode(window());
    Settings settings;
    settings.filter = m_filter;
    settings.deviation = m_deviation;
    settings.reach = m_reach;
    settings.elevation = m_elevation;
    // A ShaderEffectSource mirrors its texture as asked (vertically by
    // default, for the shaders' coordinates); the picture shown is upright.
    const int mirroring = m_source->property("textureMirroring").toInt();
    settings.mirrorHorizontally = mirroring & 1;
    settings.mirrorVertically = mirroring & 2;
    node->sync(provider, settings, m_settingsChanged, boundingRect());
    m_settingsChanged = false;
    return node;
}

} // namespace mervanta

#include "moc_raster_effect.cpp"
