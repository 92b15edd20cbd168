#pragma once

#include <QColor>
#include <QQuickImageProvider>
#include <QUrl>

class QQmlEngine;

namespace mervanta {

// Serves the program's own vector icons tinted with a colour, under
// "image://tinted/<aarrggbb>/<resource path>", rendered at the requested
// size (fitted, keeping the icon's aspect ratio). A pixel keeps its coverage
// and takes the tint's colour in the proportion of the tint's alpha: an
// opaque tint paints the icon in that colour, a transparent one leaves its
// own colours. Only the program's resources are read; a malformed name or a
// missing icon gives no image.
class TintedIconSource : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("tinted");

    TintedIconSource();

    // Adds a source to `engine` (which takes ownership) unless it has one.
    static void install(QQmlEngine& engine);
    // The URL of `resource` ("qrc:/..." or ":/...") tinted with `tint`; empty
    // when `resource` is not one of the program's resources.
    static QUrl url(const QUrl& resource, const QColor& tint);
    // `image` with every pixel tinted as described above.
    static QImage tinted(const QImage& image, const QColor& tint);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace mervanta
