#pragma once

// The call kit: the plug-in's answer to the core library's incoming calls and
// its window onto the audio devices during a call. A reported call gets a
// balloon with the caller's name and a connection object; through any
// connection the core library follows the router's device list and selection
// and pins a device. Subscriptions and selections are the router's, so they
// are the same for every call. Qt-free.

#include "messaging_providers.h"
#include "plugin/audio/audio_router.h"
#include "plugin/entry/plain_mutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace messaging {

// The core library's kind of an offered device: combined when input and
// output belong to different physical devices, else by the output's form
// factor (speakers: loudspeaker; headphones or headset: headset; handset:
// earpiece; others: unspecified). Bluetooth is never reported.
uint32_t call_device_kind(const DuplexDevice& device);

// Where the call kit shows its balloons: the tray notifier's ShowBalloon
// (title, text, no click method or target; gives the balloon's id, 0 when
// none was shown) and RemoveBalloon (takes the balloon away only while it is
// the one shown last). Either may be empty: nothing is shown then.
struct CallBalloons {
    std::function<uint64_t(std::string_view title, std::string_view text)> show;
    std::function<void(uint64_t id)> remove;
};

// One call's balloon and caller name, shared by the call's connection and
// whatever still reports on it; the balloon goes with the last owner.
class CallNotification {
public:
    explicit CallNotification(CallBalloons balloons) : m_balloons(std::move(balloons)) {}
    ~CallNotification();
    CallNotification(const CallNotification&) = delete;
    CallNotification& operator=(const CallNotification&) = delete;

    // "Incoming call" with the caller's name (or "Incoming call" again).
    void show_incoming_call(const std::string& name);
    // Takes the balloon away at once; later calls take nothing away.
    void remove_balloon();
    void set_caller_name(const std::string& name);
    std::string caller_name() const;

private:
    CallBalloons m_balloons;
    mutable PlainMutex m_name_mutex;
    std::string m_name;
    std::atomic<uint64_t> m_balloon{0};
};

// One subscription to the router: its kind (0 device list, 1 selected
// device), the router's id and whether it is still active.
struct WinSubscription {
    uint32_t kind = 0;
    uint64_t id = 0;
    bool active = false;
};

// The core library's listeners, released through their own table when the
// last owner lets go (after any update to them has returned).
class AudioDeviceListListener {
public:
    explicit AudioDeviceListListener(MessagingCallKit_DeviceListListener* listener) : m_listener(listener) {}
    ~AudioDeviceListListener();
    AudioDeviceListListener(const AudioDeviceListListener&) = delete;
    AudioDeviceListListener& operator=(const AudioDeviceListListener&) = delete;
    void update(const std::vector<DuplexDevice>& devices);

private:
    MessagingCallKit_DeviceListListener* m_listener;
};

class SelectedAudioDeviceListener {
public:
    explicit SelectedAudioDeviceListener(MessagingCallKit_SelectedDeviceListener* listener) : m_listener(listener) {}
    ~SelectedAudioDeviceListener();
    SelectedAudioDeviceListener(const SelectedAudioDeviceListener&) = delete;
    SelectedAudioDeviceListener& operator=(const SelectedAudioDeviceListener&) = delete;
    void update(const std::optional<DuplexDevice>& device);

private:
    MessagingCallKit_SelectedDeviceListener* m_listener;
};

// One reported call: owns the core library's control (released with it) and
// shares the call's notification.
class WinCallKitConnection {
public:
    WinCallKitConnection(AudioRouter& router, MessagingCallKit_Control* control,
                         std::shared_ptr<CallNotification> notification);
    ~WinCallKitConnection();
    WinCallKitConnection(WinCallKitConnection&& other) noexcept;
    WinCallKitConnection& operator=(WinCallKitConnection&&) = delete;
    WinCallKitConnection(const WinCallKitConnection&) = delete;

    // A first byte of 0: the call no longer rings, its balloon goes.
    void update_call_state(const MessagingCallKit_CallState& state);
    // A new name is kept; the balloon already shown stays as it is.
    void update_caller_info(const MessagingCallKit_CallerInfo& info);
    // Subscribes the listener; it has had the current value when this returns.
    WinSubscription device_list(std::shared_ptr<AudioDeviceListListener> listener);
    WinSubscription selected_audio_device(std::shared_ptr<SelectedAudioDeviceListener> listener);
    // Pins the device's pair in the router; always true.
    bool select_audio_device(const DuplexDevice& device);

    const std::shared_ptr<CallNotification>& notification() const { return m_notification; }
    AudioRouter& router() const { return *m_router; }

private:
    AudioRouter* m_router;
    MessagingCallKit_Control* m_control;
    std::shared_ptr<CallNotification> m_notification;
};

// The service behind the registered object.
class WinCallKitService {
public:
    WinCallKitService(AudioRouter& router, CallBalloons balloons)
        : m_router(router), m_balloons(std::move(balloons))
    {
    }

    // Shows the call's balloon and hands its connection to `on_connection`
    // before returning; `on_end` is held until then and never called.
    void report_incoming_call(MessagingCallKit_Control* control, const MessagingCallKit_CallInfo& info,
                              const std::function<void(WinCallKitConnection)>& on_connection,
                              std::function<void()> on_end);

private:
    AudioRouter& m_router;
    CallBalloons m_balloons;
};

// The C objects of the call kit.
class CallKit {
public:
    // A new service object over the router, showing balloons with
    // `balloons`. The plug-in never frees it (the core library keeps it
    // until the process ends); whoever else makes one frees it with
    // `free_service`.
    static MessagingCallKit_Service* make_service(AudioRouter& router, CallBalloons balloons);
    static void free_service(MessagingCallKit_Service* service);
    // A new audio device object holding a copy of `device`, owned by the
    // caller; null when it could not be allocated.
    static MessagingCallKit_AudioDevice* make_audio_device(const DuplexDevice& device);
};

} // namespace messaging
