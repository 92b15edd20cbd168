#include "app/core/rgba_image_provider.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace mervanta {

namespace {

// Live pixel buffers, by the address of their bytes (the buffer's identity)
// and by key. Keys only grow, so a URL never names another picture later.
struct Registry {
    QMutex mutex;
    quint64 lastKey = 0;
    QHash<const char*, std::weak_ptr<const RgbaImageProvider::Pixels>> byBuffer;
    QHash<quint64, std::weak_ptr<const RgbaImageProvider::Pixels>> byKey;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

RgbaImageProvider::RgbaImageProvider(const QByteArray& bytes, int width, int height)
{
    Registry& reg = registry();
    QMutexLocker lock(&reg.mutex);
    const char* identity = bytes.constData();
    if (auto existing = reg.byBuffer.value(identity).lock()) {
        m_pixels = std::move(existing);
        return;
    }
    const quint64 key = ++reg.lastKey;
    // The deleter runs when the last value goes; it drops the registry rows
    // unless a newer buffer took the address over.
    auto* pixels = new Pixels{bytes, width, height, key};
    m_pixels = std::shared_ptr<const Pixels>(pixels, [identity](const Pixels* gone) {
        Registry& r = registry();
        {
            QMutexLocker guard(&r.mutex);
            r.byKey.remove(gone->key);
            const auto current = r.byBuffer.value(identity);
            if (current.expired()) {
                r.byBuffer.remove(identity);
            }
        }
        delete gone;
    });
    reg.byBuffer.insert(identity, m_pixels);
    reg.byKey.insert(key, m_pixels);
}

const QByteArray& RgbaImageProvider::bytes() const
{
    static const QByteArray none;
    return m_pixels ? m_pixels->bytes : none;
}

QUrl RgbaImageProvider::source() const
{
    if (!m_pixels) {
        return {};
    }
    return QUrl(QStringLiteral("image://rgba/%1").arg(m_pixels->key));
}

std::shared_ptr<const RgbaImageProvider::Pixels> RgbaImageProvider::lookup(quint64 key)
{
    Registry& reg = registry();
    QMutexLocker lock(&reg.mutex);
    return reg.byKey.value(key).lock();
}

} // namespace mervanta

#include "moc_rgba_image_provider.cpp"
