/*
 * Presents C++ call objects to the core library as C structs that begin with a function table.
 * Table entries cast the pointer back to the derived struct and, where the C++ work may throw, run
 * it under a guard that logs the exception. An incoming call flows from the service entry to a
 * notification that shows the balloon, then to a connection moved into a heap object and handed
 * out through a callback. Subscriptions and device selections pass from that connection to the
 * shared AudioRouter, which must outlive these objects because they hold only a pointer or
 * reference to it.
 */
#include "plugin/callkit/call_kit.h"

#include "plugin/entry/log_line.h"

#include <cstddef>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace messaging {

// These structs cross the C boundary by value, so a changed size or offset would make the two
// sides read different bytes. The pointer-size test exempts 32-bit builds, where pointers are
// narrower; on 64-bit, CallerInfo is an 8-byte pointer at offset 8, hence 16 bytes in all.
static_assert(sizeof(void*) != 8 || sizeof(MessagingCallKit_CallInfo) == 64);
static_assert(sizeof(void*) != 8 || offsetof(MessagingCallKit_CallInfo, caller_name) == 48);
static_assert(sizeof(MessagingCallKit_CallState) == 24);
static_assert(sizeof(void*) != 8 || sizeof(MessagingCallKit_CallerInfo) == 16);
static_assert(sizeof(void*) != 8 || offsetof(MessagingCallKit_CallerInfo, caller_name) == 8);

namespace {

constexpr std::string_view incomingCallTitle = "Incoming call";

// The C objects: each starts with its table, the C struct being the base.
struct CService : MessagingCallKit_Service {
    WinCallKitService service;
};

struct CConnection : MessagingCallKit_Connection {
    WinCallKitConnection connection;
};

// Holds its own copy of the device, so it does not depend on the list it was made from. The two
// texts back the C strings handed out by audioDeviceId and audioDeviceName.
struct CAudioDevice : MessagingCallKit_AudioDevice {
    DuplexDevice device;
    std::string id_text;
    std::string name_text;
};

// Keeps all that is needed to unsubscribe without the connection, which may be freed first.
struct CSubscription : MessagingCallKit_Subscription {
    AudioRouter* router;
    WinSubscription subscription;
};

// No exception crosses into the core library: a failing entry logs and
// returns normally.
template <typename Body>
void guarded(const char* entry, Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        lynthorn::LogLine(lynthorn::LogLine::failure) << "CallKit: " << entry << " failed: " << e.what();
    } catch (...) {
        lynthorn::LogLine(lynthorn::LogLine::failure) << "CallKit: " << entry << " failed";
    }
}

// Audio devices.

void freeAudioDevice(MessagingCallKit_AudioDevice* self)
{
    // The cast matters: the C base has no virtual destructor, so only deletion as CAudioDevice
    // destroys the device copy and the texts.
    delete static_cast<CAudioDevice*>(self);
}

// The returned pointer belongs to the object and holds until the next id call on it or its
// release. If the copy throws, the previous text is returned, which is empty at first.
const char* audioDeviceId(MessagingCallKit_AudioDevice* self)
{
    if (self == nullptr)
        return "";
    auto* device = static_cast<CAudioDevice*>(self);
    guarded("id", [device] { device->id_text = device->device.id; });
    return device->id_text.c_str();
}

const char* audioDeviceName(MessagingCallKit_AudioDevice* self)
{
    if (self == nullptr)
        return "";
    auto* device = static_cast<CAudioDevice*>(self);
    guarded("name", [device] { device->name_text = device->device.name; });
    return device->name_text.c_str();
}

uint32_t audioDeviceKind(MessagingCallKit_AudioDevice* self)
{
    if (self == nullptr)
        return MESSAGING_CALL_KIT_KIND_UNSPECIFIED;
    return call_device_kind(static_cast<CAudioDevice*>(self)->device);
}

constexpr MessagingCallKit_AudioDeviceTable audioDeviceTable = {
    &freeAudioDevice,
    &audioDeviceId,
    &audioDeviceName,
    &audioDeviceKind,
};

// Subscriptions.

