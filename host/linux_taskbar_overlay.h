#pragma once

#include "host/taskbar_overlay.h"

#include <QIcon>

#include <functional>

// The overlay on a Linux desktop, which has no taskbar overlay icons: the
// badge is drawn into the bottom-right quarter of the tray icon, and the
// count is announced to the desktop's launcher (dock, task manager) with the
// launcher-entry "Update" signal on the session bus when there is one.
class LinuxTaskbarOverlay : public TaskbarOverlay {
public:
    static constexpr const char* launcherInterface = "com.canonical.Unity.LauncherEntry";
    static constexpr const char* launcherPath = "/com/mervanta/Mervanta/LauncherEntry";
    // The side of the tray picture in pixels; the badge takes half of it.
    static constexpr int traySize = 64;

    // `trayIcon` is the tray icon without a badge; `showOnTray` puts an icon
    // on the tray; `desktopFileName` names the program's .desktop entry
    // (without ".desktop"), by which launchers know it.
    LinuxTaskbarOverlay(QIcon trayIcon, std::function<void(const QIcon&)> showOnTray, QString desktopFileName);

    void apply(const QImage& icon, const QString& description) override;

    // The launcher's count of a badge description: the number its leading
    // digits form ("99+" gives 99), 0 without one.
    static qint64 launcherCount(const QString& description);

private:
    QImage badgedTrayImage(const QImage& badge) const;
    void announce(qint64 count, bool visible) const;

    QIcon m_trayIcon;
    std::function<void(const QIcon&)> m_showOnTray;
    QString m_appUri;
};
