#pragma once

#include "audio_endpoint.h"
#include "call_view.h"
#include "json_value.h"
#include "uuid.h"

#include "messaging_providers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace localcore {

// The native plug-in's call kit, as this core drives it once the plug-in
// registered its service: each incoming call of an account whose phone is
// open here is reported while it rings (with the caller's display name),
// told when it stops ringing and freed when it ends. While a reported call
// lives, the phones' audio devices are the call kit's device list (its
// "<input>|<output>" ids numbered for the phones) and selecting one of them
// selects it in the call kit.
//
// The calls into the plug-in run on a thread of its own, in the order of the
// changes: the plug-in calls back (device lists, selections) on whatever
// thread it likes, and those call-backs republish the phones, which must not
// wait for the plug-in.
class CallKitLink {
public:
    // Never freed: the plug-in may call the listeners until the process ends.
    static CallKitLink& instance();

    // The plug-in's service; null takes nothing.
    void install(MessagingCallKit_Service* service);

    // The call of `account` as one of its phones showed it at a change
    // (none: no call).
    void observe(const Uuid& account, const std::optional<CallView>& view);

    // Selects the call kit's device with this phone id, if it is one.
    void select(int64_t id);

    // {"installed":b,"reports":n,"ringingEnded":n,"frees":n,"live":n,
    //  "controlsReleased":n,"selected":"<in>|<out>" or null}
    JsonValue json();

    // Waits until every change handed over so far has reached the plug-in.
    void flush();

    // Used by the listeners' C functions.
    struct ListListener;
    struct SelectedListener;
    void deviceListArrived(ListListener* listener, MessagingCallKit_AudioDevice** devices, uint64_t count);
    void selectionArrived(SelectedListener* listener, MessagingCallKit_AudioDevice* device);
    void controlReleased() { ++m_controlsReleased; }

private:
    CallKitLink() = default;

    struct Live {
        std::string callId;
        MessagingCallKit_Connection* connection = nullptr;
        bool ringing = true;
    };

    void post(std::function<void()> job);
    void run();
    // The worker's own state from here.
    void apply(const std::string& account, const std::optional<CallView>& view);
    void report(const std::string& account, const CallView& view);
    void end(std::map<std::string, Live>::iterator live);
    void subscribe(MessagingCallKit_Connection* connection);
    void unsubscribe();
    int64_t phoneIdOf(const std::string& deviceId);
    static void publishDevices();

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<std::function<void()>> m_queue;
    bool m_running = false;
    bool m_busy = false;

    std::atomic<MessagingCallKit_Service*> m_service{nullptr};
    std::map<std::string, Live> m_live;
    // The last call reported for each account: never reported twice.
    std::map<std::string, std::string> m_reported;
    ListListener* m_listListener = nullptr;
    SelectedListener* m_selectedListener = nullptr;
    MessagingCallKit_Subscription* m_listSubscription = nullptr;
    MessagingCallKit_Subscription* m_selectedSubscription = nullptr;

    // The device list and its objects, shared with the listeners.
    std::mutex m_devicesMutex;
    std::map<int64_t, MessagingCallKit_AudioDevice*> m_deviceObjects;
    std::map<std::string, int64_t> m_phoneIds;
    int64_t m_nextPhoneId = 1001;
    std::mutex m_selectionMutex;
    std::optional<std::string> m_selected;

    std::atomic<int64_t> m_reports{0};
    std::atomic<int64_t> m_ringingEnded{0};
    std::atomic<int64_t> m_frees{0};
    std::atomic<int64_t> m_controlsReleased{0};
    std::atomic<int64_t> m_liveCount{0};
};

} // namespace localcore
