#include "app/utils/rgba_image_source.h"

#include "app/core/rgba_image_provider.h"

#include <QQmlEngine>

namespace mervanta {

RgbaImageSource::RgbaImageSource() : QQuickImageProvider(QQuickImageProvider::Image) {}

void RgbaImageSource::install(QQmlEngine& engine)
{
    engine.addImageProvider(providerId, new RgbaImageSource);
}

QImage RgbaImageSource::requestImage(const QString& id, QSize* size, const QSize& /*requestedSize*/)
{
    bool ok = false;
    const quint64 key = id.section(QLatin1Char('/'), 0, 0).toULongLong(&ok);
    const auto pixels = ok ? RgbaImageProvider::lookup(key) : nullptr;
    if (!pixels || pixels->width <= 0 || pixels->height <= 0
        || pixels->bytes.size() / 4 / pixels->width < pixels->height) {
        return {};
    }
    // The image reads the shared buffer in place; the copy held by the
    // clean-up keeps it alive as long as the image needs it.
    auto* keepAlive = new QByteArray(pixels->bytes);
    QImage image(reinterpret_cast<const uchar*>(keepAlive->constData()), pixels->width, pixels->height,
                 qsizetype(pixels->width) * 4, QImage::Format_RGBA8888,
                 [](void* held) { delete static_cast<QByteArray*>(held); }, keepAlive);
    if (size != nullptr) {
        *size = image.size();
    }
    return image;
}

} // namespace mervanta
