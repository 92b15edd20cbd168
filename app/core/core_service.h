#pragma once

#include "api/app/app_state.h"
#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"
#include "api/messaging/online_state.h"
#include "api/startup/app_configuration.h"
#include "api/startup/providers_registry.h"
#include "app/core/device_information.h"
#include "app/core/messaging_session.h"
#include "app/core/preferences.h"
#include "app/core/session_calls.h"
#include "app/core/thumbnail_notifier.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mervanta {

class AudioPlaybackController;
class ChannelMessenger;

// Version sent to the core library when the package information cannot be read.
inline constexpr const char* kFallbackAppVersion = "5.0.139";

// The configuration the core library asks for during start-up: built from the
// package's version and the build's settings (application id, default API
// host and its pinned certificate).
QCoro::Task<AppConfiguration> appCfg();

// The provider callback of the start-up handshake; this application registers
// no providers from here.
QCoro::Task<void> initProviders(ProvidersRegistry registry);

// The configuration appCfg() returns, for a given version text and pinned
// certificate (empty: no pinning).
AppConfiguration buildAppConfiguration(const QString& version, const QString& pinnedCertificate);

// The application-wide singleton that owns the signed-in session of the
// application layer. When the core library reports an open account it opens
// a MessagingSession, loads the preferences, keeps launch at login in step,
// opens the session's standing subscriptions (attachment transfers logged,
// online state, unread total on the taskbar badge) and awaits the hooks of
// what follows the session from above (the calling service, the mail
// formatting marks); teardownMessagingServices() undoes all of it and
// announces it, so that those followers forget their part. It also holds the
// observable values that the shell and the screens share and the counted
// cache of contact thumbnails.
class CoreService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool servicesReady READ servicesReady NOTIFY servicesReadyChanged)
    Q_PROPERTY(bool inBackground READ inBackground WRITE setInBackground NOTIFY inBackgroundChanged)
    // The PIN lock shown on resume and not yet passed.
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool obscured READ obscured WRITE setObscured NOTIFY obscuredChanged)
    // The OnlineState's index: 0 offline mode, 1 connecting, 2 online,
    // 3 authentication failure.
    Q_PROPERTY(int onlineState READ onlineStateIndex NOTIFY onlineStateChanged)
    // The one audio playback (an AudioPlaybackController), made at first use.
    Q_PROPERTY(QObject* audioPlayback READ audioPlaybackObject CONSTANT)
    Q_PROPERTY(bool recordingVoiceNote READ recordingVoiceNote WRITE setRecordingVoiceNote NOTIFY recordingVoiceNoteChanged)
    Q_PROPERTY(int chatUnreadCount READ chatUnreadCount NOTIFY chatUnreadCountChanged)
    Q_PROPERTY(int mailUnreadCount READ mailUnreadCount NOTIFY mailUnreadCountChanged)
    Q_PROPERTY(QString appVersionBuild READ appVersionBuild CONSTANT)

