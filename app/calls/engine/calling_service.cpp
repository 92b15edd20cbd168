/*
 * Follows the phone stream of the open session and turns each snapshot into the in-call flag,
 * device lists, video state and call log. A snapshot is first stored as the latest phone state, on
 * which calls and device choices act, and then either ends the current call or moves it on through
 * a per-call session that remembers which set-ups ran. Opening the core session subscribes;
 * closing it runs teardown(), which raises a generation number so that older waiting work can tell
 * it is stale. A phone stream that fails is reopened after a growing delay.
 */
#include "app/calls/engine/calling_service.h"

#include "api/app/app.h"
#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/async/stream_state.h"
#include "api/calls/phone_state_calls.h"
#include "api/codec/enum_traits.h"
#include "api/contacts/contact_calls.h"
#include "api/devices/audio_device_calls.h"
#include "api/devices/audio_device_choice.h"
#include "api/devices/video_device_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace mervanta {

namespace {

const QString kScreen = QStringLiteral("audio_call");

void logCall(const QString& event, const std::optional<QString>& screen = std::nullopt,
             const OrderedJsonMap& details = {})
{
    LogService::instance().logEvent(event, LogCategory::callEvent, screen, details);
}

QString directionText(CallDirection direction)
{
    return direction == CallDirection::incoming ? QStringLiteral("incoming") : QStringLiteral("outgoing");
}

QVariant aliasValue(const CallInfo& info)
{
    return info.peer.alias ? QVariant(*info.peer.alias) : QVariant();
}

QString variantName(const CallState& state)
{
    return QString::fromLatin1(CallState::variantNames[state.value.index()]);
}

// The phone stream of the session mapped to each snapshot's audio devices.
Stream<QList<AudioDevice>> sessionAudioDevices()
{
    const std::optional<Messaging> messaging = App::messaging();
    // Thrown while the stream is being opened, so it reaches the caller of
    // startAudioDeviceMonitoring and not the listener's error callback.
    if (!messaging)
        throw StateError(QStringLiteral("No session handle for the audio devices"));
    return phoneAudioDevices(*messaging);
}

} // namespace

Stream<QList<AudioDevice>> phoneAudioDevices(const Messaging& messaging)
{
    auto mapped = StreamState<QList<AudioDevice>>::create();
    // The callbacks hold the mapped stream weakly because its cancel hook owns the source
    // subscription, which owns the callbacks. A strong pointer here would close that ring and keep
    // all of them alive.
    const std::weak_ptr<StreamState<QList<AudioDevice>>> weak = mapped;
    auto source = std::make_shared<StreamSubscription>(MessagingCalls::phone(messaging).listen(
        [weak](PhoneState state) {
            if (auto target = weak.lock())
                target->addItem(PhoneStateCalls::audioDevices(state));
        },
        [weak](std::exception_ptr failure) {
            if (auto target = weak.lock())
                target->addError(std::move(failure));
        },
        [weak] {
            if (auto target = weak.lock())
                target->close();
        }));
    // Cancelling the mapped stream also ends the phone listener behind it.
    mapped->setCancelHook([source] { source->cancel(); });
    return Stream<QList<AudioDevice>>(std::move(mapped));
}

void printCall(const QString& label, const CallSecureState* secureState)
{
    logCall(QStringLiteral("phone_call_log"), std::nullopt,
            {{QStringLiteral("label"), label},
             {QStringLiteral("fingerprint"), secureState ? secureState->logText() : QString()}});
}

CallingService::CallingService(QObject* parent) : QObject(parent), m_audioDeviceSource(&sessionAudioDevices) {}

CallingService& CallingService::instance()
{
    // Lives as long as the process, like the core service it follows.
    static CallingService* const service = [] {
        auto* made = new CallingService;
        // Runs inside the static's initialiser, so the first caller already gets a service tied to
        // the core. Code reached from here must not call instance(), as re-entering the
        // initialiser is undefined behaviour.
        made->followCore();
        return made;
    }();
    return *service;
}

