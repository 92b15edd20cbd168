#include "app/core/core_service.h"

#include "api/app/app.h"
#include "api/async/detached_task.h"
#include "api/async/stream_state.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/audio_playback_controller.h"
#include "app/core/log_service.h"
#include "app/core/method_channel.h"
#include "app/core/package_info.h"
#include "core/build_settings.h"

#include <QDebug>
#include <QUrl>
#include <QVariantList>

namespace mervanta {

AppConfiguration buildAppConfiguration(const QString& version, const QString& pinnedCertificate)
{
    AppConfiguration cfg;
    cfg.applicationId = QString::fromLatin1(build_settings::kApplicationId);
    cfg.version = version;
    cfg.logFilter = LogFilter::debug;
    cfg.firstFlag = true;
    cfg.options = QStringLiteral("{\"certificateRevocationCheck\": \"disabled\"}");
    if (!pinnedCertificate.isEmpty()) {
        const QString host = QUrl(QString::fromUtf8(build_settings::kDefaultApiUrl)).host();
        cfg.pinnedCertificates.append({host, QList<QString>{pinnedCertificate}});
    }
    cfg.secondFlag = false;
    return cfg;
}

QCoro::Task<AppConfiguration> appCfg()
{
    QString version;
    try {
        version = PackageInfo::fromPlatform().version;
    } catch (const std::exception& error) {
        qDebug().noquote() << "PackageInfo.fromPlatform() failed: " + failureText(error);
        version = QString::fromLatin1(kFallbackAppVersion);
    }
    co_return buildAppConfiguration(version, QString::fromUtf8(build_settings::kPinnedCertificate));
}

QCoro::Task<void> initProviders(ProvidersRegistry)
{
    co_return;
}

namespace {

// The details of a worker's state: the file names and the expected end
// times (ISO-8601) of the transfers, in the worker's order.
OrderedJsonMap workerDetails(const AttachmentWorkerState& state)
{
    QVariantList names;
    QVariantList etas;
    for (const AttachmentProcessing& transfer : state.processing) {
        names.append(transfer.fileName);
        etas.append(transfer.eta.toString(Qt::ISODateWithMs));
    }
    return {{QStringLiteral("filenames"), names}, {QStringLiteral("etas"), etas}};
}

QString onlineStateText(OnlineState state)
{
    return QStringLiteral("OnlineState.") + QLatin1String(EnumTraits<OnlineState>::names[std::size_t(state)]);
}

} // namespace

CoreService::CoreService()
    : m_access{[] { return App::state(); }, [] { return App::messaging().has_value(); }}
    , m_sessionCalls(SessionCalls::bindings())
    , m_backgroundSince(QDateTime::fromMSecsSinceEpoch(0))
{
}

CoreService::~CoreService() = default;

CoreService& CoreService::instance()
{
    // Lives as long as the process: services outlive every engine.
    static auto* service = new CoreService;
    return *service;
}

QCoro::Task<void> CoreService::init()
{
    if (!m_initialised) {
        m_initialised = true;
        try {
            m_appVersion = PackageInfo::fromPlatform().version;
        } catch (const std::exception&) {
            m_appVersion = QString::fromLatin1(kFallbackAppVersion);
        }
        m_deviceInformation = m_deviceFacts ? m_deviceFacts() : DeviceInformation::gather();
    }
    const QCoro::Task<void> ready = initServicesIfReady();
    co_await ready;
}

QCoro::Task<void> CoreService::initServicesIfReady()
{
    const bool open = m_access.state() == AppState::open && m_access.hasSession();
    if (!open) {
        setServicesReady(false);
        co_return;
    }
    // Ready before the session opens: the resume path, which asks only
    // while not ready, does not start a second opening meanwhile.
    setServicesReady(true);
    const QCoro::Task<void> opening = initializeMessagingServices();
    co_await opening;
}

QCoro::Task<void> CoreService::initializeMessagingServices()
{
    if (!m_servicesReady || m_session)
        co_return;
    try {
        const Messaging messaging = requireMessaging();
        const QCoro::Task<std::unique_ptr<MessagingSession>> opening = MessagingSession::open(messaging, m_sessionCalls);
        std::unique_ptr<MessagingSession> opened = co_await opening;
        m_session = std::move(opened);
        const SettingsStorage storage = m_session->settingsStorage();
        const QCoro::Task<void> loading = m_preferences.loadThemeFromSecureStorage(storage);
        co_await loading;
    } catch (...) {
        abandonOpening();
        throw;
    }

    if (const auto& sync = m_preferences.integrations().syncLaunchAtStartup)
        DetachedTask::start(sync(m_preferences.getLaunchAtStartup()));

    openSubscriptions();

    // A hook added while an earlier one runs waits for the next session.
    const std::vector<SessionOpenedHook> hooks = m_sessionOpenedHooks;
    for (const SessionOpenedHook& hook : hooks) {
        const QCoro::Task<void> following = hook();
        co_await following;
    }
}

void CoreService::abandonOpening()
{
    if (m_session) {
        // The preferences' load had begun: its call-routing subscriptions
        // are open and it holds the session's store.
        m_preferences.teardown();
        m_session->dispose();
        m_session.reset();
    }
    setServicesReady(false);
}

void CoreService::openSubscriptions()
{
    MessagingSession& session = *m_session;
    followWorker(session.downloadWorkerStream(), QStringLiteral("attachment_download_progress"));
    followWorker(session.uploadWorkerStream(), QStringLiteral("attachment_upload_progress"));

    auto onlineStates = session.calls().onlineStates(session.online());
    session.addSubscription(onlineStates.listen([this](OnlineState state) { onOnlineState(state); }));

    const auto unreadTotal = session.calls().unreadTotal;
    auto previous = std::make_shared<std::optional<int64_t>>();
    session.addSubscription(session.conversationListStream().listen([this, unreadTotal, previous](ConversationList list) {
        const int64_t total = unreadTotal(list);
        if (*previous == total)
            return;
        *previous = total;
        setChatUnreadCount(int(total));
        updateBadge();
    }));
}

void CoreService::followWorker(SharedStream<AttachmentWorkerState>& stream, const QString& event)
{
    m_session->addSubscription(stream.listen([event](AttachmentWorkerState state) {
        LogService::instance().logEvent(event, LogCategory::media, std::nullopt, workerDetails(state));
    }));
}

void CoreService::onOnlineState(OnlineState state)
{
    LogService::instance().logEvent(QStringLiteral("connectivity_change"), LogCategory::systemEvent, std::nullopt,
                                    {{QStringLiteral("state"), onlineStateText(state)}});
    setOnlineState(state);
    if (state == OnlineState::authFailure)
        forceSignOutForAuthError();
}

void CoreService::forceSignOutForAuthError()
{
    // The core library is not told to sign out: the account's session
    // already belongs to another device.
    teardownMessagingServices();
    if (m_navigation.isOnOnboardingRoute && m_navigation.isOnOnboardingRoute())
        return;
    if (!m_navigation.hasRootView || !m_navigation.hasRootView() || !m_navigation.showAuthErrorDialog) {
        if (m_navigation.go)
            m_navigation.go(QString::fromLatin1(signInPath));
        return;
    }
    DetachedTask::start(showAuthErrorThenSignIn());
}

QCoro::Task<void> CoreService::showAuthErrorThenSignIn()
{
    const QCoro::Task<void> dialog = m_navigation.showAuthErrorDialog();
    co_await dialog;
    if (m_navigation.go)
        m_navigation.go(QString::fromLatin1(signInPath));
}

void CoreService::updateBadge()
{
    emit unreadTotalChanged(m_chatUnreadCount + m_mailUnreadCount);
}

QCoro::Task<void> CoreService::prepareTeardown(bool erasing)
{
    const std::vector<SessionEndingHook> hooks = m_sessionEndingHooks;
    for (const SessionEndingHook& hook : hooks) {
        try {
            const QCoro::Task<void> ending = hook(erasing);
            co_await ending;
        } catch (...) {
            // The sign-out goes on: its teardown must not depend on what a
            // follower could not finish.
            reportUncaught(std::current_exception());
        }
    }
}

void CoreService::teardownMessagingServices()
{
    emit messagingServicesEnding();
    // The signed-out account's voice note does not play on.
    if (m_audioPlaybackController && !m_audioPlaybackController->activeIdText().isEmpty())
        m_audioPlaybackController->stop();
    if (!m_session)
        return;
    emit sessionClosing();
    m_preferences.teardown();
    m_session->dispose();
    m_session.reset();
    setChatUnreadCount(0);
    setMailUnreadCount(0);
    emit unreadTotalChanged(0);
    setOnlineState(OnlineState::connecting);
    setServicesReady(false);
    emit messagingServicesTornDown();
}

AppState CoreService::appState() const
{
    return m_access.state();
}

AudioPlaybackController& CoreService::audioPlaybackController()
{
    if (!m_audioPlaybackController) {
        m_audioPlaybackController = std::make_unique<AudioPlaybackController>(
            AudioPlaybackController::corePlayers([this] { return MessagingCalls::player(requireMessaging()); }));
    }
    return *m_audioPlaybackController;
}

QObject* CoreService::audioPlaybackObject()
{
    return &audioPlaybackController();
}

Messaging CoreService::requireMessaging() const
{
    std::optional<Messaging> messaging = App::messaging();
    if (!messaging)
        throw StateError(QStringLiteral("No session is open"));
    return *messaging;
}

MessagingSession& CoreService::requireSession() const
{
    if (!m_session)
        throw StateError(QStringLiteral("No session is open"));
    return *m_session;
}

const SettingsStorage& CoreService::settingsStorage() const
{
    return requireSession().settingsStorage();
}

const AttachmentProgressHub& CoreService::attachmentProgressHub() const
{
    return requireSession().attachmentProgressHub();
}

const ContactList& CoreService::getContactList() const
{
    return requireSession().contactList();
}

const AttachmentList& CoreService::getAttachmentList() const
{
    return requireSession().attachmentList();
}

const GroupManager& CoreService::getGroupManager() const
{
    return requireSession().groupManager();
}

Stream<UserContact> CoreService::getUserProfile() const
{
    return MessagingCalls::userContact(requireMessaging());
}

void CoreService::stopActivePlayback()
{
    audioPlaybackController().pauseActive();
}

std::shared_ptr<ThumbnailNotifier> CoreService::acquireThumbnail(const Uid& uid)
{
    MessagingSession& session = requireSession();
    const QString key = uid.toString();
    auto subscribe = [&session, uid](const std::shared_ptr<ThumbnailNotifier>& notifier) {
        const std::weak_ptr<ThumbnailNotifier> weak = notifier;
        auto pictures = session.calls().thumbnailByUid(session.contactList(), uid, thumbnailSize, thumbnailSize);
        return pictures.listen([weak](std::optional<Image> image) {
            const std::shared_ptr<ThumbnailNotifier> target = weak.lock();
            if (!target)
                return;
            if (!image) {
                target->setImage(std::nullopt);
                return;
            }
            const QByteArray pixels(image->pixels.constData(), image->pixels.size());
            target->setImage(RgbaImageProvider(pixels, int(image->width), int(image->height)));
        });
    };
    auto& thumbnails = session.thumbnails();
    auto found = thumbnails.find(key);
    if (found != thumbnails.end()) {
        ThumbnailEntry& entry = found->second;
        entry.count += 1;
        if (!entry.subscription)
            entry.subscription = subscribe(entry.notifier);
        return entry.notifier;
    }
    ThumbnailEntry entry;
    entry.notifier = std::make_shared<ThumbnailNotifier>();
    entry.subscription = subscribe(entry.notifier);
    entry.count = 1;
    auto notifier = entry.notifier;
    thumbnails.emplace(key, std::move(entry));
    return notifier;
}

void CoreService::releaseThumbnail(const Uid& uid)
{
    if (!m_session)
        return;
    auto& thumbnails = m_session->thumbnails();
    const auto found = thumbnails.find(uid.toString());
    if (found == thumbnails.end())
        return;
    ThumbnailEntry& entry = found->second;
    const int before = entry.count;
    entry.count -= 1;
    if (before <= 1) {
        entry.count = 0;
        if (entry.subscription) {
            entry.subscription->cancel();
            entry.subscription.reset();
        }
    }
}

void CoreService::setServicesReady(bool ready)
{
    if (ready == m_servicesReady)
        return;
    m_servicesReady = ready;
    emit servicesReadyChanged();
}

void CoreService::setInBackground(bool on)
{
    if (on == m_inBackground)
        return;
    m_inBackground = on;
    emit inBackgroundChanged();
}

void CoreService::setLocked(bool on)
{
    if (on == m_locked)
        return;
    m_locked = on;
    emit lockedChanged();
}

void CoreService::setObscured(bool on)
{
    if (on == m_obscured)
        return;
    m_obscured = on;
    emit obscuredChanged();
}

void CoreService::setOnlineState(OnlineState state)
{
    if (state == m_onlineState)
        return;
    m_onlineState = state;
    emit onlineStateChanged();
}

void CoreService::setRecordingVoiceNote(bool on)
{
    if (on == m_recordingVoiceNote)
        return;
    m_recordingVoiceNote = on;
    emit recordingVoiceNoteChanged();
}

void CoreService::setChatUnreadCount(int count)
{
    if (count == m_chatUnreadCount)
        return;
    m_chatUnreadCount = count;
    emit chatUnreadCountChanged();
}

void CoreService::setMailUnreadCount(int count)
{
    if (count == m_mailUnreadCount)
        return;
    m_mailUnreadCount = count;
    emit mailUnreadCountChanged();
}

void CoreService::setBackgroundSince(const QDateTime& wallTime, std::int64_t bootMs)
{
    m_backgroundSince = wallTime;
    m_backgroundSinceBoot = bootMs;
}

void CoreService::resetForTest()
{
    teardownMessagingServices();
    m_initialised = false;
    m_access = {[] { return App::state(); }, [] { return App::messaging().has_value(); }};
    m_deviceFacts = nullptr;
    m_sessionCalls = SessionCalls::bindings();
    m_navigation = {};
    m_deviceInformation = {};
    m_appVersion.clear();
    setServicesReady(false);
    setInBackground(false);
    setLocked(false);
    setObscured(false);
    setOnlineState(OnlineState::connecting);
    setRecordingVoiceNote(false);
    setChatUnreadCount(0);
    setMailUnreadCount(0);
    m_backgroundSince = QDateTime::fromMSecsSinceEpoch(0);
    m_backgroundSinceBoot.reset();
    emit resetForTestDone();
    m_preferences.resetForTest();
}

} // namespace mervanta

#include "moc_core_service.cpp"
