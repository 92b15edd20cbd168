/*
 * Plays a video through libmpv and paints its frames as a Qt Quick item. The open functions call
 * ensurePlayer(), which creates the mpv handle and render context on first use, and then load();
 * bytes held in memory reach mpv through the stream callbacks of Memory. mpv's wakeup and update
 * callbacks just queue handleEvents() and drawFrame() to the item's thread. handleEvents() turns
 * mpv's reports into the item's state, while drawFrame() renders into m_frame, which paint() then
 * shows. Play, pause and seek send requests to mpv, and the state changes when mpv reports back.
 */
#include "app/chats/media/states/video_player_item.h"

#include "app/chats/media/states/media_viewer_state.h"
#include "app/platform/display_wake_lock.h"
#include "app/platform/video_playback.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQuickWindow>
#include <QUuid>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mervanta {

// The libmpv functions the player calls, looked up in the library that
// VideoPlayback loaded.
struct VideoPlayerItem::Api {
    // Each slot takes its type from the declaration in mpv's headers, so calls through it are
    // checked like direct calls although nothing is linked. The slots are null until get() binds
    // them.
    decltype(&mpv_create) create = nullptr;
    decltype(&mpv_initialize) initialize = nullptr;
    decltype(&mpv_set_option_string) setOptionString = nullptr;
    decltype(&mpv_command) command = nullptr;
    decltype(&mpv_set_property) setProperty = nullptr;
    decltype(&mpv_observe_property) observeProperty = nullptr;
    decltype(&mpv_wait_event) waitEvent = nullptr;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&mpv_stream_cb_add_ro) streamCbAddRo = nullptr;
    decltype(&mpv_render_context_create) renderCreate = nullptr;
    decltype(&mpv_render_context_render) renderRender = nullptr;
    decltype(&mpv_render_context_set_update_callback) renderSetUpdateCallback = nullptr;
    decltype(&mpv_render_context_update) renderUpdate = nullptr;
    decltype(&mpv_render_context_free) renderFree = nullptr;

    // The lookup runs once per process and its result is kept, failure included: after a failed
    // load or a missing symbol each later call returns null without trying again. One missing
    // function rejects the whole table, so callers test the pointer once and not each slot.
    static const Api* get()
    {
        static const std::optional<Api> api = []() -> std::optional<Api> {
            void* library = VideoPlayback::load();
            if (!library)
                return std::nullopt;
            Api a;
            bool complete = true;
            const auto bind = [&](auto& slot, const char* name) {
                // decltype(slot) is a reference type here, since slot is an auto& parameter; the
                // reference is removed to get the function pointer type for the cast.
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
                complete = complete && slot != nullptr;
            };
            bind(a.create, "mpv_create");
            bind(a.initialize, "mpv_initialize");
            bind(a.setOptionString, "mpv_set_option_string");
            bind(a.command, "mpv_command");
            bind(a.setProperty, "mpv_set_property");
            bind(a.observeProperty, "mpv_observe_property");
            bind(a.waitEvent, "mpv_wait_event");
            bind(a.setWakeupCallback, "mpv_set_wakeup_callback");
            bind(a.terminateDestroy, "mpv_terminate_destroy");
            bind(a.streamCbAddRo, "mpv_stream_cb_add_ro");
            bind(a.renderCreate, "mpv_render_context_create");
            bind(a.renderRender, "mpv_render_context_render");
            bind(a.renderSetUpdateCallback, "mpv_render_context_set_update_callback");
            bind(a.renderUpdate, "mpv_render_context_update");
            bind(a.renderFree, "mpv_render_context_free");
            if (!complete)
                return std::nullopt;
            return a;
        }();
        return api ? &*api : nullptr;
    }
};

// The bytes of the files opened from memory, by the token in their URL.
// mpv reads them on its own threads; each open stream holds its own
// reference to the bytes, so a replaced file stays readable until mpv
// closes its stream.
struct VideoPlayerItem::Memory {
    // Guards files, which openBytes() changes on the item's thread while open() reads it on a
    // thread of mpv's.
    QMutex mutex;
    QHash<QString, QByteArray> files;