public:
    // How the service reaches the core library's account state; tests put
    // their own in place.
    struct CoreAccess {
        std::function<AppState()> state;
        // Whether App.messaging() gives a session handle.
        std::function<bool()> hasSession;
    };

    // What the forced sign-out asks of the main window's views. Unset
    // members count as "no views": not on an onboarding route, no root view.
    struct Navigation {
        std::function<bool()> isOnOnboardingRoute;
        // Whether the root navigator has a current view to show a dialog on.
        std::function<bool()> hasRootView;
        std::function<void(const QString&)> go;
        // Shows the non-dismissible authentication-error dialog; completes
        // when the user closed it.
        std::function<QCoro::Task<void>()> showAuthErrorDialog;
    };

    static constexpr int thumbnailSize = 128;
    static constexpr const char* signInPath = "/sign-in";

    static CoreService& instance();
    ~CoreService() override;

    // Runs once per process (a second call skips the set-up: version and
    // device facts), then awaits initServicesIfReady. Failures are not caught.
    QCoro::Task<void> init();
    // With an open account and a session handle: services ready (before the
    // session opens), then the session services are opened. Otherwise not
    // ready.
    QCoro::Task<void> initServicesIfReady();
    // Opens the session services unless they are not ready or a session is
    // open already. A failure while opening the session or loading the
    // preferences leaves nothing half open: the preferences' subscriptions
    // are cancelled and their store forgotten, the session is disposed and
    // the services are marked not ready; nothing is signed out, and the
    // failure reaches the caller.
    QCoro::Task<void> initializeMessagingServices();
    // Forgets the chat drafts; with a session open also tears down the
    // calling service, the preferences and the session, zeroes the unread
    // counts, clears the badge, sets the online state back to connecting and
    // marks the services not ready, in that order. Neither signs out nor
    // clears data in the core library.
    void teardownMessagingServices();

    // The core library's account state (App.state).
    AppState appState() const;

    Preferences& preferences() { return m_preferences; }
    AudioPlaybackController& audioPlaybackController();
    QObject* audioPlaybackObject();

    // The open session, or null.
    MessagingSession* session() const { return m_session.get(); }
    // The session's handles; each fails with a StateError when no session is
    // open.
    const SettingsStorage& settingsStorage() const;
    const AttachmentProgressHub& attachmentProgressHub() const;
    const ContactList& getContactList() const;
    const AttachmentList& getAttachmentList() const;
    const GroupManager& getGroupManager() const;
    // The own contact of App.messaging().
    Stream<UserContact> getUserProfile() const;
    // Pauses the voice note that plays (the chat input starts recording).
    void stopActivePlayback();

    // The shared thumbnail of a contact or group, counted per holder; needs
    // an open session. The first holder subscribes to its 128 × 128 picture;
    // a holder arriving after all had gone subscribes again with the same
    // observable.
    std::shared_ptr<ThumbnailNotifier> acquireThumbnail(const Uid& uid);
    // Drops one holder; the last one cancels the subscription and the last
    // picture stays. Without a session or an entry nothing happens.
    void releaseThumbnail(const Uid& uid);

    bool servicesReady() const { return m_servicesReady; }
    void setServicesReady(bool ready);
    bool inBackground() const { return m_inBackground; }
    void setInBackground(bool on);
    bool locked() const { return m_locked; }
    void setLocked(bool on);
    bool obscured() const { return m_obscured; }
    void setObscured(bool on);
    OnlineState onlineState() const { return m_onlineState; }
    void setOnlineState(OnlineState state);
    bool recordingVoiceNote() const { return m_recordingVoiceNote; }
    void setRecordingVoiceNote(bool on);
    int chatUnreadCount() const { return m_chatUnreadCount; }
    void setChatUnreadCount(int count);
    int mailUnreadCount() const { return m_mailUnreadCount; }
    void setMailUnreadCount(int count);

    // The local time at which the main window last entered the background;
    // the epoch until the first time.
    const QDateTime& backgroundSince() const { return m_backgroundSince; }
    // The same moment on the clock that counts through suspend and that the
    // user cannot set; nothing until the first time. The lock time-out is
    // measured on it.
    std::optional<std::int64_t> backgroundSinceBoot() const { return m_backgroundSinceBoot; }
    void setBackgroundSince(const QDateTime& wallTime, std::int64_t bootMs);

    // The version that init read from the package information.
    const QString& appVersionBuild() const { return m_appVersion; }
    // The computer's facts that init gathered.
    const DeviceInformation& deviceInformation() const { return m_deviceInformation; }

    // The unread count on the taskbar button goes over the channel of this
    // messenger (the main window's); until then it goes nowhere.
    void setNavigation(Navigation navigation) { m_navigation = std::move(navigation); }
    // The root view shows the authentication-error dialog on
    // authErrorDialogRequested and calls this when the user closed it.
    Q_INVOKABLE void closeAuthErrorDialog() { emit authErrorDialogClosed(); }

    void setCoreAccess(CoreAccess access) { m_access = std::move(access); }
    // Where init reads the computer's facts (DeviceInformation::gather
    // unless set; tests count the readings).
    void setDeviceFacts(std::function<DeviceInformation()> facts) { m_deviceFacts = std::move(facts); }
    // The core operations the session is opened and followed with.
    void setSessionCalls(SessionCalls calls) { m_sessionCalls = std::move(calls); }
    // Back to the state of a new process (tests only).
    void resetForTest();

    // Runs after the session opened, the preferences loaded and the
    // standing subscriptions began. Core knows nothing above it: what
    // follows the session (the calling service, the mail formatting marks)
    // adds a hook here when it is made. The hooks are awaited one after
    // the other in the order added; a failure reaches the opening's caller.
    using SessionOpenedHook = std::function<QCoro::Task<void>()>;
    void addSessionOpenedHook(SessionOpenedHook hook) { m_sessionOpenedHooks.push_back(std::move(hook)); }

    // Runs before a sign-out tears the signed-in services down, while the
    // session still works: what follows the session finishes its part (the
    // mail composer closes its open drafts and saves them). `erasing`: the
    // account's data is about to be erased, so nothing needs keeping. Each
    // hook bounds its own wait.
    using SessionEndingHook = std::function<QCoro::Task<void>(bool erasing)>;
    void addSessionEndingHook(SessionEndingHook hook) { m_sessionEndingHooks.push_back(std::move(hook)); }
    // Announces the coming teardown: awaits the ending hooks one after the
    // other, each failure logged and passed over, so that the teardown
    // follows whatever happens. Nothing is disposed here.
    QCoro::Task<void> prepareTeardown(bool erasing);

