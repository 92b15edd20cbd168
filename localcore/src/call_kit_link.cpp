/*
 * Mirrors the accounts' incoming calls into the plug-in's call kit and brings its audio devices
 * back to the phones. Changes are only queued by their callers; one worker thread runs them in
 * order and is the only one to touch the live calls, which therefore have no lock. The plug-in
 * answers through C function tables that forward to the link, and the device and selection mutexes
 * guard what those call-backs share with the worker. The first live call opens the device
 * subscriptions and the end of the last one closes them.
 */
#include "call_kit_link.h"

#include "audio_endpoints.h"
#include "core.h"
#include "service.h"

#include <cstring>
#include <thread>

namespace localcore {

namespace {

// The phones follow this topic for their devices.
constexpr const char* kCallKitDevicesTopic = "phone-devices";

// The core's handle on one reported call: the plug-in releases it once.
struct CallKitControl : MessagingCallKit_Control {
};

// Frees what report allocated. The cast restores the type that was created, since the C base has
// no virtual destructor to find it.
void releaseKitControl(MessagingCallKit_Control* control)
{
    delete static_cast<CallKitControl*>(control);
    CallKitLink::instance().controlReleased();
}

constexpr MessagingCallKit_ControlTable kKitControlTable = {&releaseKitControl};

// Lives on the stack of report, so the plug-in may fill it only until report_incoming_call
// returns.
struct KitHandover {
    MessagingCallKit_Connection* connection = nullptr;
    int calls = 0;
};

void takeKitConnection(void* context, MessagingCallKit_Connection* connection)
{
    auto* handover = static_cast<KitHandover*>(context);
    handover->connection = connection;
    ++handover->calls;
}

// The core ends its calls itself.
void kitCallEnded(void*) {}

// A std::string must not be built from a null pointer, so null becomes the empty text.
std::string kitText(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

struct CallKitLink::ListListener : MessagingCallKit_DeviceListListener {
    // False once its subscription ends: a late list changes nothing.
    bool active = true;
};

// This flag is guarded by m_selectionMutex, the one of the list listener by m_devicesMutex.
struct CallKitLink::SelectedListener : MessagingCallKit_SelectedDeviceListener {
    bool active = true;
};

namespace {

void releaseKitListListener(MessagingCallKit_DeviceListListener* listener)
{
    delete static_cast<CallKitLink::ListListener*>(listener);
}

void kitListArrived(MessagingCallKit_DeviceListListener* listener, MessagingCallKit_AudioDevice** devices, uint64_t count)
{
    CallKitLink::instance().deviceListArrived(static_cast<CallKitLink::ListListener*>(listener), devices, count);
}

void releaseKitSelectedListener(MessagingCallKit_SelectedDeviceListener* listener)
{
    delete static_cast<CallKitLink::SelectedListener*>(listener);
}

void kitSelectionArrived(MessagingCallKit_SelectedDeviceListener* listener, MessagingCallKit_AudioDevice* device)
{
    CallKitLink::instance().selectionArrived(static_cast<CallKitLink::SelectedListener*>(listener), device);
}

constexpr MessagingCallKit_DeviceListListenerTable kKitListListenerTable = {&releaseKitListListener, &kitListArrived};
constexpr MessagingCallKit_SelectedDeviceListenerTable kKitSelectedListenerTable = {&releaseKitSelectedListener,
                                                                                   &kitSelectionArrived};

} // namespace

CallKitLink& CallKitLink::instance()
{
    static auto* link = new CallKitLink;
    return *link;
}

void CallKitLink::install(MessagingCallKit_Service* service)
{
    // A service that cannot report calls is ignored, and one installed earlier stays in place.
    if (service == nullptr || service->table == nullptr || service->table->report_incoming_call == nullptr)
        return;
    m_service = service;
}

void CallKitLink::observe(const Uuid& account, const std::optional<CallView>& view)
{
    // Changes seen before a service is installed are not kept. A call already ringing then is
    // reported at its next observed change.
    if (m_service.load() == nullptr)
        return;
    post([this, account = account.toString(), view] { apply(account, view); });
}

void CallKitLink::select(int64_t id)
{
    if (m_service.load() == nullptr)
        return;
    post([this, id] {
        if (m_live.empty())
            return;
        // The map is ordered by account text, so with several live calls the one with the smallest
        // key takes the selection.
        MessagingCallKit_Connection* connection = m_live.begin()->second.connection;
        // Held while the plug-in selects: a newer list frees the objects of
        // the old one only afterwards.
        std::lock_guard lock(m_devicesMutex);
        // An id that is not in the current list, such as that of a device that has since gone, is
        // ignored.
        const auto device = m_deviceObjects.find(id);
        if (device != m_deviceObjects.end())
            connection->table->select_audio_device(connection, device->second);
    });
}

void CallKitLink::flush()
{
    std::unique_lock lock(m_queueMutex);
    // An empty queue is not enough, because the worker takes a job out before running it; m_busy
    // covers that job. A job must not call this itself, as it would wait for its own end.
    m_queueChanged.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

JsonValue CallKitLink::json()
{
    // Lets the counters include every change handed over before this call.
    flush();
    JsonValue answer = JsonValue::object();
    answer.set("installed", m_service.load() != nullptr);
    answer.set("reports", m_reports.load());
    answer.set("ringingEnded", m_ringingEnded.load());
    answer.set("frees", m_frees.load());
    answer.set("live", m_liveCount.load());
    answer.set("controlsReleased", m_controlsReleased.load());
    std::lock_guard lock(m_selectionMutex);
    answer.set("selected", m_selected ? JsonValue(*m_selected) : JsonValue());
    return answer;
}

void CallKitLink::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(job));
        // Tested and set under the queue mutex, so two simultaneous first jobs cannot start two
        // workers and lose the order.
        if (!m_running) {
            m_running = true;
            // Never joined: the link lives as long as the process.
            std::thread([this] { run(); }).detach();
        }
    }
    // The worker and the callers of flush wait on the same condition, so waking just one could
    // wake the wrong one.
    m_queueChanged.notify_all();
}

void CallKitLink::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueChanged.wait(lock, [this] { return !m_queue.empty(); });
            job = std::move(m_queue.front());
            m_queue.pop_front();
            // Set under the same lock as the removal; otherwise flush could see an empty queue and
            // an idle worker before the job has run.
            m_busy = true;
        }
        // Runs without the queue mutex, so that other threads can post while the plug-in is busy.
        job();
        {
            std::lock_guard lock(m_queueMutex);
            m_busy = false;
        }
        m_queueChanged.notify_all();
    }
}

