#pragma once

#include <QHash>
#include <QImage>
#include <QObject>

#include <cstdint>
#include <mutex>

namespace mervanta {

// The engine's video textures: a texture id stands for the latest RGBA frame
// drawn into it. Frames come from the core library's threads; each is copied
// once, on the thread that delivers it, into a buffer of its texture (two
// buffers take turns, so a steady stream allocates nothing), and views read
// the latest frame without a copy. Views learn of new frames through
// frameAvailable on the registry's own thread, at most one notice per
// texture waiting in its event queue however fast frames come, so a
// 30-frames-a-second stream costs the user-interface thread one small event
// per frame it can show and never a copy of pixels.
class VideoTextureRegistry : public QObject {
    Q_OBJECT

public:
    // The pixel format of the frames: RGBA, 8 bits a channel. Video frames
    // are opaque, for which premultiplied and plain alpha are the same bytes;
    // this is the form the scene graph uploads as it is.
    static constexpr QImage::Format frameFormat = QImage::Format_RGBA8888_Premultiplied;
    // Frames wider or higher than this are dropped.
    static constexpr uint32_t maxFrameSide = 8192;

    explicit VideoTextureRegistry(QObject* parent = nullptr);

    // The registry of the process.
    static VideoTextureRegistry& instance();

    // A new texture, without a frame yet. Any thread.
    int64_t registerTexture();
    // The texture's new frame: width x height pixels, rows of width x 4
    // bytes, top row first, read before this returns. Frames of an unknown
    // texture, without pixels, of a side of 0 or above maxFrameSide are
    // dropped. True when the frame was taken. Any thread.
    bool publishFrame(int64_t texture, uint32_t width, uint32_t height, const uint8_t* pixels);
    // The texture is gone; its frames with it. Any thread.
    void unregisterTexture(int64_t texture);

    // The latest frame (sharing its pixels); a null image before the first
    // frame and for an unknown texture. Any thread.
    QImage frame(int64_t texture) const;
    bool isRegistered(int64_t texture) const;
    // Frames published to the texture so far.
    uint64_t frameCount(int64_t texture) const;

signals:
    // The texture has a new frame, or was unregistered.
    void frameAvailable(qint64 texture);

private:
    struct Texture {
        QImage latest;
        // The buffer the next frame is copied into, while nobody else holds it.
        QImage spare;
        uint64_t frames = 0;
        bool noticeWaiting = false;
    };

    void notify(int64_t texture);

    mutable std::mutex m_mutex;
    int64_t m_next = 1;
    QHash<int64_t, Texture> m_textures;
};

} // namespace mervanta
