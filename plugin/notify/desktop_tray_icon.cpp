#include "plugin/notify/desktop_tray_icon.h"

#include "app/platform/tray_picture.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace messaging {

namespace {

QIcon trayPicture()
{
    const QIcon picture = mervanta::TrayPicture::instance().picture();
    return picture.isNull() ? QGuiApplication::windowIcon() : picture;
}

} // namespace

DesktopTrayIcon::DesktopTrayIcon(TrayNotifier& notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(std::make_unique<QSystemTrayIcon>(trayPicture()))
{
    m_open = m_menu->addAction(QString(), this, [this] { m_notifier.menuCommand(1); });
    m_menu->addSeparator();
    m_exit = m_menu->addAction(QString(), this, [this] { m_notifier.menuCommand(2); });
    m_menu->setDefaultAction(m_open);
    m_icon->setContextMenu(m_menu.get());
    // The clicks of a double click each restore the window; the double click
    // itself does nothing more.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_notifier.iconSelected();
    });
    connect(&mervanta::TrayPicture::instance(), &mervanta::TrayPicture::pictureChanged, this, [this] {
        m_icon->setIcon(trayPicture());
        if (m_added && !m_icon->isVisible() && !m_icon->icon().isNull())
            m_icon->show();
    });
    m_trayHost = new QDBusServiceWatcher(QString::fromLatin1(trayHostService), QDBusConnection::sessionBus(),
                                         QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_trayHost, &QDBusServiceWatcher::serviceRegistered, this, [this] { m_notifier.trayHostRestarted(); });
}

DesktopTrayIcon::~DesktopTrayIcon()
{
    m_icon->hide();
}

void DesktopTrayIcon::add(const QString& tooltip)
{
    m_added = true;
    m_icon->setToolTip(tooltip);
    // Shown again from scratch: a tray host that restarted learns of the
    // icon anew. Without a picture yet (a program without a window icon)
    // it shows once it has one.
    if (m_icon->isVisible())
        m_icon->hide();
    if (!m_icon->icon().isNull())
        m_icon->show();
}

void DesktopTrayIcon::setToolTip(const QString& tooltip)
{
    m_icon->setToolTip(tooltip);
}

void DesktopTrayIcon::setMenuLabels(const QString& open, const QString& exit)
{
    m_open->setText(open);
    m_exit->setText(exit);
}

void DesktopTrayIcon::remove()
{
    m_added = false;
    m_icon->hide();
}

} // namespace messaging

#include "moc_desktop_tray_icon.cpp"