void CallKitLink::apply(const std::string& account, const std::optional<CallView>& view)
{
    auto live = m_live.find(account);
    // A live call ends when the account has no call, has another one, or its call is disconnected.
    // The code then goes on, so a replacement is handled in the same pass: with call A live and an
    // incoming call B ringing, A is freed and B reported.
    if (live != m_live.end() &&
        (!view || view->callId != live->second.callId || view->phase == CallView::Disconnected)) {
        end(live);
        live = m_live.end();
    }
    if (live == m_live.end()) {
        if (view && view->direction == CallView::Incoming && view->phase == CallView::Ringing) {
            // A late ringing view of a call that has already ended here finds its id still
            // recorded and does not report it again.
            const auto reported = m_reported.find(account);
            if (reported == m_reported.end() || reported->second != view->callId)
                report(account, *view);
        }
        return;
    }
    // Relies on the order of the phases: those after Ringing mean that the ringing is over.
    // Clearing the flag makes the plug-in hear of it once per call.
    if (live->second.ringing && view->phase > CallView::Ringing) {
        live->second.ringing = false;
        MessagingCallKit_CallState state;
        std::memset(&state, 0, sizeof state);
        MessagingCallKit_Connection* connection = live->second.connection;
        connection->table->update_call_state(connection, state);
        ++m_ringingEnded;
    }
}

void CallKitLink::report(const std::string& account, const CallView& view)
{
    MessagingCallKit_Service* service = m_service;
    // Recorded before the plug-in is asked, so a report that yields no connection is not repeated
    // at the next change.
    m_reported[account] = view.callId;
    auto* control = new CallKitControl{{&kKitControlTable}};
    MessagingCallKit_CallInfo info;
    std::memset(&info, 0, sizeof info);
    // Points into the view, which the running job keeps alive for the length of the call below.
    info.caller_name = view.displayName ? view.displayName->c_str() : nullptr;
    KitHandover handover;
    service->table->report_incoming_call(service, control, info, &handover, &takeKitConnection, &kitCallEnded);
    ++m_reports;
    if (handover.connection == nullptr)
        return;
    m_live[account] = Live{view.callId, handover.connection, true};
    ++m_liveCount;
    // Only the step from no live call to one subscribes; further calls share the same device list
    // and selection.
    if (m_live.size() == 1)
        subscribe(handover.connection);
}

void CallKitLink::end(std::map<std::string, Live>::iterator live)
{
    // Copied out first, because erasing the entry invalidates the iterator.
    MessagingCallKit_Connection* connection = live->second.connection;
    m_live.erase(live);
    --m_liveCount;
    connection->table->free(connection);
    ++m_frees;
    if (m_live.empty())
        unsubscribe();
}

