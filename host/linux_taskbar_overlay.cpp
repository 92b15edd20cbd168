#include "host/linux_taskbar_overlay.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPainter>
#include <QVariantMap>

#include <limits>

LinuxTaskbarOverlay::LinuxTaskbarOverlay(QIcon trayIcon, std::function<void(const QIcon&)> showOnTray,
                                         QString desktopFileName)
    : m_trayIcon(std::move(trayIcon))
    , m_showOnTray(std::move(showOnTray))
    , m_appUri(QStringLiteral("application://%1.desktop").arg(desktopFileName))
{
}

void LinuxTaskbarOverlay::apply(const QImage& icon, const QString& description)
{
    if (icon.isNull()) {
        m_showOnTray(m_trayIcon);
        announce(0, false);
        return;
    }
    m_showOnTray(QIcon(QPixmap::fromImage(badgedTrayImage(icon))));
    const qint64 count = launcherCount(description);
    announce(count, count > 0);
}

qint64 LinuxTaskbarOverlay::launcherCount(const QString& description)
{
    qint64 count = 0;
    for (const QChar c : description) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (count > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        count = count * 10 + (c.unicode() - '0');
    }
    return count;
}

QImage LinuxTaskbarOverlay::badgedTrayImage(const QImage& badge) const
{
    QImage picture(traySize, traySize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_trayIcon.paint(&painter, QRect(0, 0, traySize, traySize));
    const int half = traySize / 2;
    painter.drawImage(QRect(half, half, half, half), badge);
    painter.end();
    return picture;
}

void LinuxTaskbarOverlay::announce(qint64 count, bool visible) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(QString::fromLatin1(launcherPath), QString::fromLatin1(launcherInterface),
                                                     QStringLiteral("Update"));
    update << m_appUri
           << QVariantMap{{QStringLiteral("count"), QVariant::fromValue(count)},
                          {QStringLiteral("count-visible"), visible}};
    bus.send(update);
}