void CallingService::followCore()
{
    CoreService& core = CoreService::instance();
    core.addSessionOpenedHook([this] { return initCallingService(); });
    connect(&core, &CoreService::sessionClosing, this, &CallingService::teardown);
    connect(&core, &CoreService::resetForTestDone, this, [this] { setInCall(false); });
    // A session that opened before this service existed ran no hook of ours, so its set-up is
    // started directly.
    if (core.session())
        DetachedTask::start(initCallingService());
}

void CallingService::setInCall(bool inCall)
{
    if (inCall == m_inCall)
        return;
    m_inCall = inCall;
    emit isInCallChanged();
}

void CallingService::setVideoMuted(bool muted)
{
    if (muted == m_videoMuted)
        return;
    m_videoMuted = muted;
    emit videoMutedChanged();
}

void CallingService::setAudioDevices(QList<AudioDevice> devices)
{
    // Every new list counts as a change.
    m_audioDevices = std::move(devices);
    emit audioDevicesChanged();
}

void CallingService::setCurrentVideoDeviceId(std::optional<int64_t> id)
{
    if (id == m_currentVideoDeviceId)
        return;
    m_currentVideoDeviceId = id;
    emit currentVideoDeviceIdChanged();
}

QCoro::Task<void> CallingService::initCallingService()
{
    if (!App::messaging())
        throw StateError(QStringLiteral("No session handle for the calling service"));
    startAudioDeviceMonitoring();
    subscribePhone();
    co_return;
}

void CallingService::subscribePhone()
{
    // Checked here as well because the retry timer calls this method without going through
    // initCallingService.
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging)
        throw StateError(QStringLiteral("No session handle for the calling service"));
    QPointer<CallingService> self(this);
    m_phone = MessagingCalls::phone(*messaging).listen(
        [self](PhoneState phone) {
            if (!self)
                return;
            // A snapshot shows that the stream works again, so the next failure starts from the
            // short wait.
            self->m_phoneRetry = kPhoneRetryFirst;
            // Snapshots are not queued: a later one may be handled while an earlier one still
            // waits in its video set-up.
            DetachedTask::start(self->handlePhoneState(std::move(phone)));
        },
        [self](std::exception_ptr failure) {
            if (self)
                self->onPhoneError(std::move(failure));
        });
}

void CallingService::onPhoneError(std::exception_ptr failure)
{
    // A core stream ends at its first error: without a new stream the session
    // would see no call, incoming ones included, until the next sign-in. Open
    // it again after a back-off that grows while the errors go on.
    m_phone.reset();
    const std::chrono::milliseconds wait = m_phoneRetry;
    // The current wait is taken before doubling, so the first failure waits kPhoneRetryFirst, the
    // second twice that, and so on up to kPhoneRetryMax.
    m_phoneRetry = std::min(m_phoneRetry * 2, kPhoneRetryMax);
    LogService::instance().logEvent(
        QStringLiteral("phone_stream_error"), LogCategory::error, std::nullopt,
        {{QStringLiteral("error"), failureText(failure)}, {QStringLiteral("retryInMs"), qint64(wait.count())}});
    const quint64 generation = m_generation;
    m_phoneRetryTimer = Clock::instance().singleShot(wait, this, [this, generation] {
        m_phoneRetryTimer.reset();
        // The session may have closed during the wait, or a new one may have subscribed already. A
        // second listener would handle each snapshot twice.
        if (generation != m_generation || m_phone)
            return;
        try {
            subscribePhone();
        } catch (const std::exception& error) {
            // A timer callback has no caller to pass the exception to, so it ends as a debug line.
            qDebug().noquote() << "Phone stream not reopened:" << failureText(error);
        }
    });
}

void CallingService::teardown()
{
    // Raised first, so that followCall and the retry timer, which compare it with the value they
    // took earlier, stop once they resume.
    ++m_generation;
    stopAudioDeviceMonitoring();
    if (m_phone) {
        m_phone->cancel();
        m_phone.reset();
    }
    if (m_phoneRetryTimer) {
        Clock::instance().cancel(*m_phoneRetryTimer);
        m_phoneRetryTimer.reset();
    }
    m_phoneRetry = kPhoneRetryFirst;
    m_latestPhone.reset();
    m_session.reset();
    m_audioRoute = CallAudioRoute();
    // The flags drop after the phone state and session are gone, so a slot reacting to their
    // signals finds no trace of the old call.
    setInCall(false);
    setCurrentVideoDeviceId(std::nullopt);
    setVideoMuted(false);
}

