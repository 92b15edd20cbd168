/*
 * Turns the opened file and the viewer's kind into a decoded picture, log events and detached
 * actions. setRoute(), setExtra() and setKind() store their input, signal it and then call
 * decodePicture(), so the file and the kind may come in either order. Export, share and print go
 * through runLogged(), which writes the event and then awaits the action. Both key handlers end in
 * close(), where m_closed lets the page be popped once.
 */
#include "app/chats/media/states/media_viewer_state.h"

#include "app/chats/media/engine/pdf_printing.h"
#include "app/routing/app_router.h"
#include "app/services/attachment_actions.h"
#include "app/utils/formatters.h"
#include "app/utils/utils_event_log.h"

#include <QDebug>
#include <QImage>

#include <algorithm>

namespace mervanta {

QString MediaViewerState::fileName() const
{
    return shownFileName(m_extra.name);
}

MediaViewerState::MediaViewerState(QObject* parent) : QObject(parent) {}

// A null route, or one whose extra holds no MediaViewerExtra, clears the file instead of leaving
// the last one in place. m_extra is filled before routeChanged so that handlers reading fileName
// get the new name; the picture follows with its own signal.
void MediaViewerState::setRoute(RoutePage* route)
{
    if (m_route == route)
        return;
    m_route = route;
    if (route != nullptr && route->extra().canConvert<MediaViewerExtra>())
        m_extra = route->extra().value<MediaViewerExtra>();
    else
        m_extra = {};
    emit routeChanged();
    decodePicture();
}

void MediaViewerState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
    decodePicture();
}

void MediaViewerState::setExtra(MediaViewerExtra extra)
{
    m_extra = std::move(extra);
    emit routeChanged();
    decodePicture();
}

double MediaViewerState::clampZoom(double zoom)
{
    return std::clamp(zoom, minZoom(), maxZoom());
}

QString MediaViewerState::screen() const
{
    switch (m_kind) {
    case Kind::Image:
        return QStringLiteral("image_viewer");
    case Kind::Video:
        return QStringLiteral("video_viewer");
    case Kind::Pdf:
        break;
    }
    return QStringLiteral("pdf_viewer");
}

void MediaViewerState::componentComplete()
{
    m_complete = true;
    if (m_viewedLogged)
        return;
    m_viewedLogged = true;
    // Indexed by the enum value, so the entries must keep the order of Kind: Video is 1 and picks
    // "video_viewed". The tables in exportFile() and share() depend on the same order.
    static const char* const viewed[] = {"image_viewed", "video_viewed", "pdf_viewed"};
    logEvent(QString::fromLatin1(viewed[int(m_kind)]));
}

bool MediaViewerState::handleKey(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    m_escapePressed = true;
    close();
    return true;
}

bool MediaViewerState::handleKeyRelease(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    if (m_escapePressed)
        close();
    return true;
}

void MediaViewerState::close()
{
    if (m_closed)
        return;
    // Set before pop() and the signal, so a close() called from either returns at once. Without a
    // live route or a router nothing is popped, but closed() is still emitted.
    m_closed = true;
    if (m_route && m_route->router())
        m_route->router()->pop();
    emit closed();
}

void MediaViewerState::openExternally()
{
    DetachedTask::start(AttachmentActions::openExternally(m_extra.name, m_extra.bytes));
}

void MediaViewerState::exportFile()
{
    static const char* const exported[] = {"image_exported", "video_exported", "pdf_exported"};
    DetachedTask::start(runLogged(QString::fromLatin1(exported[int(m_kind)]), m_extra.onExport));
}

void MediaViewerState::share()
{
    static const char* const shared[] = {"image_shared", "video_shared", "pdf_shared"};
    DetachedTask::start(runLogged(QString::fromLatin1(shared[int(m_kind)]), m_extra.onShare));
}

void MediaViewerState::print()
{
    DetachedTask::start(printDocument());
}

QCoro::Task<void> MediaViewerState::printDocument()
{
    // The name and bytes are copied first, so a file set while printing runs does not change what
    // is printed.
    const QString name = m_extra.name;
    const QByteArray bytes = m_extra.bytes;
    // Built before the co_await: GCC 12 destroys temporaries of a co_await
    // expression twice.
    std::function<QCoro::Task<void>()> print = [name, bytes] { return PdfPrinting::printPdf(name, bytes); };
    QCoro::Task<void> printing = runLogged(QString::fromLatin1("pdf_printed"), std::move(print));
    co_await std::move(printing);
}

// Both parameters are taken by value so that they live in the coroutine frame until the action
// ends, even if m_extra is replaced meanwhile. With an empty action the event is logged and the
// task ends.
QCoro::Task<void> MediaViewerState::runLogged(QString event, std::function<QCoro::Task<void>()> action)
{
    logEvent(event);
    if (action)
        co_await action();
}

void MediaViewerState::logEvent(const QString& event) const
{
    // The viewer works on without a log service (a page built without the
    // core), as the other views do: the event is dropped with a note.
    try {
        UtilsEventLog::log(event, LogCategory::media, screen(), {});
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Event log unavailable (%1): %2").arg(event, QString::fromUtf8(error.what()));
    }
}

// Starts from an empty picture, so a kind other than Image, empty bytes or bytes that cannot be
// decoded clear what was shown before.
void MediaViewerState::decodePicture()
{
    RgbaImageProvider picture;
    if (m_kind == Kind::Image && !m_extra.bytes.isEmpty()) {
        // Decoded in memory: the picture is never written to a file.
        const QImage decoded = QImage::fromData(m_extra.bytes).convertToFormat(QImage::Format_RGBA8888);
        if (!decoded.isNull()) {
            QByteArray pixels;
            // Copying line by line packs the pixels whatever the image's line stride is: a 3 by 2
            // picture gives rows of 12 bytes and 24 bytes in all.
            const qsizetype row = qsizetype(decoded.width()) * 4;
            pixels.reserve(row * decoded.height());
            for (int y = 0; y < decoded.height(); ++y)
                pixels.append(reinterpret_cast<const char*>(decoded.constScanLine(y)), row);
            picture = RgbaImageProvider(pixels, decoded.width(), decoded.height());
        }
    }
    if (picture == m_picture)
        return;
    m_picture = picture;
    emit pictureChanged();
}

} // namespace mervanta

#include "moc_media_viewer_state.cpp"
