#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

namespace mervanta {

// Serves the pictures of RgbaImageProvider values to one engine under
// "image://rgba/<key>". Each picture keeps its own size (a requested size
// does not resize it); a buffer too short for its width and height, or a
// picture that is no longer alive, gives no image.
class RgbaImageSource : public QQuickImageProvider {
public:
    static inline const QString providerId = QStringLiteral("rgba");

    RgbaImageSource();

    // Adds a new source to `engine`, which takes ownership.
    static void install(QQmlEngine& engine);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace mervanta