    // One open stream: its share of the bytes and its own read position, so that two streams on
    // the same file do not disturb each other.
    struct Stream {
        QByteArray bytes;
        qint64 position = 0;
    };

    static int open(void* userData, char* uri, mpv_stream_cb_info* info)
    {
        auto* memory = static_cast<Memory*>(userData);
        const QString token = QString::fromUtf8(uri).section(QStringLiteral("://"), 1);
        QByteArray bytes;
        {
            QMutexLocker lock(&memory->mutex);
            const auto found = memory->files.constFind(token);
            if (found == memory->files.constEnd())
                return MPV_ERROR_LOADING_FAILED;
            // Copying a QByteArray shares its data, so the lock is held briefly however large the
            // video is.
            bytes = *found;
        }
        // mpv owns the stream from here and hands it back to close(), which deletes it.
        info->cookie = new Stream{bytes, 0};
        info->read_fn = &read;
        info->seek_fn = &seek;
        info->size_fn = &size;
        info->close_fn = &close;
        return 0;
    }
    // Returns the number of bytes copied, with 0 meaning the end. With 10 bytes, position 8 and a
    // count of 4, it copies 2 and moves to 10; the next call returns 0. The count is capped at
    // INT64_MAX before the cast so that a huge value cannot turn negative.
    static int64_t read(void* cookie, char* buffer, uint64_t count)
    {
        auto* stream = static_cast<Stream*>(cookie);
        const qint64 left = stream->bytes.size() - stream->position;
        const qint64 n = std::min<qint64>(left, qint64(std::min<uint64_t>(count, uint64_t(INT64_MAX))));
        if (n <= 0)
            return 0;
        std::memcpy(buffer, stream->bytes.constData() + stream->position, size_t(n));
        stream->position += n;
        return n;
    }
    static int64_t seek(void* cookie, int64_t offset)
    {
        auto* stream = static_cast<Stream*>(cookie);
        // An offset equal to the size is allowed: it stands at the end, where the next read
        // returns 0.
        if (offset < 0 || offset > stream->bytes.size())
            return MPV_ERROR_GENERIC;
        stream->position = offset;
        return offset;
    }
    static int64_t size(void* cookie) { return static_cast<Stream*>(cookie)->bytes.size(); }
    static void close(void* cookie) { delete static_cast<Stream*>(cookie); }
};

namespace {

// Identifiers given to observeProperty(); mpv returns them in reply_userdata, by which
// handleEvents() tells the properties apart.
enum Observed : uint64_t { pauseProperty = 1, timeProperty, durationProperty, volumeProperty, idleProperty };

} // namespace

VideoPlayerItem::VideoPlayerItem(QQuickItem* parent) : QQuickPaintedItem(parent), m_memory(std::make_unique<Memory>())
{
    setFillColor(Qt::black);
    setOpaquePainting(true);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &VideoPlayerItem::applicationStateChanged);
}

// The order matters. setPlaying(false) gives back the wake lock, then the callbacks are cleared
// before their objects go, so mpv queues no more calls to this item. The render context must be
// freed before the handle it was created from. m_memory is a member and is destroyed after this
// body, so streams that mpv closes during terminateDestroy() can still use it.
VideoPlayerItem::~VideoPlayerItem()
{
    setPlaying(false);
    if (m_render) {
        m_api->renderSetUpdateCallback(static_cast<mpv_render_context*>(m_render), nullptr, nullptr);
        m_api->renderFree(static_cast<mpv_render_context*>(m_render));
    }
    if (m_handle) {
        m_api->setWakeupCallback(static_cast<mpv_handle*>(m_handle), nullptr, nullptr);
        // Waits for mpv's threads: no stream callback runs after this.
        m_api->terminateDestroy(static_cast<mpv_handle*>(m_handle));
    }
}

QString VideoPlayerItem::memoryProtocol()
{
    return QStringLiteral("mervanta-memory");
}