void CallKitLink::subscribe(MessagingCallKit_Connection* connection)
{
    // The plug-in releases the listeners through their tables; the pointers kept here serve to
    // switch them off. No mutex may be held in this method, since the first call-backs arrive
    // during the subscribe calls and lock them.
    m_listListener = new ListListener{{&kKitListListenerTable}};
    m_selectedListener = new SelectedListener{{&kKitSelectedListenerTable}};
    // The current list and selection arrive before these return.
    m_listSubscription = connection->table->subscribe_device_list(connection, m_listListener);
    m_selectedSubscription = connection->table->subscribe_selected_audio_device(connection, m_selectedListener);
}

void CallKitLink::unsubscribe()
{
    std::map<int64_t, MessagingCallKit_AudioDevice*> objects;
    {
        // The call-back tests the flag under this same mutex, so a list arriving after this block
        // only has its objects freed.
        std::lock_guard lock(m_devicesMutex);
        if (m_listListener != nullptr)
            m_listListener->active = false;
        objects.swap(m_deviceObjects);
    }
    {
        std::lock_guard lock(m_selectionMutex);
        if (m_selectedListener != nullptr)
            m_selectedListener->active = false;
        m_selected.reset();
    }
    // The listeners are released by the plug-in once no update runs.
    for (MessagingCallKit_Subscription* subscription : {m_listSubscription, m_selectedSubscription}) {
        // Either subscription may be null, in which case there is nothing to free.
        if (subscription != nullptr)
            subscription->table->free(subscription);
    }
    m_listSubscription = m_selectedSubscription = nullptr;
    m_listListener = nullptr;
    m_selectedListener = nullptr;
    for (const auto& [id, object] : objects)
        object->table->free(object);
    // The override goes before the publish, so phones that react to it no longer find the call
    // kit's list.
    AudioEndpoints::overrideWith(std::nullopt);
    publishDevices();
}

// Call with m_devicesMutex held. Numbers are never reused: the first device gets 1001, the next
// new one 1002, and the first gets 1001 again when it returns.
int64_t CallKitLink::phoneIdOf(const std::string& deviceId)
{
    const auto found = m_phoneIds.find(deviceId);
    if (found != m_phoneIds.end())
        return found->second;
    return m_phoneIds[deviceId] = m_nextPhoneId++;
}

void CallKitLink::deviceListArrived(ListListener* listener, MessagingCallKit_AudioDevice** devices, uint64_t count)
{
    std::vector<AudioEndpoint> endpoints;
    std::map<int64_t, MessagingCallKit_AudioDevice*> objects;
    // The objects of the list before, or of a list that came too late, and
    // a second object of the same device: the core's to free.
    std::vector<MessagingCallKit_AudioDevice*> unused;
    bool active = false;
    {
        std::lock_guard lock(m_devicesMutex);
        for (uint64_t i = 0; devices != nullptr && i < count; ++i) {
            MessagingCallKit_AudioDevice* device = devices[i];
            if (device == nullptr)
                continue;
            const int64_t id = phoneIdOf(kitText(device->table->id(device)));
            const uint32_t kind = device->table->kind(device);
            // The first object of a device is kept. A second with the same id would replace it on
            // the phones, so it is only set aside for freeing.
            if (!objects.emplace(id, device).second) {
                unused.push_back(device);
                continue;
            }
            endpoints.push_back({id, kind < AudioEndpoint::kKindCount ? static_cast<int32_t>(kind) : 4,
                                 kitText(device->table->name(device))});
        }
        active = listener->active;
        if (active) {
            // After the swap, objects holds the previous list; without it, the late new one.
            // Either way the loop below frees what is left.
            objects.swap(m_deviceObjects);
            AudioEndpoints::overrideWith(endpoints);
        }
    }
    for (const auto& [id, object] : objects)
        unused.push_back(object);
    // Freed after the lock is released. select uses an object only under that lock, so none of
    // these can still be in use.
    for (MessagingCallKit_AudioDevice* object : unused)
        object->table->free(object);
    if (active)
        publishDevices();
}

void CallKitLink::selectionArrived(SelectedListener* listener, MessagingCallKit_AudioDevice* device)
{
    {
        std::lock_guard lock(m_selectionMutex);
        if (listener->active)
            m_selected = device != nullptr ? std::optional<std::string>(kitText(device->table->id(device)))
                                           : std::nullopt;
    }
    // Only the id text was kept, so the object is freed even when the listener is no longer
    // active.
    if (device != nullptr)
        device->table->free(device);
}

void CallKitLink::publishDevices()
{
    for (const std::shared_ptr<Service>& service : Core::instance().serviceHub().services())
        service->feed().publish(kCallKitDevicesTopic);
}

} // namespace localcore