void freeSubscription(MessagingCallKit_Subscription* self)
{
    if (self == nullptr)
        return;
    auto* object = static_cast<CSubscription*>(self);
    guarded("free subscription", [object] {
        WinSubscription& subscription = object->subscription;
        // The kind picks the removal that matches the subscription, 0 for the device list and
        // otherwise the selected device, because the id alone does not tell which list it came
        // from.
        if (subscription.active) {
            subscription.active = false;
            if (subscription.kind == 0)
                object->router->remove_device_list_subscriber(subscription.id);
            else
                object->router->remove_selected_device_subscriber(subscription.id);
        }
    });
    // Stands outside the guard, so the object goes even when the router's removal throws.
    delete object;
}

constexpr MessagingCallKit_SubscriptionTable subscriptionTable = {&freeSubscription};

MessagingCallKit_Subscription* subscriptionObject(AudioRouter& router, const WinSubscription& subscription)
{
    // The nothrow form gives null instead of throwing, which lets the lines below undo the
    // router's subscription.
    auto* object = new (std::nothrow) CSubscription{{&subscriptionTable}, &router, subscription};
    if (object != nullptr)
        return object;
    // Nothing to hand back: the router forgets the callback again.
    if (subscription.kind == 0)
        router.remove_device_list_subscriber(subscription.id);
    else
        router.remove_selected_device_subscriber(subscription.id);
    return nullptr;
}

// Connections.

void freeConnection(MessagingCallKit_Connection* self)
{
    if (self == nullptr)
        return;
    guarded("free", [self] { delete static_cast<CConnection*>(self); });
}

void updateCallState(MessagingCallKit_Connection* self, MessagingCallKit_CallState state)
{
    if (self == nullptr)
        return;
    guarded("update_call_state", [self, &state] { static_cast<CConnection*>(self)->connection.update_call_state(state); });
}

void updateCallerInfo(MessagingCallKit_Connection* self, MessagingCallKit_CallerInfo info)
{
    if (self == nullptr)
        return;
    guarded("update_caller_info", [self, &info] { static_cast<CConnection*>(self)->connection.update_caller_info(info); });
}

// The shared listener moves into the router's callback, so it lives with the subscription and not
// with this connection. Freeing the connection therefore does not stop the updates; freeing the
// returned subscription does.
MessagingCallKit_Subscription* subscribeDeviceList(MessagingCallKit_Connection* self,
                                                   MessagingCallKit_DeviceListListener* listener)
{
    if (self == nullptr || listener == nullptr)
        return nullptr;
    // Stays null if the guarded body throws, so the caller sees a failed subscription.
    MessagingCallKit_Subscription* result = nullptr;
    guarded("subscribe_device_list", [self, listener, &result] {
        WinCallKitConnection& connection = static_cast<CConnection*>(self)->connection;
        const WinSubscription subscription =
            connection.device_list(std::make_shared<AudioDeviceListListener>(listener));
        result = subscriptionObject(connection.router(), subscription);
    });
    return result;
}

// Takes the same path as subscribeDeviceList, but the subscription has kind 1 and so is removed
// from the router's other list.
MessagingCallKit_Subscription* subscribeSelectedDevice(MessagingCallKit_Connection* self,
                                                       MessagingCallKit_SelectedDeviceListener* listener)
{
    if (self == nullptr || listener == nullptr)
        return nullptr;
    MessagingCallKit_Subscription* result = nullptr;
    guarded("subscribe_selected_audio_device", [self, listener, &result] {
        WinCallKitConnection& connection = static_cast<CConnection*>(self)->connection;
        const WinSubscription subscription =
            connection.selected_audio_device(std::make_shared<SelectedAudioDeviceListener>(listener));
        result = subscriptionObject(connection.router(), subscription);
    });
    return result;
}

bool selectAudioDevice(MessagingCallKit_Connection* self, MessagingCallKit_AudioDevice* device)
{
    // A missing device selects nothing.
    if (self == nullptr || device == nullptr)
        return false;
    bool result = true;
    guarded("select_audio_device", [self, device, &result] {
        result = static_cast<CConnection*>(self)->connection.select_audio_device(
            static_cast<CAudioDevice*>(device)->device);
    });
    return result;
}

constexpr MessagingCallKit_ConnectionTable connectionTable = {
    &freeConnection,     &updateCallState,   &updateCallerInfo,
    &subscribeDeviceList, &selectAudioDevice, &subscribeSelectedDevice,
};

// The service.