// Makes the player on first use. One attempt is made per item: m_triedLoading is set before the
// work, so after a failure later calls return false at once. m_handle and m_render are set
// together at the end, so a non-null handle implies a render context.
bool VideoPlayerItem::ensurePlayer()
{
    if (m_handle)
        return true;
    if (m_triedLoading)
        return false;
    m_triedLoading = true;
    m_api = Api::get();
    if (!m_api)
        return false;
    mpv_handle* handle = m_api->create();
    if (!handle)
        return false;
    // Nothing from the user's mpv set-up, no scripts, no key bindings, no
    // cache on disk, no resume files: the player only plays what it is given.
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"config", "no"},
             {"terminal", "no"},
             {"load-scripts", "no"},
             {"ytdl", "no"},
             {"osc", "no"},
             {"input-default-bindings", "no"},
             {"input-vo-keyboard", "no"},
             {"cache-on-disk", "no"},
             {"save-position-on-quit", "no"},
             {"resume-playback", "no"},
             {"vo", "libmpv"},
             {"hwdec", "no"},
             {"keep-open", "yes"},
             {"idle", "yes"},
             {"audio-client-name", "Mervanta"}}) {
        // These are set before initialize(), since mpv reads options such as "config" while it
        // starts. "vo" set to "libmpv" sends the frames to the render context instead of a window,
        // "keep-open" holds the last frame at the end of the file, and "idle" keeps the player
        // alive with no file loaded.
        m_api->setOptionString(handle, name, value);
    }
    if (m_api->initialize(handle) < 0) {
        // m_handle is not set yet, so the destructor would not see this handle; it has to be
        // destroyed here, as in the render failure below.
        m_api->terminateDestroy(handle);
        return false;
    }
    // mpv keeps the raw Memory pointer for later opens, so m_memory must outlive the handle.
    m_api->streamCbAddRo(handle, memoryProtocol().toUtf8().constData(), m_memory.get(), &Memory::open);
    m_api->observeProperty(handle, pauseProperty, "pause", MPV_FORMAT_FLAG);
    m_api->observeProperty(handle, timeProperty, "time-pos", MPV_FORMAT_DOUBLE);
    m_api->observeProperty(handle, durationProperty, "duration", MPV_FORMAT_DOUBLE);
    m_api->observeProperty(handle, volumeProperty, "volume", MPV_FORMAT_DOUBLE);

    // A char array and not a literal, because the parameter's data pointer is a non-const void*.
    // The list ends at MPV_RENDER_PARAM_INVALID.
    char softwareApi[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, softwareApi}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context* render = nullptr;
    if (m_api->renderCreate(&render, handle, params) < 0) {
        m_api->terminateDestroy(handle);
        return false;
    }
    m_handle = handle;
    m_render = render;
    // Both callbacks come on mpv's threads: the work is queued to this item.
    m_api->setWakeupCallback(
        handle,
        [](void* item) {
            QMetaObject::invokeMethod(static_cast<VideoPlayerItem*>(item), &VideoPlayerItem::handleEvents,
                                      Qt::QueuedConnection);
        },
        this);
    // mpv forbids calls into its API from inside this callback, which is one more reason to queue
    // the drawing.
    m_api->renderSetUpdateCallback(
        render,
        [](void* item) {
            QMetaObject::invokeMethod(static_cast<VideoPlayerItem*>(item), &VideoPlayerItem::drawFrame,
                                      Qt::QueuedConnection);
        },
        this);
    emit stateChanged();
    return true;
}

// Without a viewer there is nothing to load, so the item goes straight to opened and failed.
void VideoPlayerItem::openViewer(MediaViewerState* viewer)
{
    if (viewer)
        openBytes(viewer->extra().bytes, true);
    else
        setOpened(true);
}

void VideoPlayerItem::openBytes(const QByteArray& bytes, bool play)
{
    if (!ensurePlayer()) {
        setOpened(true);
        return;
    }
    // Each open gets a new token, so a URL from an earlier file cannot find the new bytes.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The lock ends with this block, before load(): mpv answers the load by calling
        // Memory::open(), which takes the same mutex.
        QMutexLocker lock(&m_memory->mutex);
        m_memory->files.clear();
        m_memory->files.insert(token, bytes);
    }
    load(memoryProtocol() + QStringLiteral("://") + token, play);
}

