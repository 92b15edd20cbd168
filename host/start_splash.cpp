#include "host/start_splash.h"

#include <QEventLoop>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>

namespace {

constexpr int logoSize = 100;
constexpr int exposeWaitMs = 500;
const QString picturePath = QStringLiteral(":/assets/images/splash.jpg");
const QString logoPath = QStringLiteral(":/assets/icons/logo.svg");

QRect centredIn(QSize size, QSize area)
{
    return {QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size};
}

// Decodes the picture straight into the rows of `target` it covers when it
// fits there at its own size and its pixels are stored as the target's
// (opaque pixels are the same in 32-bit RGB with or without alpha; the
// decoder writes them opaque). A picture decoded on
// its own and then freed would be a block of several megabytes returned to
// the allocator, after which the C library serves blocks of that size from
// its heap, which keeps the next ones (the views' decoded pictures) for the
// life of the program.
bool decodeInPlace(QImageReader& reader, QImage& target, const QRect& at)
{
    const bool sameStorage = reader.imageFormat() == QImage::Format_RGB32 &&
                             (target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32 ||
                              target.format() == QImage::Format_ARGB32_Premultiplied);
    if (!sameStorage || target.devicePixelRatio() != 1.0 || at.left() != 0 || at.width() != target.width())
        return false;
    QImage rows(target.scanLine(at.top()), at.width(), at.height(), target.bytesPerLine(), QImage::Format_RGB32);
    return reader.read(&rows) && rows.constBits() == target.constScanLine(at.top());
}

} // namespace

StartSplash::StartSplash(const QRect& geometry)
    : m_store(this)
{
    // A splash window: no frame and no task bar entry of its own.
    setSurfaceType(QSurface::RasterSurface);
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setGeometry(geometry);
}

bool StartSplash::showDrawn()
{
    show();
    QEventLoop loop;
    m_waiting = &loop;
    QTimer::singleShot(exposeWaitMs, &loop, &QEventLoop::quit);
    if (!m_drawn)
        loop.exec();
    m_waiting = nullptr;
    return m_drawn;
}

void StartSplash::closeAfterFirstFrameOf(QQuickWindow* window)
{
    // frameSwapped comes from the render thread; the window closes on this
    // one, once the main window covers it.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, window] {
            if (window->isVisible()) {
                close();
                deleteLater();
            }
        },
        Qt::QueuedConnection);
}

void StartSplash::draw(QPaintDevice* device)
{
    const QSize area(device->width(), device->height());
    {
        QPainter painter(device);
        painter.fillRect(QRect(QPoint(0, 0), area), Qt::black);
    }
    QImageReader reader(picturePath);
    const QSize own = reader.size();
    if (own.isValid()) {
        const QRect at = centredIn(own.scaled(own.boundedTo(area), Qt::KeepAspectRatio), area);
        auto* image = device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
        if (!(image && at.size() == own && decodeInPlace(reader, *image, at))) {
            const QImage picture = QImageReader(picturePath).read();
            QPainter painter(device);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(at, picture);
        }
    }
    QImageReader logoReader(logoPath);
    logoReader.setScaledSize(QSize(logoSize, logoSize));
    const QImage logo = logoReader.read();
    if (!logo.isNull()) {
        QPainter painter(device);
        painter.drawImage(centredIn(logo.size(), area), logo);
    }
}

void StartSplash::exposeEvent(QExposeEvent*)
{
    if (!isExposed())
        return;
    const QRect area(QPoint(0, 0), size());
    // Drawn once for its size; a later expose shows the same pixels again.
    if (m_store.size() != size()) {
        m_store.resize(size());
        m_store.beginPaint(area);
        draw(m_store.paintDevice());
        m_store.endPaint();
    }
    m_store.flush(area);
    m_drawn = true;
    // The wait ends once the picture is on the display.
    if (m_waiting)
        m_waiting->quit();
}
