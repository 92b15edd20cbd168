#pragma once

#include "app/core/method_channel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace mervanta {

// The application's side of the native plug-in's notifications channel:
// the tray's texts, and which conversation and mail thread are on screen
// (the plug-in shows no balloon for them while the window is in front), and
// whether the application is locked.
class NotificationService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* channelName = "com.teskor.messaging/notifications";

    // The text form of the identifier written in a text, or nothing when the
    // text is no identifier.
    using UidText = std::function<std::optional<QString>(const QString&)>;

    // `uidText` defaults to the core library's parsing of identifiers.
    explicit NotificationService(MethodChannel channel, UidText uidText = coreUidText(), QObject* parent = nullptr);
    ~NotificationService() override;

    // The newest service still alive (the main window's), or null: the mail
    // workspace reports its open thread to it.
    static NotificationService* latest();

    // Sets the tray icon's tooltip ("Mervanta") and the texts of its open
    // and exit items; completes or fails with the channel call.
    QCoro::Task<void> configureTray(const QString& exitLabel, const QString& openLabel);

    // Follows the router's base location (the one last reached with go):
    // applies it now and at every change. `Router` offers baseLocation() and
    // the signal baseLocationChanged().
    template <typename Router>
    void trackOpenConversation(Router& router)
    {
        connect(&router, &Router::baseLocationChanged, this, [this, &router] { applyLocation(router.baseLocation()); });
        applyLocation(router.baseLocation());
    }

    // Makes the conversation of `location` the open one, when it differs.
    void applyLocation(const QString& location);
    void setOpenEmailThread(const std::optional<QString>& threadId);
    // Tells the plug-in whether the application is locked (its lock screen
    // is up, or would be at the next show): while it is, notifications
    // carry nothing of what they announce. Sent when it changes.
    void setLocked(bool locked);
    // Forgets the open mail thread when it is `threadId`.
    void clearOpenEmailThread(const QString& threadId);

    const std::optional<QString>& openConversation() const { return m_openConversation; }
    const std::optional<QString>& openEmailThread() const { return m_openEmailThread; }

    // The conversation a location shows: "/conversations/<uid>" exactly,
    // with an identifier, gives that identifier's text form.
    static std::optional<QString> conversationOf(const QString& location, const UidText& uidText);
    static UidText coreUidText();

private:
    // Tells the plug-in both open targets without waiting; a failure is
    // ignored.
    void sendOpenTargets();

    MethodChannel m_channel;
    UidText m_uidText;
    std::optional<QString> m_openConversation;
    std::optional<QString> m_openEmailThread;
    std::optional<bool> m_locked;
};

} // namespace mervanta