QCoro::Task<void> CallingService::callPeer(Contact contact)
{
    logCall(QStringLiteral("call_initiated"), std::nullopt,
            {{QStringLiteral("peerAlias"), ContactCalls::display(contact)}});
    // Holds before the first snapshot and after teardown. The in-call flag is not raised here;
    // that is left to the snapshots of the new call.
    if (!m_latestPhone)
        throw StateError(QStringLiteral("No phone state to place the call on"));
    PhoneStateCalls::makeCall(*m_latestPhone, contact);
    co_return;
}

void CallingService::selectAudioDevice(const AudioDevice& device)
{
    logCall(QStringLiteral("call_audio_device_selected"), kScreen,
            {{QStringLiteral("device"), AudioDeviceCalls::name(device)},
             {QStringLiteral("kind"), enumText(AudioDeviceCalls::kind(device))}});
    // Unlike callPeer, a choice made without a phone state is dropped and not reported as an
    // error.
    if (!m_latestPhone) {
        qDebug().noquote() << "selectAudioDevice: no active phone state";
        return;
    }
    PhoneStateCalls::selectDevice(*m_latestPhone, device);
}

void CallingService::startAudioDeviceMonitoring()
{
    // Called at session start and again by each audio set-up. The check makes repeats harmless,
    // and after endSession has stopped the monitoring the next call starts it again.
    if (m_devices)
        return;
    QPointer<CallingService> self(this);
    m_devices = m_audioDeviceSource().listen(
        [self](QList<AudioDevice> devices) {
            if (self)
                self->setAudioDevices(std::move(devices));
        },
        [](std::exception_ptr failure) {
            qDebug().noquote() << "Error monitoring audio devices:" << failureText(failure);
        });
}

void CallingService::stopAudioDeviceMonitoring()
{
    if (m_devices) {
        m_devices->cancel();
        m_devices.reset();
    }
    // Runs even without a subscription, and signals even when the list was already empty, since
    // setAudioDevices does not compare.
    setAudioDevices({});
}

void CallingService::startNewSession(const QString& callId)
{
    // Replaces the earlier session with all its flags; the camera id and mute state below belong
    // to that earlier call and go with it.
    m_session.emplace(callId);
    setCurrentVideoDeviceId(std::nullopt);
    setVideoMuted(false);
    logCall(QStringLiteral("call_session_reset"), std::nullopt, {{QStringLiteral("callId"), callId}});
}

void CallingService::ensureSessionFor(const QString& callId)
{
    if (shouldStartNewSession(m_session, callId))
        startNewSession(callId);
}

bool CallingService::endSession()
{
    // Returns true once per end. Repeated disconnected or empty snapshots get false, which keeps
    // the callers from logging the same end twice.
    if (!m_session || m_session->ended)
        return false;
    m_session->ended = true;
    m_session->ringingInitialized = false;
    stopAudioDeviceMonitoring();
    return true;
}

QCoro::Task<void> CallingService::handlePhoneState(PhoneState phone)
{
    // Taken before anything waits: a snapshot handled after the service was
    // reset stops at its next wait.
    const quint64 generation = m_generation;
    const std::optional<CallState> state = recordPhoneState(phone);
    if (!state || std::holds_alternative<CallState::Disconnected>(state->value)) {
        endCallOf(state);
        co_return;
    }
    co_await followCall(*state, generation);
}