// The path goes to mpv as it is, and mpv reads the file itself without the Memory callbacks.
void VideoPlayerItem::openFile(const QString& path, bool play)
{
    if (!ensurePlayer()) {
        setOpened(true);
        return;
    }
    load(path, play);
}

// Needs a handle, so callers check ensurePlayer() first. Clearing m_opened keeps a pause report
// that arrives before the file is loaded from counting as playing. The pause flag is set before
// "loadfile" so that the file starts in the wanted state.
void VideoPlayerItem::load(const QString& url, bool play)
{
    m_opened = false;
    m_failed = false;
    setPlaying(false);
    auto* handle = static_cast<mpv_handle*>(m_handle);
    int paused = play ? 0 : 1;
    m_api->setProperty(handle, "pause", MPV_FORMAT_FLAG, &paused);
    const QByteArray target = url.toUtf8();
    const char* args[] = {"loadfile", target.constData(), "replace", nullptr};
    // Success means that mpv took the command, not that the file can be played; a file that fails
    // later is reported by an end-file event.
    if (m_api->command(handle, args) < 0)
        setOpened(true);
    emit stateChanged();
}

// Only asks mpv to unpause. m_playing follows when the pause property is reported to
// handleEvents(), as it does for pause().
void VideoPlayerItem::play()
{
    if (!m_handle)
        return;
    int paused = 0;
    m_api->setProperty(static_cast<mpv_handle*>(m_handle), "pause", MPV_FORMAT_FLAG, &paused);
}

void VideoPlayerItem::pause()
{
    if (!m_handle)
        return;
    int paused = 1;
    m_api->setProperty(static_cast<mpv_handle*>(m_handle), "pause", MPV_FORMAT_FLAG, &paused);
}

void VideoPlayerItem::togglePlaying()
{
    if (m_playing)
        pause();
    else
        play();
}

void VideoPlayerItem::seek(double seconds)
{
    if (!m_handle || !m_opened || m_failed)
        return;
    // Seconds with three decimals and a point in any locale, as mpv expects: 12.34567 becomes
    // "12.346", and -2 becomes "0.000".
    const QByteArray to = QByteArray::number(std::max(0.0, seconds), 'f', 3);
    const char* args[] = {"seek", to.constData(), "absolute", nullptr};
    m_api->command(static_cast<mpv_handle*>(m_handle), args);
}

// The value is first limited to 0 to 100. With a player, m_volume changes when mpv reports the
// property; without one, it is stored and signalled here.
void VideoPlayerItem::setVolume(double volume)
{
    volume = std::clamp(volume, 0.0, 100.0);
    if (!m_handle) {
        if (!qFuzzyCompare(m_volume, volume)) {
            m_volume = volume;
            emit volumeChanged();
        }
        return;
    }
    m_api->setProperty(static_cast<mpv_handle*>(m_handle), "volume", MPV_FORMAT_DOUBLE, &volume);
}

void VideoPlayerItem::handleEvents()
{
    if (!m_handle)
        return;
    auto* handle = static_cast<mpv_handle*>(m_handle);
    // One wakeup can stand for several events, so the queue is emptied each time. The timeout of 0
    // keeps waitEvent() from blocking the item's thread. An event's data is valid until the next
    // waitEvent() call, so values are copied out at once.
    while (true) {
        mpv_event* event = m_api->waitEvent(handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED:
            m_failed = false;
            setOpened(false);
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            // Other reasons, such as a file replaced by the next load, are not failures and leave
            // the state alone.
            if (end && end->reason == MPV_END_FILE_REASON_ERROR)
                setOpened(true);
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<mpv_event_property*>(event->data);
            // The format is checked before data is read, because it decides what data points to; a
            // flag is an int.
            if (event->reply_userdata == pauseProperty && property->format == MPV_FORMAT_FLAG) {
                m_paused = *static_cast<int*>(property->data) != 0;
                setPlaying(!m_paused && m_opened && !m_failed);
            } else if (event->reply_userdata == timeProperty) {
                // mpv reports a property that has no value, such as the time with no file loaded,
                // without a double; the position then becomes 0. The duration is treated alike.
                m_position = property->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property->data) : 0;
                emit positionChanged();
            } else if (event->reply_userdata == durationProperty) {
                m_duration = property->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(property->data) : 0;
                emit positionChanged();
            } else if (event->reply_userdata == volumeProperty && property->format == MPV_FORMAT_DOUBLE) {
                m_volume = *static_cast<double*>(property->data);
                emit volumeChanged();
            }
            break;
        }
        default:
            break;
        }
    }
}

