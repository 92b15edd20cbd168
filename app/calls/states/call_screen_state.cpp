#include "app/calls/states/call_screen_state.h"

#include "api/app/app.h"
#include "api/async/detached_task.h"
#include "api/async/uncaught_error_hook.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/devices/audio_device_calls.h"
#include "api/devices/render_widget_calls.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/messaging_session.h"
#include "app/l10n/localization_scope.h"
#include "app/platform/display_wake_lock.h"
#include "app/utils/contact_aliases.h"
#include "app/utils/video_fit.h"

#include <QQmlEngine>

#include <QTimer>

#include <algorithm>

namespace mervanta {

// Named rather than anonymous: the sources of a library are compiled in
// unity batches, where file-local names of other files are in scope.
namespace call_screen_detail {

std::optional<CallScreenState::Source> s_callScreenTestSource;
std::function<ChannelMessenger*(QObject*)> s_callScreenMessengerLookup;

const QString kCallScreenLogName = QStringLiteral("audio_call");
const QString kIncomingCallLogName = QStringLiteral("incoming_call");

void logCallScreenEvent(const QString& event, const QString& screen, const OrderedJsonMap& details = {})
{
    LogService::instance().logEvent(event, LogCategory::callEvent, screen, details);
}

CallScreenState::Source callScreenSessionSource()
{
    CoreService& core = CoreService::instance();
    MessagingSession* session = core.session();
    if (!session)
        throw StateError(QStringLiteral("The call screen needs an open session"));
    const ContactList contacts = session->contactList();
    return {
        [] {
            const std::optional<Messaging> messaging = App::messaging();
            if (!messaging)
                throw StateError(QStringLiteral("No session handle for the call screen"));
            return MessagingCalls::phone(*messaging);
        },
        [contacts](const Uid& uid) { return ContactListCalls::getByUid(contacts, uid); },
        session->userUid(),
        &CallingService::instance(),
        [](bool own) {
            const std::optional<Messaging> messaging = App::messaging();
            if (!messaging)
                throw StateError(QStringLiteral("No session handle for the call screen"));
            return MessagingCalls::videoCallView(*messaging, own);
        },
    };
}

bool isCallPhase(const CallState& state, std::size_t index)
{
    return state.value.index() == index;
}

constexpr std::size_t kPhaseContacting = 0;
constexpr std::size_t kPhaseRinging = 1;
constexpr std::size_t kPhaseConnecting = 2;
constexpr std::size_t kPhaseSecuring = 3;
constexpr std::size_t kPhaseConfirmed = 4;
constexpr std::size_t kPhaseReconnecting = 5;
constexpr std::size_t kPhaseDisconnected = 6;

QString callEndStatusKey(CallEndStatus status)
{
    switch (status) {
    case CallEndStatus::hangup: return QStringLiteral("callEnded");
    case CallEndStatus::contactUnavailable: return QStringLiteral("contactUnavailable");
    case CallEndStatus::networkError: return QStringLiteral("networkError");
    case CallEndStatus::busy: return QStringLiteral("callRecordBusy");
    case CallEndStatus::rejected: return QStringLiteral("callRejected");
    case CallEndStatus::missed: return QStringLiteral("missedCall");
    case CallEndStatus::canceled: return QStringLiteral("canceled");
    case CallEndStatus::noAnswer: return QStringLiteral("noAnswer");
    }
    return QString();
}

QString audioDeviceIcon(std::optional<DeviceKind> kind)
{
    if (!kind)
        return QStringLiteral("loudspeaker_on");
    switch (*kind) {
    case DeviceKind::bluetooth: return QStringLiteral("bt");
    case DeviceKind::headset: return QStringLiteral("phone");
    case DeviceKind::combined: return QStringLiteral("headset_mic");
    case DeviceKind::loudspeaker:
    case DeviceKind::earpiece:
    case DeviceKind::unspecified: return QStringLiteral("loudspeaker_on");
    }
    return QStringLiteral("loudspeaker_on");
}

} // namespace call_screen_detail

using namespace call_screen_detail;

CallScreenState::CallScreenState(QObject* parent) : QObject(parent) {}

CallScreenState::~CallScreenState()
{
    m_shown = false;
    if (m_wakeToken)
        DisplayWakeLock::instance().release(*m_wakeToken);
    if (m_started) {
        try {
            channel().setMethodCallHandler(nullptr);
        } catch (...) {
        }
    }
    for (auto timer : {m_leaveTimer, m_durationTimer, m_hideTimer}) {
        if (timer)
            Clock::instance().cancel(*timer);
    }
}

void CallScreenState::setSourceForTest(std::optional<Source> source)
{
    s_callScreenTestSource = std::move(source);
}

void CallScreenState::setMessengerLookup(std::function<ChannelMessenger*(QObject*)> lookup)
{
    s_callScreenMessengerLookup = std::move(lookup);
}

QString CallScreenState::formatDuration(std::chrono::milliseconds duration)
{
    const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 - hours * 60;
    const qint64 seconds = totalSeconds - (totalSeconds / 60) * 60;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString tail = two(minutes) + QLatin1Char(':') + two(seconds);
    return hours > 0 ? two(hours) + QLatin1Char(':') + tail : tail;
}

void CallScreenState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

void CallScreenState::componentComplete()
{
    if (LocalizationScope* scope = LocalizationScope::ofEngine(qmlEngine(this)))
        connect(scope, &LocalizationScope::localizationsChanged, this, &CallScreenState::refreshParticipants);
    try {
        start(s_callScreenTestSource ? *s_callScreenTestSource : callScreenSessionSource());
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

CallingService& CallScreenState::calling() const
{
    return m_source && m_source->calling ? *m_source->calling : CallingService::instance();
}

MethodChannel CallScreenState::channel()
{
    ChannelMessenger* messenger = s_callScreenMessengerLookup ? s_callScreenMessengerLookup(this) : nullptr;
    if (!messenger) {
        if (!m_ownMessenger)
            m_ownMessenger = std::make_unique<ChannelMessenger>();
        messenger = m_ownMessenger.get();
    }
    return MethodChannel(QString::fromLatin1(channelName), *messenger);
}

void CallScreenState::start(const Source& source)
{
    if (m_started)
        return;
    m_started = true;
    m_source = source;
    m_wakeToken = DisplayWakeLock::instance().acquire(QStringLiteral("A call is shown"));
    DetachedTask::start(askDeviceLocked());
    QPointer<CallScreenState> self(this);
    channel().setMethodCallHandler([self](const QString& method, const QVariant&) -> QCoro::Task<QVariant> {
        if (self && method == QLatin1String("handleBack"))
            DetachedTask::start(self->handleBack());
        co_return QVariant();
    });
    CallingService& service = calling();
    connect(&service, &CallingService::currentVideoDeviceIdChanged, this, &CallScreenState::videoChanged);
    connect(&service, &CallingService::currentVideoDeviceIdChanged, this, &CallScreenState::onVideoDeviceChanged);
    connect(&service, &CallingService::videoMutedChanged, this, &CallScreenState::videoChanged);
    connect(&service, &CallingService::audioDevicesChanged, this, [this] {
        emit audioOutputChanged();
        if (m_panelOpen)
            emit panelChanged();
    });
    m_phoneSubscription = m_source->phone().listen(
        [self](PhoneState phone) {
            if (self)
                self->onSnapshot(std::move(phone));
        },
        [](std::exception_ptr failure) { reportUncaught(std::move(failure)); });
}

QCoro::Task<void> CallScreenState::askDeviceLocked()
{
    QPointer<CallScreenState> self(this);
    try {
        const QVariant answer = co_await channel().invokeMethod(QStringLiteral("isDeviceLocked"));
        if (self && self->m_shown && answer.toBool()) {
            self->m_openedWhileLocked = true;
            emit self->changed();
        }
    } catch (...) {
        // No call window: the device counts as unlocked.
    }
}

void CallScreenState::afterFrame(std::function<void()> action)
{
    QPointer<CallScreenState> self(this);
    QTimer::singleShot(0, this, [self, action = std::move(action)] {
        if (self && self->m_shown && !self->m_left)
            action();
    });
}

void CallScreenState::onSnapshot(PhoneState phone)
{
    m_hasSnapshot = true;
    m_phone = phone;
    if (!PhoneStateCalls::hasCall(phone)) {
        m_state.reset();
        emit changed();
        afterFrame([this] { DetachedTask::start(navigateBack()); });
        return;
    }
    m_state = PhoneStateCalls::state(phone);
    const CallState& state = *m_state;
    const CallInfo& info = state.callInfo();
    if (info.peer.uid) {
        m_peerUidText = info.peer.uid->toString();
        watchPeerContact(*info.peer.uid);
    }
    m_isConnected = isCallPhase(state, kPhaseConfirmed) || isCallPhase(state, kPhaseReconnecting);
    if (info.isVideoCall && m_isConnected && !m_hideTimerArmed) {
        m_hideTimerArmed = true;
        afterFrame([this] { resetHideTimer(); });
    }
    if (isCallPhase(state, kPhaseDisconnected) && !m_leaveTimer) {
        QPointer<CallScreenState> self(this);
        m_leaveTimer = Clock::instance().singleShot(m_endedByUser ? leaveAfterUser : leaveAfterPeer, this, [self] {
            if (self && self->m_shown)
                DetachedTask::start(self->navigateBack());
        });
    }
    if (isCallPhase(state, kPhaseConfirmed) && !m_durationTimer) {
        const QDateTime start = state.start().value_or(Clock::instance().now());
        // Marks the timer as started, so that later snapshots do not start
        // another before the frame.
        m_durationTimer = 0;
        afterFrame([this, start] { startDurationTimer(start); });
    }
    if (!isCallPhase(state, kPhaseConfirmed) && !isCallPhase(state, kPhaseReconnecting))
        cancelDurationTimer();
    refreshParticipants();
    if (info.isVideoCall && calling().hasVideoDevice())
        ensureVideoViews();
    emit changed();
    emit audioOutputChanged();
    emit videoViewsChanged();
}

void CallScreenState::startDurationTimer(const QDateTime& start)
{
    cancelDurationTimer();
    m_durationStart = start;
    tickDuration();
}

void CallScreenState::tickDuration()
{
    const qint64 ms = std::max<qint64>(0, m_durationStart.msecsTo(Clock::instance().now()));
    const QString text = formatDuration(std::chrono::milliseconds(ms));
    if (text != m_elapsedText) {
        m_elapsedText = text;
        emit elapsedTextChanged();
    }
    QPointer<CallScreenState> self(this);
    m_durationTimer = Clock::instance().singleShot(std::chrono::seconds(1), this, [self] {
        if (self && self->m_shown && self->m_durationTimer)
            self->tickDuration();
    });
}

void CallScreenState::cancelDurationTimer()
{
    if (m_durationTimer) {
        if (*m_durationTimer != 0)
            Clock::instance().cancel(*m_durationTimer);
        m_durationTimer.reset();
    }
}

void CallScreenState::watchPeerContact(const Uid& uid)
{
    const QString text = uid.toString();
    if (m_watchedPeerUid == text)
        return;
    m_watchedPeerUid = text;
    m_peerContactSubscription.reset();
    QPointer<CallScreenState> self(this);
    try {
        m_peerContactSubscription = m_source->contact(uid).listen(
            [self](Contact contact) {
                if (!self || !self->m_shown)
                    return;
                const QStringList aliases = ContactCalls::aliases(contact);
                self->m_peerName = ContactCalls::display(contact);
                self->m_peerUsername = getContactUsername(aliases).value_or(QString());
                self->m_peerEmail = getContactEmail(aliases).value_or(QString());
                self->m_peerMainAlias = ContactCalls::mainAlias(contact);
                self->m_peerMessagingAllowed = ContactCalls::sendMessageAllowed(contact);
                self->m_peerHasFingerprint = ContactCalls::fingerprint(contact).has_value();
                self->m_isGroupCall = ContactCalls::contactType(contact) == ContactType::group;
                self->m_peerContact = std::move(contact);
                emit self->peerContactChanged();
                emit self->changed();
            },
            [](std::exception_ptr) {});
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

void CallScreenState::refreshParticipants()
{
    QVariantList list;
    // The user's own tile is labelled with the catalogue's "You".
    QString youText;
    if (LocalizationScope* scope = LocalizationScope::ofEngine(qmlEngine(this)))
        youText = scope->catalogue().you();
    if (m_phone && m_state && m_source) {
        const QList<ConferenceMember> members = ConferenceMember::participants(
            m_source->own, m_state->mutedAudio(), PhoneStateCalls::conferenceMembers(*m_phone));
        for (const ConferenceMember& member : members) {
            const QString uid = member.uid.toString();
            const bool self = member.uid == m_source->own;
            if (!self)
                followParticipant(member.uid);
            list.append(QVariantMap{{QStringLiteral("uid"), uid},
                                    {QStringLiteral("active"), member.active},
                                    {QStringLiteral("muted"), member.muted},
                                    {QStringLiteral("self"), self},
                                    {QStringLiteral("hasContact"), self || m_participantNames.contains(uid)},
                                    {QStringLiteral("name"), self ? youText : m_participantNames.value(uid)}});
        }
    }
    if (list != m_participants) {
        m_participants = list;
        emit participantsChanged();
    }
}

void CallScreenState::followParticipant(const Uid& uid)
{
    const QString text = uid.toString();
    if (m_participantStreams.contains(text))
        return;
    QPointer<CallScreenState> self(this);
    try {
        m_participantStreams.insert(
            text, std::make_shared<StreamSubscription>(m_source->contact(uid).listen(
                      [self, text](Contact contact) {
                          if (!self || !self->m_shown)
                              return;
                          self->m_participantNames.insert(text, ContactCalls::display(contact));
                          self->refreshParticipants();
                      },
                      [](std::exception_ptr) {})));
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

int CallScreenState::activeParticipantCount() const
{
    int count = 0;
    for (const QVariant& entry : m_participants) {
        if (entry.toMap().value(QStringLiteral("active")).toBool())
            ++count;
    }
    return count;
}

QString CallScreenState::phase() const
{
    return m_state ? QString::fromLatin1(CallState::variantNames[m_state->value.index()]) : QString();
}

QString CallScreenState::layout() const
{
    if (m_state && m_state->callInfo().isVideoCall)
        return QStringLiteral("video");
    return m_isGroupCall ? QStringLiteral("groupAudio") : QStringLiteral("audio");
}

bool CallScreenState::incoming() const
{
    return m_state && m_state->callInfo().direction == CallDirection::incoming;
}

bool CallScreenState::ringing() const
{
    return m_state && isCallPhase(*m_state, kPhaseRinging);
}

bool CallScreenState::hasPeerUid() const
{
    return m_state && m_state->callInfo().peer.uid.has_value();
}

QString CallScreenState::callerText() const
{
    if (!m_state)
        return QString();
    return m_state->callInfo().displayName.value_or(QStringLiteral("secure caller"));
}

QString CallScreenState::secureLabelKey() const
{
    return m_state && m_state->secureState() ? QStringLiteral("secureCallEstablished") : QStringLiteral("secureCall");
}

bool CallScreenState::secureLabelShown() const
{
    if (!m_state)
        return false;
    const std::optional<CallEndStatus> end = m_state->endStatus();
    return !end || *end == CallEndStatus::hangup;
}

QString CallScreenState::statusKey() const
{
    if (!m_state)
        return QString();
    switch (m_state->value.index()) {
    case kPhaseContacting: return QStringLiteral("contacting");
    case kPhaseRinging:
        if (!incoming())
            return QStringLiteral("ringing");
        return m_state->callInfo().isVideoCall ? QStringLiteral("incomingVideo") : QStringLiteral("incomingVoice");
    case kPhaseConnecting: return QStringLiteral("connectingCall");
    case kPhaseSecuring: return QStringLiteral("securing");
    case kPhaseConfirmed: return QString();
    case kPhaseReconnecting: return QStringLiteral("reconnecting");
    case kPhaseDisconnected: return callEndStatusKey(*m_state->endStatus());
    }
    return QString();
}

bool CallScreenState::secureRowShown() const
{
    return m_state && isCallPhase(*m_state, kPhaseConfirmed) && m_state->secureState()
           && m_state->secureState()->fingerprint().has_value();
}

QString CallScreenState::fingerprint() const
{
    if (!m_state || !m_state->secureState())
        return QString();
    return m_state->secureState()->fingerprint().value_or(QString());
}

bool CallScreenState::elapsedPillShown() const
{
    return m_state && m_state->callInfo().isVideoCall && isCallPhase(*m_state, kPhaseConfirmed);
}

bool CallScreenState::controlsShown() const
{
    return m_state && !isCallPhase(*m_state, kPhaseDisconnected) && !dragButtonsShown();
}

bool CallScreenState::dragButtonsShown() const
{
    return m_state && isCallPhase(*m_state, kPhaseRinging) && incoming();
}

bool CallScreenState::micMuted() const
{
    return m_state && m_state->mutedAudio();
}

bool CallScreenState::videoMuted() const
{
    return calling().videoMuted();
}

bool CallScreenState::hasVideoDevice() const
{
    return calling().hasVideoDevice();
}

namespace call_screen_detail {
// The kind the audio output button shows for the snapshot.
std::optional<DeviceKind> shownAudioKind(const CallingService& calling, const std::optional<PhoneState>& phone)
{
    if (!phone)
        return std::nullopt;
    const std::optional<AudioDevice> current = PhoneStateCalls::currentAudioDevice(*phone);
    QList<DeviceKind> kinds;
    for (const AudioDevice& device : PhoneStateCalls::audioDevices(*phone))
        kinds << AudioDeviceCalls::kind(device);
    return calling.audioRoute().shown(current ? std::optional<DeviceKind>(AudioDeviceCalls::kind(*current)) : std::nullopt,
                                      kinds);
}
} // namespace call_screen_detail

QString CallScreenState::audioOutputKey() const
{
    switch (shownAudioKind(calling(), m_phone).value_or(DeviceKind::unspecified)) {
    case DeviceKind::loudspeaker: return QStringLiteral("audioDeviceSpeaker");
    case DeviceKind::bluetooth: return QStringLiteral("audioDeviceBluetooth");
    case DeviceKind::headset: return QStringLiteral("audioDeviceHeadset");
    case DeviceKind::combined: return QStringLiteral("audioDeviceCombined");
    case DeviceKind::earpiece:
    case DeviceKind::unspecified: break;
    }
    return QStringLiteral("audioDeviceInternal");
}

QString CallScreenState::audioOutputIcon() const
{
    return audioDeviceIcon(shownAudioKind(calling(), m_phone));
}

bool CallScreenState::audioOutputActive() const
{
    const std::optional<DeviceKind> kind = shownAudioKind(calling(), m_phone);
    return kind
           && (*kind == DeviceKind::loudspeaker || *kind == DeviceKind::bluetooth || *kind == DeviceKind::headset
               || *kind == DeviceKind::combined);
}

void CallScreenState::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

void CallScreenState::hangUp()
{
    if (!m_phone)
        return;
    logCallScreenEvent(QStringLiteral("call_ended"), kCallScreenLogName);
    m_endedByUser = true;
    const PhoneState phone = *m_phone;
    runCommand([phone] { PhoneStateCalls::reject(phone); });
}

void CallScreenState::toggleMute()
{
    if (!m_phone || !m_state)
        return;
    const bool muted = !m_state->mutedAudio();
    logCallScreenEvent(QStringLiteral("call_mute_toggle"), kCallScreenLogName, {{QStringLiteral("muted"), muted}});
    const PhoneState phone = *m_phone;
    runCommand([phone, muted] { PhoneStateCalls::setMutedAudio(phone, muted); });
}

void CallScreenState::toggleVideo()
{
    DetachedTask::start(calling().toggleVideoMuted());
}

void CallScreenState::toggleAudioOutput()
{
    if (m_panelOpen) {
        closeAudioPanel();
        return;
    }
    if (!m_phone)
        return;
    const QList<AudioDevice> devices = calling().audioDevices();
    std::optional<AudioDevice> current;
    runCommand([&] { current = PhoneStateCalls::currentAudioDevice(*m_phone); });
    if (devices.size() == 2) {
        runCommand([&] {
            const auto isCurrent = [&](const AudioDevice& device) {
                return current && AudioDeviceCalls::id(device) == AudioDeviceCalls::id(*current);
            };
            const AudioDevice& target = !isCurrent(devices[0]) ? devices[0] : !isCurrent(devices[1]) ? devices[1]
                                                                                                      : devices[0];
            calling().selectAudioDevice(target);
        });
        emit audioOutputChanged();
        return;
    }
    if (m_hideTimer) {
        Clock::instance().cancel(*m_hideTimer);
        m_hideTimer.reset();
    }
    m_panelCurrentId.reset();
    if (current)
        runCommand([&] { m_panelCurrentId = AudioDeviceCalls::id(*current); });
    m_panelOpen = true;
    emit panelChanged();
}

void CallScreenState::closeAudioPanel()
{
    if (!m_panelOpen)
        return;
    m_panelOpen = false;
    m_panelCurrentId.reset();
    emit panelChanged();
    if (m_shown)
        resetHideTimer();
}

QVariantList CallScreenState::panelDevices() const
{
    QVariantList rows;
    if (!m_panelOpen)
        return rows;
    for (const AudioDevice& device : calling().audioDevices()) {
        try {
            const int64_t id = AudioDeviceCalls::id(device);
            const DeviceKind kind = AudioDeviceCalls::kind(device);
            rows.append(QVariantMap{{QStringLiteral("id"), qint64(id)},
                                    {QStringLiteral("name"), AudioDeviceCalls::name(device)},
                                    {QStringLiteral("kind"), int(kind)},
                                    {QStringLiteral("icon"), audioDeviceIcon(kind)},
                                    {QStringLiteral("current"), m_panelCurrentId == id}});
        } catch (...) {
            reportUncaught(std::current_exception());
        }
    }
    return rows;
}

void CallScreenState::selectPanelDevice(int index)
{
    const QList<AudioDevice> devices = calling().audioDevices();
    if (index < 0 || index >= devices.size())
        return;
    const AudioDevice device = devices[index];
    runCommand([&] { calling().selectAudioDevice(device); });
    closeAudioPanel();
}

void CallScreenState::answer(bool byClick)
{
    if (!m_phone)
        return;
    if (byClick)
        logCallScreenEvent(QStringLiteral("call_answered"), kIncomingCallLogName);
    const PhoneState phone = *m_phone;
    runCommand([phone] { PhoneStateCalls::answer(phone); });
}

void CallScreenState::decline()
{
    if (!m_phone)
        return;
    logCallScreenEvent(QStringLiteral("call_rejected"), kIncomingCallLogName);
    m_endedByUser = true;
    const PhoneState phone = *m_phone;
    runCommand([phone] { PhoneStateCalls::reject(phone); });
}

void CallScreenState::back()
{
    DetachedTask::start(handleBack());
}

void CallScreenState::tapCallerText()
{
    DetachedTask::start(navigateBack());
}

void CallScreenState::resetHideTimer()
{
    if (m_hideTimer) {
        Clock::instance().cancel(*m_hideTimer);
        m_hideTimer.reset();
    }
    if (!m_shown)
        return;
    setControlsVisible(true);
    if (m_isConnected && !m_panelOpen) {
        QPointer<CallScreenState> self(this);
        m_hideTimer = Clock::instance().singleShot(hideControlsAfter, this, [self] {
            if (!self || !self->m_shown)
                return;
            self->m_hideTimer.reset();
            self->setControlsVisible(false);
        });
    }
}

void CallScreenState::setControlsVisible(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    emit controlsVisibleChanged();
}

void CallScreenState::pointerPressed()
{
    if (m_state && m_state->callInfo().isVideoCall)
        resetHideTimer();
}

void CallScreenState::swapViews()
{
    m_swapped = !m_swapped;
    emit swappedChanged();
    emit videoViewsChanged();
}

void CallScreenState::ensureVideoViews()
{
    if (!m_selfView.subscription)
        subscribeVideoView(true);
    if (!m_peerView.subscription)
        subscribeVideoView(false);
}

void CallScreenState::subscribeVideoView(bool own)
{
    if (!m_source || !m_source->videoView)
        return;
    VideoView& view = own ? m_selfView : m_peerView;
    QPointer<CallScreenState> self(this);
    try {
        view.subscription = m_source->videoView(own).listen(
            [self, own](RenderWidget surface) {
                if (!self || !self->m_shown)
                    return;
                VideoView& target = own ? self->m_selfView : self->m_peerView;
                // A later surface replaces the earlier one, with its size.
                target.sizeSubscription.reset();
                target.size = QSize();
                target.texture = RenderWidgetCalls::textureId(surface);
                target.surface = surface;
                target.sizeSubscription = RenderWidgetCalls::size(surface).listen(
                    [self, own](std::pair<int32_t, int32_t> size) {
                        if (!self || !self->m_shown)
                            return;
                        (own ? self->m_selfView : self->m_peerView).size = QSize(size.first, size.second);
                        emit self->videoViewsChanged();
                    },
                    [](std::exception_ptr) {});
                emit self->videoViewsChanged();
            },
            [](std::exception_ptr failure) { reportUncaught(std::move(failure)); });
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

void CallScreenState::onVideoDeviceChanged()
{
    // Another camera, or the muted one: the own picture follows it.
    if (!calling().hasVideoDevice())
        return;
    m_selfView.sizeSubscription.reset();
    m_selfView.subscription.reset();
    m_selfView.surface.reset();
    m_selfView.texture = -1;
    m_selfView.size = QSize();
    subscribeVideoView(true);
    if (m_state && m_state->callInfo().isVideoCall)
        ensureVideoViews();
    emit videoViewsChanged();
}

const CallScreenState::VideoView& CallScreenState::largeView() const
{
    return m_isConnected && !m_swapped ? m_peerView : m_selfView;
}

const CallScreenState::VideoView& CallScreenState::previewView() const
{
    return m_swapped ? m_peerView : m_selfView;
}

qint64 CallScreenState::largeTextureId() const
{
    return largeView().texture;
}

int CallScreenState::largeVideoWidth() const
{
    return largeView().size.width();
}

int CallScreenState::largeVideoHeight() const
{
    return largeView().size.height();
}

bool CallScreenState::previewShown() const
{
    const VideoView& view = previewView();
    return m_isConnected && calling().hasVideoDevice() && view.texture >= 0 && view.size.width() > 0 &&
           view.size.height() > 0;
}

qint64 CallScreenState::previewTextureId() const
{
    return previewShown() ? previewView().texture : -1;
}

int CallScreenState::previewVideoWidth() const
{
    return previewView().size.width();
}

int CallScreenState::previewVideoHeight() const
{
    return previewView().size.height();
}

QSizeF CallScreenState::previewBox() const
{
    const QSize size = previewView().size;
    return floatingPreviewSize(size.width(), size.height());
}

QCoro::Task<void> CallScreenState::navigateBack()
{
    QPointer<CallScreenState> self(this);
    if (m_left)
        co_return;
    DetachedTask::start([](MethodChannel channel) -> QCoro::Task<void> {
        try {
            co_await channel.invokeMethod(QStringLiteral("callEnded"));
        } catch (...) {
        }
    }(channel()));
    if (m_openedWhileLocked) {
        try {
            const QVariant locked = co_await channel().invokeMethod(QStringLiteral("isDeviceLocked"));
            if (!self || !self->m_shown)
                co_return;
            if (locked.toBool()) {
                self->m_awaitingUnlock = true;
                co_return;
            }
            self->m_openedWhileLocked = false;
        } catch (...) {
            if (!self || !self->m_shown)
                co_return;
        }
    }
    self->popOrGoHome();
}

void CallScreenState::popOrGoHome()
{
    // One leave per screen: later triggers (the end timer, a snapshot
    // without call, the back control) find it gone.
    if (m_left || !m_shown)
        return;
    m_left = true;
    if (m_leaveTimer) {
        Clock::instance().cancel(*m_leaveTimer);
    }
    if (!m_router)
        return;
    if (m_router->hasLockPage()) {
        // Going to the conversation would replace the stack and drop the
        // PIN lock page that waits under the call screen: only the call
        // screen goes.
        if (m_router->isOnCallRoute())
            m_router->pop();
        return;
    }
    if (m_peerUidText) {
        m_router->go(QStringLiteral("/conversations/") + *m_peerUidText);
    } else if (m_router->isOnCallRoute()) {
        m_router->pop();
    } else if (!m_router->hasCallPage()) {
        m_router->go(QStringLiteral("/conversations"));
    }
}

QCoro::Task<void> CallScreenState::handleBack()
{
    QPointer<CallScreenState> self(this);
    try {
        const QVariant answer = co_await channel().invokeMethod(QStringLiteral("openAppFromCall"));
        if (!self || !self->m_shown || !answer.toBool())
            co_return;
        self->m_openedWhileLocked = false;
        emit self->changed();
    } catch (...) {
        if (!self || !self->m_shown)
            co_return;
    }
    co_await self->navigateBack();
}

void CallScreenState::applicationResumed()
{
    if (!m_awaitingUnlock)
        return;
    QPointer<CallScreenState> self(this);
    DetachedTask::start([](QPointer<CallScreenState> self, MethodChannel channel) -> QCoro::Task<void> {
        try {
            const QVariant locked = co_await channel.invokeMethod(QStringLiteral("isDeviceLocked"));
            if (!self || !self->m_shown || !self->m_awaitingUnlock || locked.toBool())
                co_return;
        } catch (...) {
            if (!self || !self->m_shown)
                co_return;
        }
        self->m_awaitingUnlock = false;
        self->m_openedWhileLocked = false;
        self->popOrGoHome();
    }(self, channel()));
}

} // namespace mervanta

#include "moc_call_screen_state.cpp"