std::optional<CallState> CallingService::recordPhoneState(const PhoneState& phone)
{
    const bool hasCall = PhoneStateCalls::hasCall(phone);
    std::optional<CallState> state;
    // Without a call the state stays empty; handlePhoneState takes that as an end, just like a
    // disconnected state.
    if (hasCall)
        state = PhoneStateCalls::state(phone);
    logCall(QStringLiteral("phone_state_changed"), std::nullopt,
            {{QStringLiteral("hasCall"), hasCall},
             {QStringLiteral("state"), state ? variantName(*state) : QStringLiteral("no_call")}});
    // Stored before the call is followed, because the audio and video set-ups select their devices
    // on this snapshot.
    m_latestPhone = phone;
    const std::optional<AudioDevice> current = PhoneStateCalls::currentAudioDevice(phone);
    // No call passes an empty id, which clears the remembered route. A call without a current
    // device passes no kind, which keeps it.
    m_audioRoute.report(state ? std::optional<QString>(state->callInfo().callId) : std::nullopt,
                        current ? std::optional<DeviceKind>(AudioDeviceCalls::kind(*current)) : std::nullopt);
    return state;
}

void CallingService::endCallOf(const std::optional<CallState>& state)
{
    if (state) {
        // Cannot throw: handlePhoneState passes either no state or a disconnected one.
        const auto& ended = std::get<CallState::Disconnected>(state->value);
        setInCall(false);
        setCurrentVideoDeviceId(std::nullopt);
        if (endSession()) {
            const QString status = enumText(ended.endStatus);
            logCall(QStringLiteral("call_disconnected"), kScreen,
                    {{QStringLiteral("endStatus"), status},
                     {QStringLiteral("direction"), directionText(ended.callInfo.direction)}});
            printCall(status + QStringLiteral(" disconnected"), &ended.secureState);
        }
        return;
    }
    // The call went without a disconnected state: clean up.
    if (m_inCall)
        setInCall(false);
    // After a disconnected snapshot the session is already marked ended, so the empty snapshot
    // that follows logs nothing. The forced clean-up is logged when a followed call vanishes
    // directly.
    if (endSession()) {
        logCall(QStringLiteral("call_forced_cleanup"), kScreen);
        printCall(QStringLiteral("forced_cleanup disconnected"), nullptr);
    }
}

QCoro::Task<void> CallingService::followCall(CallState state, quint64 generation)
{
    QPointer<CallingService> self(this);
    // The pointer is tested first because reading the generation needs a living service.
    const auto gone = [&] { return !self || self->m_generation != generation; };

    const CallInfo info = state.callInfo();
    ensureSessionFor(info.callId);
    // A live snapshot under the same id reopens an ended session, so that its next end is handled
    // and logged again.
    m_session->ended = false;

    // The cases are positions in the CallState variant, here and in logCallProgress; reordering
    // its alternatives would send states to the wrong branch.
    switch (state.value.index()) {
    case 0: // contacting
        setInCall(true);
        initializeAudioForCall();
        logCall(QStringLiteral("call_contacting"), kScreen,
                {{QStringLiteral("direction"), directionText(info.direction)},
                 {QStringLiteral("peerAlias"), aliasValue(info)}});
        printCall(QStringLiteral("contacting"), nullptr);
        // Contacting logs its own progress and returns, which leaves the video set-up to a later
        // state.
        co_return;
    case 1: // ringing
        enterRinging(info);
        break;
    case 2: // connecting
    case 3: // securing
    case 4: // confirmed
    case 5: // reconnecting
        setInCall(true);
        break;
    default:
        co_return;
    }
    // The first video snapshot may wait here for a camera. A later one finds the set-up marked as
    // done and passes straight through, so its log entry can come first.
    co_await maybeInitVideo(info);
    if (gone())
        co_return;
    logCallProgress(state, info);
}

void CallingService::enterRinging(const CallInfo& info)
{
    logCall(QStringLiteral("call_state_ringing"), std::nullopt,
            {{QStringLiteral("isInCall"), m_inCall},
             {QStringLiteral("isVideoCall"), info.isVideoCall},
             {QStringLiteral("ringingInit"), m_session->ringingInitialized}});
    if (!m_inCall) {
        logCall(QStringLiteral("set_in_call_true"));
        setInCall(true);
    }
    // Set before anything waits, so the set-up runs once per session
    // however the runs of later snapshots interleave with this one.
    if (!m_session->ringingInitialized) {
        m_session->ringingInitialized = true;
        // Calls that pass through the contacting state get their audio set-up there, so ringing
        // does it for incoming ones alone.
        if (info.direction == CallDirection::incoming)
            initializeAudioForCall();
    }
}