void VideoPlayerItem::drawFrame()
{
    if (!m_render)
        return;
    auto* render = static_cast<mpv_render_context*>(m_render);
    // Asks mpv whether a frame is due. After a resize the current picture is rendered again even
    // without a new one.
    const bool newFrame = (m_api->renderUpdate(render) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!newFrame && !m_resized)
        return;
    m_resized = false;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The size in device pixels, rounded up and at least 1: a width of 100.5 at a ratio of 1.5 is
    // 150.75 and gives 151, and an item with no width still gives a valid image.
    const QSize size(std::max(1, int(std::ceil(width() * ratio))), std::max(1, int(std::ceil(height() * ratio))));
    if (m_frame.size() != size)
        m_frame = QImage(size, QImage::Format_RGBX8888);
    int pixels[2] = {size.width(), size.height()};
    size_t stride = size_t(m_frame.bytesPerLine());
    // Four bytes per pixel with the last one unused, which matches the RGBX8888 image; the two
    // must change together.
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, pixels},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (m_api->renderRender(render, params) < 0)
        return;
    m_frame.setDevicePixelRatio(ratio);
    ++m_framesDrawn;
    emit framesDrawnChanged();
    update();
}

// The frame is scaled to the item, so after a resize the old frame fills the new area until the
// next one is rendered. Before the first frame the black fill shows.
void VideoPlayerItem::paint(QPainter* painter)
{
    if (m_frame.isNull())
        return;
    painter->drawImage(QRectF(0, 0, width(), height()), m_frame);
}

void VideoPlayerItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The next frame is drawn at the new size; a paused video redraws now.
    if (newGeometry.size() != oldGeometry.size() && m_render) {
        m_resized = true;
        // Queued, so several size changes in a row cost one extra rendering: the first call clears
        // m_resized, and the later ones return unless mpv has a new frame.
        QMetaObject::invokeMethod(this, &VideoPlayerItem::drawFrame, Qt::QueuedConnection);
    }
}

// The one place where m_playing changes. The early return makes each start take the wake lock once
// and each stop release it once.
void VideoPlayerItem::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    if (playing && !m_wakeLock) {
        m_wakeLock = DisplayWakeLock::instance().acquire(QStringLiteral("Playing a video"));
    } else if (!playing && m_wakeLock) {
        DisplayWakeLock::instance().release(*m_wakeLock);
        m_wakeLock.reset();
    }
    emit stateChanged();
}

// Opened means that the load has ended, well or badly; `failed` tells which. Both flags are set
// before setPlaying(), whose signal lets handlers read them.
void VideoPlayerItem::setOpened(bool failed)
{
    m_opened = true;
    m_failed = failed;
    // Playing means a loaded file that is not paused.
    setPlaying(!m_paused && !failed && m_handle != nullptr);
    emit stateChanged();
}

// Every state but active counts, so losing the focus pauses the video too. Nothing here starts it
// again on return.
void VideoPlayerItem::applicationStateChanged(Qt::ApplicationState state)
{
    // In the background the video pauses and waits for the user.
    if (state != Qt::ApplicationActive && m_playing)
        pause();
}

} // namespace mervanta

#include "moc_video_player_item.cpp"
