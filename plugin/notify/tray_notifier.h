#pragma once

#include "app/core/method_channel.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

class QWindow;

namespace messaging {

// The application's icon in the desktop's notification area, as the
// notifier drives it. Every call comes on the platform thread with the
// notifier's mutex held, so an implementation never calls the notifier back
// from inside one.
class TrayIconPort {
public:
    virtual ~TrayIconPort() = default;
    // Puts the icon up (again, after the tray host restarted) with its
    // tooltip shown on hover.
    virtual void add(const QString& tooltip) = 0;
    virtual void setToolTip(const QString& tooltip) = 0;
    // The texts of the menu's two items (Open, the default, and Exit).
    virtual void setMenuLabels(const QString& open, const QString& exit) = 0;
    virtual void remove() = 0;
};

// The balloons announcing new messages, mail and calls. Called from any
// thread, the core library's among them, one call at a time but without the
// notifier's mutex: an implementation waits neither for the platform thread
// nor for whatever shows the balloon, and never calls the notifier back from
// inside a call.
class BalloonPort {
public:
    virtual ~BalloonPort() = default;
    // Balloons of the notification area need the icon; the desktop's
    // notifications show without one.
    virtual bool needsIcon() const = 0;
    // Shows a balloon in place of the one shown before; `title` may be
    // empty. `actionLabel` names the click. False when it cannot be shown
    // (nothing there to show it).
    virtual bool show(const QString& title, const QString& body, const QString& actionLabel) = 0;
    // Takes the balloon shown last away.
    virtual void hide() = 0;
};

// Whether the main window is in front of the user: visible, not minimised
// and the active window (a dialog it owns counts). The platform thread keeps
// it up to date; any thread reads it without waiting.
class MainWindowSnapshot {
public:
    bool inFront() const { return m_state.load(std::memory_order_acquire) == (Visible | Active); }
    // Stores the window's state (the platform thread, or a test).
    void store(bool visible, bool active, bool minimised);
    // Follows `window` from now on (null: no window, never in front).
    void follow(QWindow* window);
    // Follows no window any more.
    void stop();

private:
    enum : unsigned { Visible = 1, Active = 2, Minimised = 4 };
    void take(QWindow* window);

    std::atomic<unsigned> m_state{0};
    std::unique_ptr<QObject> m_watch;
};

// The process-wide notifier: the icon in the notification area with its
// menu (Open, Exit), the balloons for new messages, mail and calls, and the
// channel "com.teskor.messaging/notifications" on which the application
// layer configures the tray and says what it shows, and over which a click
// on a balloon leads back into the application.
//
// One mutex (not recursive) guards the state; it is never held while
// another function that takes it runs, nor across a call of the balloon
// port. The platform thread sets the notifier up and handles the icon's
// events; ShowBalloon, RemoveBalloon and IsTargetOnScreen are called from
// the core library's threads and never wait for the platform thread.
//
// While the application says it is locked ("setLocked" on the channel), a
// balloon carries nothing of what it announces: no title, and the program's
// name (the tooltip) as its text; its click still leads into the
// application, which shows its lock screen first.
class TrayNotifier {
public:
    // The notifier of the process: made at first use, never destroyed (the
    // core library may call it from its threads until the process ends).
    static TrayNotifier& instance();

    TrayNotifier();
    ~TrayNotifier();

    TrayNotifier(const TrayNotifier&) = delete;
    TrayNotifier& operator=(const TrayNotifier&) = delete;

    // Sets the notifier up once (a second call while set up does nothing):
    // keeps the main window (may be null), opens the channel on `messenger`
    // when there is one, and puts the icon up with the tooltip "Messaging".
    // Without ports of its own it makes this desktop's: the tray icon when
    // the application has widgets, and the desktop's notifications on the
    // session bus. Platform thread. True when this call set it up.
    bool init(QWindow* mainWindow, mervanta::ChannelMessenger* messenger);
    bool init(QWindow* mainWindow, mervanta::ChannelMessenger* messenger, std::unique_ptr<TrayIconPort> icon,
              std::unique_ptr<BalloonPort> balloons);
    // Takes the icon down and lets go of the channel, the ports and the
    // window: the engine whose messenger and window they were is going.
    // A later init sets the notifier up again. Platform thread.
    void shutDown();

    // A balloon with `title` and `text` (UTF-8); a click on it restores the
    // main window and sends `method` with `target` over the channel. Gives
    // its identifier, or 0 when nothing was shown. With an empty text the
    // title is the body and the balloon has no title.
    uint64_t ShowBalloon(std::string_view title, std::string_view text, std::string_view method,
                         std::string_view target);
    // Hides the balloon `id` if it is still the one shown last.
    void RemoveBalloon(uint64_t id);
    // Whether a balloon for this navigation target would show the user what
    // is already in front of them.
    bool IsTargetOnScreen(std::string_view method, std::string_view target);
    void RemoveTrayIcon();
    // Restores and raises the main window (from another thread: posted to
    // the platform thread, not waited for).
    void RestoreMainWindow();

    // The icon's events, on the platform thread.
    // A click on the icon, or its selection with the keyboard.
    void iconSelected();
    void balloonClicked();
    // The menu's item 1 (Open) or 2 (Exit).
    void menuCommand(int command);
    // The tray host came (back): the icon goes up again with its tooltip.
    void trayHostRestarted();

    MainWindowSnapshot& window() { return m_window; }

    // How the process ends when Exit is chosen without a channel; the
    // default quits the event loop with code 0 (at once when there is none).
    void setEndProcess(std::function<void(int)> endProcess) { m_endProcess = std::move(endProcess); }

    // The state, for tests.
    QString toolTip() const;
    QString openLabel() const;
    QString exitLabel() const;
    bool iconAdded() const;
    uint64_t currentBalloon() const;
    QString openConversation() const;
    QString openMail() const;
    bool locked() const;

private:
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);
    QVariant answer(const QString& method, const QVariant& arguments);
    void configureTray(const QVariantMap& texts);
    void setOpenTargets(const QVariantMap& targets);
    void sendToApplication(const QString& method, const QVariant& argument);
    // Under m_mutex: the balloon port while a balloon can be shown or
    // removed (a port that shows from the icon needs the icon added), else
    // null.
    std::shared_ptr<BalloonPort> balloonPortLocked() const;

    mutable std::mutex m_mutex;
    bool m_setUp = false;
    QPointer<QWindow> m_mainWindow;
    std::unique_ptr<TrayIconPort> m_icon;
    // Shared so that a call in progress outlives shutDown; released on the
    // platform thread (deleteLater for a port that is a QObject).
    std::shared_ptr<BalloonPort> m_balloons;
    // Orders the calls of the balloon port (show, hide) as the notifier made
    // them; the platform thread's handlers never take it.
    std::mutex m_balloonCalls;
    bool m_iconAdded = false;
    QString m_toolTip;
    QString m_openLabel;
    QString m_exitLabel;
    QString m_pendingMethod;
    QString m_pendingTarget;
    uint64_t m_currentBalloon = 0;
    uint64_t m_balloonCounter = 0;
    QString m_openConversation;
    QString m_openMail;
    bool m_locked = false;
    std::optional<mervanta::MethodChannel> m_channel;
    MainWindowSnapshot m_window;
    std::function<void(int)> m_endProcess;
};

} // namespace messaging