void CallingService::logCallProgress(const CallState& state, const CallInfo& info)
{
    switch (state.value.index()) {
    case 1: // ringing
        logCall(QStringLiteral("call_ringing"), kScreen,
                {{QStringLiteral("direction"), directionText(info.direction)},
                 {QStringLiteral("peerAlias"), aliasValue(info)}});
        printCall(QStringLiteral("ringing"), nullptr);
        break;
    case 2: // connecting
        logCall(QStringLiteral("call_connecting"), kScreen);
        printCall(QStringLiteral("connecting"), nullptr);
        break;
    case 3: // securing
        logCall(QStringLiteral("call_securing"), kScreen);
        printCall(QStringLiteral("securing"), nullptr);
        break;
    case 4: { // confirmed
        // Dereferenced without a check, so a confirmed or reconnecting state must carry a secure
        // state. The local copy keeps the pointer given to printCall valid.
        const CallSecureState secure = *state.secureState();
        logCall(QStringLiteral("call_confirmed"), kScreen,
                {{QStringLiteral("secureState"), QString::fromLatin1(CallSecureState::variantNames[secure.value.index()])},
                 {QStringLiteral("isVideoCall"), info.isVideoCall}});
        printCall(QStringLiteral("confirmed"), &secure);
        break;
    }
    case 5: { // reconnecting
        const CallSecureState secure = *state.secureState();
        logCall(QStringLiteral("call_reconnecting"), kScreen);
        printCall(QStringLiteral("reconnecting"), &secure);
        break;
    }
    default:
        break;
    }
}

void CallingService::initializeAudioForCall()
{
    startAudioDeviceMonitoring();
    initializeDesktopAudioDevices();
}

void CallingService::initializeDesktopAudioDevices()
{
    // A failure to choose a device is written to the debug output and goes no further, so the
    // call's remaining steps still run.
    try {
        if (!m_latestPhone)
            return;
        // A device already in use is left alone; the automatic choice is for a call that has none.
        if (PhoneStateCalls::currentAudioDevice(*m_latestPhone))
            return;
        const QList<AudioDevice> devices = PhoneStateCalls::audioDevices(*m_latestPhone);
        QList<DeviceKind> kinds;
        for (const AudioDevice& device : devices)
            kinds << AudioDeviceCalls::kind(device);
        // The kinds are in the same order as the devices, so one index serves both: a pick of 1
        // means devices[1] of kind kinds[1].
        const std::optional<qsizetype> index = AudioDeviceChoice::pick(kinds);
        if (!index)
            return;
        const AudioDevice& device = devices[*index];
        PhoneStateCalls::selectDevice(*m_latestPhone, device);
        logCall(QStringLiteral("desktop_audio_device_selected"), std::nullopt,
                {{QStringLiteral("device"), AudioDeviceCalls::name(device)},
                 {QStringLiteral("kind"), enumText(kinds[*index])}});
    } catch (const std::exception& error) {
        qDebug().noquote() << "Error initializing desktop audio devices:" << failureText(error);
    }
}

QCoro::Task<void> CallingService::maybeInitVideo(CallInfo info)
{
    if (!m_session || !info.isVideoCall || m_session->videoInitialized)
        co_return;
    // Marked before the wait, so a snapshot arriving meanwhile does not start a second set-up. A
    // failed set-up is not tried again within the same session.
    m_session->videoInitialized = true;
    co_await initializeVideoForCall();
}

// Waits for whichever comes first: a list with a camera in it, the stream's error or end, or the
// time limit. Empty lists are passed over, since cameras may still turn up, and a timeout gives an
// empty list and not an error.
QCoro::Task<QList<VideoDevice>> CallingService::firstCameras(std::chrono::milliseconds wait)
{
    auto found = Completer<QList<VideoDevice>>::create();
    StreamSubscription cameras = App::videoDevices().listen(
        [found](QList<VideoDevice> list) {
            if (!list.isEmpty())
                found->complete(std::move(list));
        },
        [found](std::exception_ptr failure) { found->fail(std::move(failure)); },
        [found] { found->fail(std::make_exception_ptr(StateError(QStringLiteral("No element")))); });
    const Clock::TimerId timer = Clock::instance().singleShot(wait, this, [found] { found->complete({}); });
    std::exception_ptr failure;
    QList<VideoDevice> list;
    try {
        list = co_await found->wait();
    } catch (...) {
        // Kept and rethrown further down, so that the timer and the camera listener are released
        // on failure as well as on success.
        failure = std::current_exception();
    }
    Clock::instance().cancel(timer);
    cameras.cancel();
    if (failure)
        std::rethrow_exception(failure);
    co_return list;
}

