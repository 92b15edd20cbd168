#pragma once

// The video player of the video viewer and the video confirmation page:
// libmpv (loaded on first use through VideoPlayback) decodes, and its
// software render API draws each frame, letter-boxed on black, into this
// item. A viewer's video is read from memory through a stream protocol of
// our own, so no decrypted copy of it is written anywhere; the confirmation
// page's video is a local file. The player keeps the display awake while it
// plays, pauses when the application leaves the foreground (and stays
// paused), and stops when the item goes. Without libmpv the item stays
// black and every control does nothing.

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace mervanta {

class MediaViewerState;

class VideoPlayerItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // libmpv was found and loaded.
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    // The open has ended, with the file loaded or not.
    Q_PROPERTY(bool opened READ opened NOTIFY stateChanged)
    // The file could not be played.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    // Seconds.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY positionChanged)
    // 0..100.
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    // Frames drawn so far (for tests and diagnostics).
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit VideoPlayerItem(QQuickItem* parent = nullptr);
    ~VideoPlayerItem() override;

    bool available() const { return m_handle != nullptr; }
    bool opened() const { return m_opened; }
    bool failed() const { return m_failed; }
    bool playing() const { return m_playing; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double volume() const { return m_volume; }
    void setVolume(double volume);
    int framesDrawn() const { return m_framesDrawn; }

    // Plays the viewer's bytes from memory, starting at once.
    Q_INVOKABLE void openViewer(mervanta::MediaViewerState* viewer);
    void openBytes(const QByteArray& bytes, bool play = true);
    // Opens a local file, paused on its first frame unless `play`.
    Q_INVOKABLE void openFile(const QString& path, bool play = false);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlaying();
    Q_INVOKABLE void seek(double seconds);

    void paint(QPainter* painter) override;

    // The URL scheme the in-memory streams are read through.
    static QString memoryProtocol();

signals:
    void stateChanged();
    void positionChanged();
    void volumeChanged();
    void framesDrawnChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Api;
    struct Memory;

    bool ensurePlayer();
    void load(const QString& url, bool play);
    void handleEvents();
    void drawFrame();
    void setPlaying(bool playing);
    void setOpened(bool failed);
    void applicationStateChanged(Qt::ApplicationState state);

    const Api* m_api = nullptr;
    void* m_handle = nullptr;
    void* m_render = nullptr;
    std::unique_ptr<Memory> m_memory;
    QImage m_frame;
    bool m_opened = false;
    bool m_failed = false;
    bool m_playing = false;
    // mpv's own pause flag.
    bool m_paused = true;
    bool m_triedLoading = false;
    bool m_resized = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    int m_framesDrawn = 0;
    std::optional<quint64> m_wakeLock;
};

} // namespace mervanta
