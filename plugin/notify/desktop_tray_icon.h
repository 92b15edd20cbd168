#pragma once

#include "plugin/notify/tray_notifier.h"

#include <QObject>

#include <memory>

class QAction;
class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;

namespace messaging {

// The icon in the desktop's tray (QSystemTrayIcon) with its menu: Open (the
// default item), a separator and Exit. A click on the icon restores the
// main window; when the tray host of the session bus (the status notifier
// watcher) comes back after a restart, the icon goes up again. Its picture
// is the tray picture of the application (the window icon, with the unread
// badge drawn in when there is one). Made and used on the platform thread;
// needs the widgets' application.
class DesktopTrayIcon : public QObject, public TrayIconPort {
    Q_OBJECT

public:
    static constexpr const char* trayHostService = "org.kde.StatusNotifierWatcher";

    explicit DesktopTrayIcon(TrayNotifier& notifier, QObject* parent = nullptr);
    ~DesktopTrayIcon() override;

    void add(const QString& tooltip) override;
    void setToolTip(const QString& tooltip) override;
    void setMenuLabels(const QString& open, const QString& exit) override;
    void remove() override;

private:
    TrayNotifier& m_notifier;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction* m_open = nullptr;
    QAction* m_exit = nullptr;
    QDBusServiceWatcher* m_trayHost = nullptr;
    bool m_added = false;
};

} // namespace messaging
