#pragma once

#include "app/core/method_channel.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QSystemTrayIcon;
class QMenu;

namespace mervanta {
class QuickWindowManager;
}

// The tray icon of the main window and the host side of the notifications
// channel: "configureTray" sets the icon up with its texts, "setOpenTargets"
// is noted; the tray's "Open" shows the window, its "Exit" removes the icon
// and asks the application to end ("exitApp"). Without a tray on the desktop
// no icon is made.
class HostTray : public QObject {
    Q_OBJECT

public:
    HostTray(mervanta::ChannelMessenger& messenger, mervanta::QuickWindowManager& window, QObject* parent = nullptr);
    ~HostTray() override;

    static bool available();

    // The tray icon's picture (the unread badge is drawn into it); kept
    // for an icon made later. A null icon stands for the window icon.
    void setIcon(const QIcon& icon);

private:
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);
    void configure(const QVariantMap& texts);
    QIcon picture() const;

    mervanta::MethodChannel m_channel;
    mervanta::QuickWindowManager& m_window;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QVariant m_openTargets;
    QIcon m_picture;
};
