#include "app/platform/video_texture_registry.h"

#include <QMetaObject>

#include <cstring>

namespace mervanta {

VideoTextureRegistry::VideoTextureRegistry(QObject* parent) : QObject(parent) {}

VideoTextureRegistry& VideoTextureRegistry::instance()
{
    // Lives as long as the process: the core library may deliver frames
    // from its threads until the very end.
    static auto* registry = new VideoTextureRegistry;
    return *registry;
}

int64_t VideoTextureRegistry::registerTexture()
{
    std::lock_guard lock(m_mutex);
    const int64_t id = m_next++;
    m_textures.insert(id, Texture{});
    return id;
}

bool VideoTextureRegistry::publishFrame(int64_t texture, uint32_t width, uint32_t height, const uint8_t* pixels)
{
    if (pixels == nullptr || width == 0 || height == 0 || width > maxFrameSide || height > maxFrameSide)
        return false;
    QImage buffer;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_textures.find(texture);
        if (found == m_textures.end())
            return false;
        buffer = std::move(found->spare);
    }
    // The spare buffer is written in place only while no view still holds
    // it; otherwise a fresh one (writing a shared image would copy it first).
    if (buffer.width() != int(width) || buffer.height() != int(height) || !buffer.isDetached())
        buffer = QImage(int(width), int(height), frameFormat);
    if (buffer.isNull())
        return false;
    const size_t rowBytes = size_t(width) * 4;
    if (size_t(buffer.bytesPerLine()) == rowBytes) {
        std::memcpy(buffer.bits(), pixels, rowBytes * height);
    } else {
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(buffer.scanLine(int(row)), pixels + row * rowBytes, rowBytes);
    }
    bool notice = false;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_textures.find(texture);
        if (found == m_textures.end())
            return false;
        found->spare = std::move(found->latest);
        found->latest = std::move(buffer);
        ++found->frames;
        notice = !found->noticeWaiting;
        found->noticeWaiting = true;
    }
    if (notice)
        notify(texture);
    return true;
}

void VideoTextureRegistry::unregisterTexture(int64_t texture)
{
    Texture gone;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_textures.find(texture);
        if (found == m_textures.end())
            return;
        gone = std::move(*found);
        m_textures.erase(found);
    }
    notify(texture);
}

void VideoTextureRegistry::notify(int64_t texture)
{
    QMetaObject::invokeMethod(
        this,
        [this, texture] {
            {
                std::lock_guard lock(m_mutex);
                const auto found = m_textures.find(texture);
                if (found != m_textures.end())
                    found->noticeWaiting = false;
            }
            emit frameAvailable(texture);
        },
        Qt::QueuedConnection);
}

QImage VideoTextureRegistry::frame(int64_t texture) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_textures.constFind(texture);
    return found == m_textures.constEnd() ? QImage() : found->latest;
}

bool VideoTextureRegistry::isRegistered(int64_t texture) const
{
    std::lock_guard lock(m_mutex);
    return m_textures.contains(texture);
}

uint64_t VideoTextureRegistry::frameCount(int64_t texture) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_textures.constFind(texture);
    return found == m_textures.constEnd() ? 0 : found->frames;
}

} // namespace mervanta

#include "moc_video_texture_registry.cpp"