QCoro::Task<void> CallingService::initializeVideoForCall()
{
    QPointer<CallingService> self(this);
    try {
        const QList<VideoDevice> cameras = co_await firstCameras(kCameraWait);
        if (!self)
            co_return;
        // An empty list means that no camera appeared within the time limit.
        if (cameras.isEmpty()) {
            logCall(QStringLiteral("video_init_no_devices"));
            co_return;
        }
        const VideoDevice& device = cameras.first();
        const int64_t id = VideoDeviceCalls::id(device);
        const QString name = VideoDeviceCalls::name(device);
        if (!m_latestPhone)
            throw StateError(QStringLiteral("No phone state to select the camera on"));
        co_await PhoneStateCalls::selectVideo(*m_latestPhone, device).first();
        if (!self)
            co_return;
        // Published after the selection has answered, so a failed selection leaves the previous id
        // in place.
        setCurrentVideoDeviceId(id);
        logCall(QStringLiteral("video_initialized"), std::nullopt, {{QStringLiteral("device"), name}});
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        qDebug().noquote() << "Error initializing video for call:" << failureText(error);
        logCall(QStringLiteral("video_init_error"), std::nullopt, {{QStringLiteral("error"), failureText(error)}});
    }
}

QCoro::Task<void> CallingService::toggleVideoMuted()
{
    QPointer<CallingService> self(this);
    // Decided before the first wait: two quick toggles compute from the same
    // value.
    const bool muting = !m_videoMuted;
    try {
        std::optional<VideoDevice> device;
        if (muting) {
            // Has to be saved before the switch, which overwrites the current id with that of the
            // muted device. With camera 7 in use, muting stores 7 and unmuting looks for 7 again.
            if (m_session)
                m_session->preMuteVideoDeviceId = m_currentVideoDeviceId;
            device = App::mutedVideoDevice();
        } else {
            // Takes the first list as it comes, even an empty one, unlike firstCameras, which
            // waits for a camera.
            const QList<VideoDevice> cameras = co_await App::videoDevices().first();
            if (!self)
                co_return;
            if (cameras.isEmpty()) {
                logCall(QStringLiteral("call_video_unmute_no_devices"));
                co_return;
            }
            const std::optional<int64_t> remembered
                = m_session ? m_session->preMuteVideoDeviceId : std::optional<int64_t>();
            // The first camera is the fallback when nothing was remembered or the remembered
            // camera is no longer listed.
            device = cameras.first();
            for (const VideoDevice& camera : cameras) {
                if (remembered && VideoDeviceCalls::id(camera) == *remembered) {
                    device = camera;
                    break;
                }
            }
        }
        const int64_t id = VideoDeviceCalls::id(*device);
        if (!m_latestPhone)
            throw StateError(QStringLiteral("No phone state to select the video device on"));
        co_await PhoneStateCalls::selectVideo(*m_latestPhone, *device).first();
        if (!self)
            co_return;
        // Both values change after the device switch has answered, so an error on the way leaves
        // the shown mute state as it was.
        setCurrentVideoDeviceId(id);
        setVideoMuted(muting);
        logCall(QStringLiteral("call_video_mute_toggle"), kScreen, {{QStringLiteral("muted"), muting}});
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        qDebug().noquote() << "Error toggling video mute:" << failureText(error);
        logCall(QStringLiteral("call_video_mute_toggle_error"), std::nullopt,
                {{QStringLiteral("error"), failureText(error)}});
    }
}

} // namespace mervanta

#include "moc_calling_service.cpp"
