#include "host/host_tray.h"

#include "api/async/detached_task.h"
#include "app/platform/notification_service.h"
#include "app/platform/quick_window_manager.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

HostTray::HostTray(mervanta::ChannelMessenger& messenger, mervanta::QuickWindowManager& window, QObject* parent)
    : QObject(parent)
    , m_channel(QString::fromLatin1(mervanta::NotificationService::channelName), messenger,
                mervanta::ChannelMessenger::Side::Host)
    , m_window(window)
{
    m_channel.setMethodCallHandler(
        [this](const QString& method, const QVariant& arguments) { return handle(method, arguments); });
}

HostTray::~HostTray()
{
    m_channel.setMethodCallHandler({});
    delete m_icon;
    delete m_menu;
}

bool HostTray::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void HostTray::setIcon(const QIcon& icon)
{
    m_picture = icon;
    if (m_icon)
        m_icon->setIcon(picture());
}

QIcon HostTray::picture() const
{
    return m_picture.isNull() ? QGuiApplication::windowIcon() : m_picture;
}

QCoro::Task<QVariant> HostTray::handle(QString method, QVariant arguments)
{
    if (method == QLatin1String("configureTray"))
        configure(arguments.toMap());
    else if (method == QLatin1String("setOpenTargets"))
        m_openTargets = arguments;
    co_return QVariant();
}

void HostTray::configure(const QVariantMap& texts)
{
    if (!available())
        return;
    if (!m_icon) {
        m_menu = new QMenu;
        m_icon = new QSystemTrayIcon(picture());
        m_icon->setContextMenu(m_menu);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                m_window.bringToFront();
        });
    }
    m_menu->clear();
    m_menu->addAction(texts.value(QStringLiteral("open")).toString(), this, [this] { m_window.bringToFront(); });
    m_menu->addAction(texts.value(QStringLiteral("exit")).toString(), this, [this] {
        m_icon->hide();
        mervanta::DetachedTask::start(m_channel.invokeMethod(QStringLiteral("exitApp")));
    });
    m_icon->setToolTip(texts.value(QStringLiteral("tooltip")).toString());
    m_icon->show();
}

#include "moc_host_tray.cpp"
