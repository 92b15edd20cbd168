// The call screen's state: its source, its start, each phone snapshot with
// the call's timers, and the peer and the participants it follows. What the
// screen shows, its controls and back, and its video views are in
// call_screen_*.cpp.

#include "app/calls/states/call_screen_state.h"

#include "app/calls/states/call_screen_detail.h"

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

namespace call_screen_detail {

// Both hooks are shared by all call screens of the process. The source is read once, when a screen
// is completed; the messenger lookup is asked at each use of the channel.
std::optional<CallScreenState::Source> s_callScreenTestSource;
std::function<ChannelMessenger*(QObject*)> s_callScreenMessengerLookup;

const QString kCallScreenLogName = QStringLiteral("audio_call");
const QString kIncomingCallLogName = QStringLiteral("incoming_call");

void logCallScreenEvent(const QString& event, const QString& screen, const OrderedJsonMap& details)
{
    LogService::instance().logEvent(event, LogCategory::callEvent, screen, details);
}

// Builds the source from the open session and throws a StateError without one, which
// componentComplete reports. The contact list is captured by value, so later contact lookups do
// not go through the session pointer.
CallScreenState::Source callScreenSessionSource()
{
    CoreService& core = CoreService::instance();
    MessagingSession* session = core.session();
    if (!session)
        throw StateError(QStringLiteral("The call screen needs an open session"));
    const ContactList contacts = session->contactList();
    return {
        [] {
            // The handle is fetched when the stream is asked for, not when the source is built, so
            // a session closed in between gives a StateError here.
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

// The switch has no default, so the compiler can warn when a new status lacks a key; the empty
// string after it covers values outside the enum.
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
    // Cleared first, so that callbacks still under way see a screen that is no longer shown and
    // stop.
    m_shown = false;
    if (m_wakeToken)
        DisplayWakeLock::instance().release(*m_wakeToken);
    // A screen that never started has set no handler, and asking for its channel could create a
    // messenger just to clear it.
    if (m_started) {
        // An exception that left a destructor would end the program.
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
    // Affects screens completed from now on, as a started screen keeps its own copy. An empty
    // value brings back the session's source.
    s_callScreenTestSource = std::move(source);
}

void CallScreenState::setMessengerLookup(std::function<ChannelMessenger*(QObject*)> lookup)
{
    s_callScreenMessengerLookup = std::move(lookup);
}

// Whole seconds are cut, not rounded: 65999 ms gives 65 s and "01:05". 3725000 ms gives 3725 s, so
// 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds, shown as "01:02:05". The hours appear
// only from one hour on and may grow past two digits.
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

// QML calls this once the initial properties are set, so the start waits for it instead of running
// in the constructor.
void CallScreenState::componentComplete()
{
    // A language change rebuilds the participants, because the label of the user's own tile is
    // stored in the list.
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
    // Before the start, or with a source that names no service, the application's service is used,
    // so the display getters can be called at any time.
    return m_source && m_source->calling ? *m_source->calling : CallingService::instance();
}

MethodChannel CallScreenState::channel()
{
    ChannelMessenger* messenger = s_callScreenMessengerLookup ? s_callScreenMessengerLookup(this) : nullptr;
    if (!messenger) {
        // Made at first need and kept, so that the handler set in start and the later calls share
        // one messenger.
        if (!m_ownMessenger)
            m_ownMessenger = std::make_unique<ChannelMessenger>();
        messenger = m_ownMessenger.get();
    }
    return MethodChannel(QString::fromLatin1(channelName), *messenger);
}

// Runs once per screen. The source is stored first because calling() reads it, and the phone
// stream is opened last.
void CallScreenState::start(const Source& source)
{
    if (m_started)
        return;
    m_started = true;
    m_source = source;
    m_wakeToken = DisplayWakeLock::instance().acquire(QStringLiteral("A call is shown"));
    DetachedTask::start(askDeviceLocked());
    QPointer<CallScreenState> self(this);
    // The platform gets an empty answer at once; handleBack runs detached and may still be waiting
    // for its own platform call.
    channel().setMethodCallHandler([self](const QString& method, const QVariant&) -> QCoro::Task<QVariant> {
        if (self && method == QLatin1String("handleBack"))
            DetachedTask::start(self->handleBack());
        co_return QVariant();
    });
    CallingService& service = calling();
    connect(&service, &CallingService::currentVideoDeviceIdChanged, this, &CallScreenState::videoChanged);
    connect(&service, &CallingService::currentVideoDeviceIdChanged, this, &CallScreenState::onVideoDeviceChanged);
    connect(&service, &CallingService::videoMutedChanged, this, &CallScreenState::videoChanged);
    // The button depends on the device list, and so do the rows of an open panel, which
    // panelDevices builds anew at each read.
    connect(&service, &CallingService::audioDevicesChanged, this, [this] {
        emit audioOutputChanged();
        if (m_panelOpen)
            emit panelChanged();
    });
    // Listening comes last, so that the first snapshot finds the channel handler and the service
    // connections in place.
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
        // The screen may have been destroyed during the wait, so self is tested before any member
        // is touched. The flag makes navigateBack ask about the lock again before it leaves.
        if (self && self->m_shown && answer.toBool()) {
            self->m_openedWhileLocked = true;
            emit self->changed();
        }
    } catch (...) {
        // No call window: the device counts as unlocked.
    }
}

// Defers the action to a later turn of the event loop, after the current handler has returned; it
// does not wait for a painted frame. The action is dropped when the screen is gone or has left by
// then, so it may capture this.
void CallScreenState::afterFrame(std::function<void()> action)
{
    QPointer<CallScreenState> self(this);
    QTimer::singleShot(0, this, [self, action = std::move(action)] {
        if (self && self->m_shown && !self->m_left)
            action();
    });
}

// Takes in one snapshot: the call state first, then the peer, the timers and the participants, and
// the signals at the end. It runs for each snapshot, so every step that starts something has its
// own guard against a second start.
void CallScreenState::onSnapshot(PhoneState phone)
{
    m_hasSnapshot = true;
    // Kept even when the snapshot has no call; the commands act on the snapshot stored here.
    m_phone = phone;
    if (!PhoneStateCalls::hasCall(phone)) {
        m_state.reset();
        emit changed();
        afterFrame([this] { DetachedTask::start(navigateBack()); });
        return;
    }
    m_state = PhoneStateCalls::state(phone);
    // These references point into m_state, so it must not be replaced before this method ends.
    const CallState& state = *m_state;
    const CallInfo& info = state.callInfo();
    if (info.peer.uid) {
        // Not cleared by later snapshots without a peer or a call, so popOrGoHome can still go to
        // the peer's conversation after the call.
        m_peerUidText = info.peer.uid->toString();
        watchPeerContact(*info.peer.uid);
    }
    // Reconnecting counts as connected, so a short loss of the connection does not stop the
    // controls from hiding.
    m_isConnected = isCallPhase(state, kPhaseConfirmed) || isCallPhase(state, kPhaseReconnecting);
    // Done once, at the first connected snapshot of a video call. Without the flag each snapshot
    // would show the controls again and restart their time.
    if (info.isVideoCall && m_isConnected && !m_hideTimerArmed) {
        m_hideTimerArmed = true;
        afterFrame([this] { resetHideTimer(); });
    }
    // Only the first disconnected snapshot starts the wait; later ones neither prolong it nor
    // start another.
    if (isCallPhase(state, kPhaseDisconnected) && !m_leaveTimer) {
        QPointer<CallScreenState> self(this);
        m_leaveTimer = Clock::instance().singleShot(m_endedByUser ? leaveAfterUser : leaveAfterPeer, this, [self] {
            if (self && self->m_shown)
                DetachedTask::start(self->navigateBack());
        });
    }
    if (isCallPhase(state, kPhaseConfirmed) && !m_durationTimer) {
        // The call's own start is preferred, so a screen opened 90 seconds into a call begins at
        // "01:30"; without one the count begins now.
        const QDateTime start = state.start().value_or(Clock::instance().now());
        // Marks the timer as started, so that later snapshots do not start
        // another before the frame.
        m_durationTimer = 0;
        afterFrame([this, start] { startDurationTimer(start); });
    }
    // Reconnecting keeps the duration running. In other phases the timer stops, but the last
    // elapsed text stays.
    if (!isCallPhase(state, kPhaseConfirmed) && !isCallPhase(state, kPhaseReconnecting))
        cancelDurationTimer();
    refreshParticipants();
    if (info.isVideoCall && calling().hasVideoDevice())
        ensureVideoViews();
    // Sent after all members are updated, so that views reading several of them see one and the
    // same snapshot.
    emit changed();
    emit audioOutputChanged();
    emit videoViewsChanged();
}

void CallScreenState::startDurationTimer(const QDateTime& start)
{
    // Also removes the 0 that onSnapshot stored as a mark, before tickDuration stores a real timer
    // id.
    cancelDurationTimer();
    m_durationStart = start;
    tickDuration();
}

void CallScreenState::tickDuration()
{
    // Worked out from the start time at each tick instead of counted up, so a late tick loses no
    // time. A start ahead of the local clock would give a negative span and is shown as "00:00".
    const qint64 ms = std::max<qint64>(0, m_durationStart.msecsTo(Clock::instance().now()));
    const QString text = formatDuration(std::chrono::milliseconds(ms));
    if (text != m_elapsedText) {
        m_elapsedText = text;
        emit elapsedTextChanged();
    }
    QPointer<CallScreenState> self(this);
    // Each tick arms the next one, so the chain ends as soon as one tick finds the screen gone or
    // the timer cancelled.
    m_durationTimer = Clock::instance().singleShot(std::chrono::seconds(1), this, [self] {
        if (self && self->m_shown && self->m_durationTimer)
            self->tickDuration();
    });
}

void CallScreenState::cancelDurationTimer()
{
    if (m_durationTimer) {
        // 0 is onSnapshot's mark for a start still to come; the clock has no timer to cancel for
        // it.
        if (*m_durationTimer != 0)
            Clock::instance().cancel(*m_durationTimer);
        m_durationTimer.reset();
    }
}

void CallScreenState::watchPeerContact(const Uid& uid)
{
    const QString text = uid.toString();
    // Each snapshot with a peer comes through here, so a peer already watched must not be
    // subscribed again.
    if (m_watchedPeerUid == text)
        return;
    m_watchedPeerUid = text;
    // The old stream is dropped before the new one opens, so that a former peer's contact cannot
    // overwrite the new peer's details.
    m_peerContactSubscription.reset();
    QPointer<CallScreenState> self(this);
    try {
        m_peerContactSubscription = m_source->contact(uid).listen(
            [self](Contact contact) {
                if (!self || !self->m_shown)
                    return;
                const QStringList aliases = ContactCalls::aliases(contact);
                self->m_peerName = contactShownName(contact);
                self->m_peerUsername = getContactUsername(aliases).value_or(QString());
                self->m_peerEmail = getContactEmail(aliases).value_or(QString());
                self->m_peerMainAlias = ContactCalls::mainAlias(contact);
                self->m_peerMessagingAllowed = ContactCalls::sendMessageAllowed(contact);
                self->m_peerHasFingerprint = ContactCalls::fingerprint(contact).has_value();
                // The group layout follows from the contact's type, not from the snapshot.
                self->m_isGroupCall = ContactCalls::contactType(contact) == ContactType::group;
                // Moved last, as the lines above still read the contact.
                self->m_peerContact = std::move(contact);
                emit self->peerContactChanged();
                emit self->changed();
            },
            [](std::exception_ptr) {});
    } catch (...) {
        // Reached when the stream cannot be opened. Errors that arrive on an open stream are
        // ignored, and the details last received stay.
        reportUncaught(std::current_exception());
    }
}

// Rebuilds the whole list from the latest snapshot and the names received so far. It runs at each
// snapshot with a call, when a participant's contact arrives and when the language changes;
// without a snapshot, call state or source the list becomes empty.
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
            // The user's own tile takes its label from the catalogue and needs no contact stream.
            if (!self)
                followParticipant(member.uid);
            // Until the contact arrives, another participant has an empty name and hasContact
            // false; followParticipant then stores the name and rebuilds the list.
            list.append(QVariantMap{{QStringLiteral("uid"), uid},
                                    {QStringLiteral("active"), member.active},
                                    {QStringLiteral("muted"), member.muted},
                                    {QStringLiteral("self"), self},
                                    {QStringLiteral("hasContact"), self || m_participantNames.contains(uid)},
                                    {QStringLiteral("name"), self ? youText : m_participantNames.value(uid)}});
        }
    }
    // Compared by value, so a snapshot that changes no tile sends no signal and the views keep
    // theirs.
    if (list != m_participants) {
        m_participants = list;
        emit participantsChanged();
    }
}

// Opens one contact stream per uid, however many snapshots name the participant. The entry is not
// removed here when someone leaves, so the name is at hand if they return.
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
                          // Keyed by the uid's text, as in refreshParticipants, which looks the
                          // name up under the same key.
                          self->m_participantNames.insert(text, contactShownName(contact));
                          self->refreshParticipants();
                      },
                      [](std::exception_ptr) {})));
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

// Counts the tiles last built, the user's own included when it is active, so it changes together
// with participantsChanged.
int CallScreenState::activeParticipantCount() const
{
    int count = 0;
    for (const QVariant& entry : m_participants) {
        if (entry.toMap().value(QStringLiteral("active")).toBool())
            ++count;
    }
    return count;
}

} // namespace mervanta

#include "moc_call_screen_state.cpp"