void reportIncomingCall(MessagingCallKit_Service* self, MessagingCallKit_Control* control,
                        MessagingCallKit_CallInfo info, void* context, MessagingCallKit_OnConnection on_connection,
                        MessagingCallKit_OnEnd on_end)
{
    if (self == nullptr)
        return;
    // Capturing by reference is enough for the outer body, as it runs before this function
    // returns. The two inner callbacks copy the context and function pointers they use.
    guarded("report_incoming_call", [&] {
        static_cast<CService*>(self)->service.report_incoming_call(
            control, info,
            [context, on_connection](WinCallKitConnection connection) {
                // When the allocation fails, the initializer does not run, so `connection` has not
                // been moved from and still cleans up at the end of the callback.
                auto* object = new (std::nothrow) CConnection{{&connectionTable}, std::move(connection)};
                // Without an object the core library hears of no connection,
                // and the call's balloon and control go with `connection`.
                if (on_connection != nullptr)
                    on_connection(context, object);
            },
            [context, on_end] {
                if (on_end != nullptr)
                    on_end(context);
            });
    });
}

constexpr MessagingCallKit_ServiceTable serviceTable = {&reportIncomingCall};

} // namespace

uint32_t call_device_kind(const DuplexDevice& device)
{
    // Tested before the form factor, so a split pair whose output is a headset (5) counts as
    // combined.
    if (device.split)
        return MESSAGING_CALL_KIT_KIND_COMBINED;
    switch (device.form_factor) {
    case 1:
        return MESSAGING_CALL_KIT_KIND_LOUDSPEAKER;
    case 3:
    case 5:
        return MESSAGING_CALL_KIT_KIND_HEADSET;
    case 6:
        return MESSAGING_CALL_KIT_KIND_EARPIECE;
    default:
        return MESSAGING_CALL_KIT_KIND_UNSPECIFIED;
    }
}

// CallNotification

CallNotification::~CallNotification()
{
    remove_balloon();
}

void CallNotification::show_incoming_call(const std::string& name)
{
    // Stored even when no balloon can be shown, so caller_name answers in either case.
    set_caller_name(name);
    uint64_t id = 0;
    // Without a show function the id stays 0, which remove_balloon takes as nothing to remove.
    if (m_balloons.show)
        id = m_balloons.show(incomingCallTitle, name.empty() ? incomingCallTitle : std::string_view(name));
    m_balloon.exchange(id);
}

void CallNotification::remove_balloon()
{
    // The exchange lets just one caller see the id, even from several threads: with balloon 7 the
    // first call gets 7 and removes it, the next gets 0 and does nothing.
    const uint64_t id = m_balloon.exchange(0);
    if (id != 0 && m_balloons.remove)
        m_balloons.remove(id);
}

void CallNotification::set_caller_name(const std::string& name)
{
    std::lock_guard<PlainMutex> lock(m_name_mutex);
    m_name = name;
}

std::string CallNotification::caller_name() const
{
    // The copy is made under the lock, so a later set_caller_name cannot change the string while
    // the caller reads it.
    std::lock_guard<PlainMutex> lock(m_name_mutex);
    return m_name;
}

// Listeners

AudioDeviceListListener::~AudioDeviceListListener()
{
    if (m_listener != nullptr && m_listener->table != nullptr && m_listener->table->release != nullptr)
        m_listener->table->release(m_listener);
}

void AudioDeviceListListener::update(const std::vector<DuplexDevice>& devices)
{
    if (m_listener == nullptr || m_listener->table == nullptr || m_listener->table->on_update == nullptr)
        return;
    std::vector<MessagingCallKit_AudioDevice*> objects;
    // Reserving first means push_back below does not reallocate, so it cannot throw and lose an
    // object just made.
    objects.reserve(devices.size());
    for (const DuplexDevice& device : devices) {
        if (MessagingCallKit_AudioDevice* object = CallKit::make_audio_device(device))
            objects.push_back(object);
    }
    // The array lives only for this call, but the objects in it are not freed here; they end
    // through their own table. A device whose object could not be allocated is left out, and an
    // empty list is passed as null with a count of 0.
    m_listener->table->on_update(m_listener, objects.empty() ? nullptr : objects.data(), objects.size());
}

SelectedAudioDeviceListener::~SelectedAudioDeviceListener()
{
    if (m_listener != nullptr && m_listener->table != nullptr && m_listener->table->release != nullptr)
        m_listener->table->release(m_listener);
}

void SelectedAudioDeviceListener::update(const std::optional<DuplexDevice>& device)
{
    if (m_listener == nullptr || m_listener->table == nullptr || m_listener->table->on_update == nullptr)
        return;
    // Null reaches the listener both when no device is selected and when the object could not be
    // allocated.
    m_listener->table->on_update(m_listener, device ? CallKit::make_audio_device(*device) : nullptr);
}

