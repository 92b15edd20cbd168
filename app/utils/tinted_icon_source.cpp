#include "app/utils/tinted_icon_source.h"

#include <QImageReader>
#include <QQmlEngine>

namespace mervanta {

namespace {

// The resource path (":/...") of a "qrc:/..." or ":/..." URL; empty otherwise.
QString resourcePathOf(const QUrl& resource)
{
    if (resource.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + resource.path();
    if (resource.scheme().isEmpty() && resource.path().startsWith(QLatin1String(":/")))
        return resource.path();
    return {};
}

// `natural` scaled to fit `requested` keeping its aspect ratio; a requested
// side of 0 follows the other one, and no request keeps the natural size.
QSize fittedSize(const QSize& natural, const QSize& requested)
{
    if (natural.isEmpty())
        return requested;
    if (requested.width() > 0 && requested.height() > 0)
        return natural.scaled(requested, Qt::KeepAspectRatio);
    if (requested.width() > 0)
        return natural.scaled(requested.width(), INT_MAX, Qt::KeepAspectRatio);
    if (requested.height() > 0)
        return natural.scaled(INT_MAX, requested.height(), Qt::KeepAspectRatio);
    return natural;
}

} // namespace

TintedIconSource::TintedIconSource() : QQuickImageProvider(QQuickImageProvider::Image) {}

void TintedIconSource::install(QQmlEngine& engine)
{
    if (engine.imageProvider(providerId) == nullptr)
        engine.addImageProvider(providerId, new TintedIconSource);
}

QUrl TintedIconSource::url(const QUrl& resource, const QColor& tint)
{
    const QString path = resourcePathOf(resource);
    if (path.size() <= 2 || !tint.isValid())
        return {};
    // "#aarrggbb" without the '#', which a URL would read as a fragment.
    return QUrl(QStringLiteral("image://%1/%2/%3")
                    .arg(providerId, tint.name(QColor::HexArgb).mid(1), path.mid(2)));
}

QImage TintedIconSource::tinted(const QImage& image, const QColor& tint)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const int weight = tint.alpha();
    if (weight > 0) {
        const int red = tint.red();
        const int green = tint.green();
        const int blue = tint.blue();
        const auto mix = [weight](int own, int colour) { return own + ((colour - own) * weight + 127) / 255; };
        for (int y = 0; y < result.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x) {
                const QRgb pixel = line[x];
                line[x] = qRgba(mix(qRed(pixel), red), mix(qGreen(pixel), green), mix(qBlue(pixel), blue),
                                qAlpha(pixel));
            }
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage TintedIconSource::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString colourText = id.left(slash);
    const QString path = id.mid(slash + 1);
    bool ok = false;
    const uint argb = colourText.toUInt(&ok, 16);
    if (slash != 8 || !ok || path.isEmpty())
        return {};
    QImageReader reader(QStringLiteral(":/") + path);
    const QSize target = fittedSize(reader.size(), requestedSize);
    if (target.isValid())
        reader.setScaledSize(target);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    if (size != nullptr)
        *size = image.size();
    return tinted(image, QColor::fromRgba(argb));
}

} // namespace mervanta