signals:
    void servicesReadyChanged();
    void inBackgroundChanged();
    void lockedChanged();
    void obscuredChanged();
    void onlineStateChanged();
    void recordingVoiceNoteChanged();
    void chatUnreadCountChanged();
    // The unread total of chats and mail for the taskbar badge: announced
    // when the conversation list's unread total changes, and 0 when the
    // session ends.
    void unreadTotalChanged(int total);
    void mailUnreadCountChanged();
    void authErrorDialogRequested();
    void authErrorDialogClosed();
    // The signed-in session's services are gone (sign-out, a wipe, another
    // device taking the account): what the session left on disk outside the
    // core library can go.
    void messagingServicesTornDown();
    // teardownMessagingServices() began, with or without a session open:
    // what lives only as long as the account's session (the chat drafts)
    // is forgotten.
    void messagingServicesEnding();
    // The open session is about to be torn down (before the preferences
    // and the session itself): its followers stop (the calling service).
    void sessionClosing();
    // resetForTest() put the service back to the state of a new process;
    // its followers go back to theirs.
    void resetForTestDone();

private:
    CoreService();

    void openSubscriptions();
    void followWorker(SharedStream<AttachmentWorkerState>& stream, const QString& event);
    void onOnlineState(OnlineState state);
    void forceSignOutForAuthError();
    QCoro::Task<void> showAuthErrorThenSignIn();
    void updateBadge();
    void abandonOpening();
    Messaging requireMessaging() const;
    MessagingSession& requireSession() const;
    int onlineStateIndex() const { return int(m_onlineState); }

    CoreAccess m_access;
    std::function<DeviceInformation()> m_deviceFacts;
    SessionCalls m_sessionCalls;
    Navigation m_navigation;
    bool m_initialised = false;
    std::unique_ptr<MessagingSession> m_session;
    QDateTime m_backgroundSince;
    std::optional<std::int64_t> m_backgroundSinceBoot;
    bool m_servicesReady = false;
    DeviceInformation m_deviceInformation;
    bool m_inBackground = false;
    bool m_locked = false;
    bool m_obscured = false;
    Preferences m_preferences;
    std::vector<SessionOpenedHook> m_sessionOpenedHooks;
    std::vector<SessionEndingHook> m_sessionEndingHooks;
    OnlineState m_onlineState = OnlineState::connecting;
    bool m_recordingVoiceNote = false;
    int m_mailUnreadCount = 0;
    int m_chatUnreadCount = 0;
    std::unique_ptr<AudioPlaybackController> m_audioPlaybackController;
    QString m_appVersion;
};

} // namespace mervanta