// WinCallKitConnection

WinCallKitConnection::WinCallKitConnection(AudioRouter& router, MessagingCallKit_Control* control,
                                           std::shared_ptr<CallNotification> notification)
    : m_router(&router), m_control(control), m_notification(std::move(notification))
{
}

// Clears the source's control so that it is released once. A reported connection is moved from the
// local variable to the callback's parameter and on into the CConnection, and each emptied source
// is then destroyed without effect.
WinCallKitConnection::WinCallKitConnection(WinCallKitConnection&& other) noexcept
    : m_router(other.m_router),
      m_control(std::exchange(other.m_control, nullptr)),
      m_notification(std::move(other.m_notification))
{
}

WinCallKitConnection::~WinCallKitConnection()
{
    // The balloon goes with the last reference, then the core's control.
    m_notification.reset();
    // The control is null here after a move, so a moved-from connection releases nothing.
    if (m_control != nullptr && m_control->table != nullptr && m_control->table->release != nullptr)
        m_control->table->release(m_control);
}

void WinCallKitConnection::update_call_state(const MessagingCallKit_CallState& state)
{
    // Only the change to not ringing acts; a state that still rings leaves the balloon up, and
    // repeated calls are harmless because the id is taken once.
    if (state.ringing == 0 && m_notification)
        m_notification->remove_balloon();
}

void WinCallKitConnection::update_caller_info(const MessagingCallKit_CallerInfo& info)
{
    // A null name means no change and keeps the stored one, while an empty string replaces it.
    if (info.caller_name != nullptr && m_notification)
        m_notification->set_caller_name(info.caller_name);
}

WinSubscription WinCallKitConnection::device_list(std::shared_ptr<AudioDeviceListListener> listener)
{
    // The callback shares ownership of the listener, so the listener's release waits until the
    // router has dropped the callback.
    const uint64_t id = m_router->add_device_list_subscriber(
        [listener = std::move(listener)](std::vector<DuplexDevice> devices) { listener->update(devices); });
    return {0, id, true};
}

WinSubscription WinCallKitConnection::selected_audio_device(std::shared_ptr<SelectedAudioDeviceListener> listener)
{
    const uint64_t id = m_router->add_selected_device_subscriber(
        [listener = std::move(listener)](std::optional<DuplexDevice> device) { listener->update(device); });
    // The 1 must match the test in freeSubscription and subscriptionObject, which treat 0 as the
    // device list.
    return {1, id, true};
}

bool WinCallKitConnection::select_audio_device(const DuplexDevice& device)
{
    // Input and output are pinned together, so both directions follow the chosen device, also when
    // the two ids belong to different hardware.
    m_router->pin(device.input_id, device.output_id);
    return true;
}

// WinCallKitService

void WinCallKitService::report_incoming_call(MessagingCallKit_Control* control, const MessagingCallKit_CallInfo& info,
                                             const std::function<void(WinCallKitConnection)>& on_connection,
                                             std::function<void()> on_end)
{
    // Held until the report returns, never called: the plug-in ends no call.
    const std::function<void()> end = std::move(on_end);
    auto notification = std::make_shared<CallNotification>(m_balloons);
    // A null name becomes an empty string, for which the balloon repeats the title as its text.
    notification->show_incoming_call(info.caller_name != nullptr ? std::string(info.caller_name) : std::string());
    // From here the connection owns the control, so it is released even if the callback throws.
    WinCallKitConnection connection(m_router, control, std::move(notification));
    on_connection(std::move(connection));
}

// CallKit

MessagingCallKit_Service* CallKit::make_service(AudioRouter& router, CallBalloons balloons)
{
    // Each service gets its own copy of the balloon functions, while the router is shared. A
    // failed allocation throws here, unlike in make_audio_device.
    return new CService{{&serviceTable}, WinCallKitService(router, std::move(balloons))};
}

void CallKit::free_service(MessagingCallKit_Service* service)
{
    delete static_cast<CService*>(service);
}

MessagingCallKit_AudioDevice* CallKit::make_audio_device(const DuplexDevice& device)
{
    // The catch also covers the copying of the device's strings; the half-built object is then
    // freed by the new expression itself.
    try {
        return new CAudioDevice{{&audioDeviceTable}, device, {}, {}};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace messaging
