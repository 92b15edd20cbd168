#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QUrl>

#include <memory>

namespace mervanta {

// A picture over raw RGBA pixels as the core library delivers them for
// thumbnails and profile pictures: width × height pixels, rows from the top,
// four bytes a pixel (red, green, blue, alpha), no row padding.
//
// Views show it through `source`, an "image://rgba/<key>" URL served by
// RgbaImageSource. Two values over the identical buffer (the same shared
// byte array, not merely equal contents) are equal and have the same URL, so
// they share one entry of the view's image cache; width and height take no
// part. The pixels stay available while any value over them is alive.
class RgbaImageProvider {
    Q_GADGET
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)

public:
    struct Pixels {
        QByteArray bytes;
        int width = 0;
        int height = 0;
        quint64 key = 0;
    };

    RgbaImageProvider() = default;
    RgbaImageProvider(const QByteArray& bytes, int width, int height);

    bool isNull() const { return !m_pixels; }
    const QByteArray& bytes() const;
    int width() const { return m_pixels ? m_pixels->width : 0; }
    int height() const { return m_pixels ? m_pixels->height : 0; }
    QUrl source() const;

    friend bool operator==(const RgbaImageProvider& a, const RgbaImageProvider& b) { return a.m_pixels == b.m_pixels; }
    friend size_t qHash(const RgbaImageProvider& image, size_t seed = 0) noexcept
    {
        return ::qHash(image.m_pixels ? image.m_pixels->key : 0, seed);
    }

    // The pixels registered under `key`, while a value over them is alive.
    static std::shared_ptr<const Pixels> lookup(quint64 key);

private:
    std::shared_ptr<const Pixels> m_pixels;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::RgbaImageProvider)
