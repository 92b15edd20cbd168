#pragma once

#include "app/core/method_channel.h"
#include "app/platform/plugin_registrar.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <chrono>
#include <functional>

// The host's end of a pop-out compose window's channel "mail_compose_window"
// on this platform, acting on the pop-out's own window. From the window's
// application: "show" sizes the window to the requested logical size,
// limited to the available area of the screen that holds the main window
// and centred there (a desktop that places windows itself, as Wayland's
// do, may ignore the position), keeps the minimum size for the user's
// resizing and shows it maximised or normal, raised and activated; "focus"
// shows a minimised window normal again and raises and activates it;
// "setTitle" sets the title; "close" closes the window, which ends its
// engine; anything else is not implemented. To the application: "resized"
// with the outer logical size once moving or resizing has been quiet for
// 300 ms and the window is neither maximised nor minimised; "maximized"
// when the maximised state changes (minimising does not count); "focused"
// when the window gains or loses the focus. Owned by the pop-out engine's
// registrar.
class MailComposeWindowPlugin : public QObject, public mervanta::EnginePlugin {
    Q_OBJECT

public:
    static constexpr const char* channelName = "mail_compose_window";
    static constexpr std::chrono::milliseconds resizeQuiet{300};

    // `window` is the pop-out's; `mainWindow` the main window (may be null);
    // `close` closes the window and ends its engine (when empty, the window
    // is closed as by its title bar).
    MailComposeWindowPlugin(mervanta::ChannelMessenger& messenger, QWindow* window, QPointer<QWindow> mainWindow,
                            std::function<void()> close = {});
    ~MailComposeWindowPlugin() override;

    // The answer to one request of the application (immediate).
    QVariant answer(const QString& method, const QVariant& argument);

private:
    void show(const QVariant& argument);
    void geometryMoved();
    void sendResized();
    void stateChanged(Qt::WindowState state);
    void send(const QString& method, const QVariant& argument);

    mervanta::MethodChannel m_channel;
    QPointer<QWindow> m_window;
    QPointer<QWindow> m_mainWindow;
    std::function<void()> m_close;
    QTimer m_quiet;
    bool m_placing = false;
    bool m_maximized = false;
};
