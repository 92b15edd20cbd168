/*
 * Turns the backend's separate input and output endpoints into paired devices, keeps the pinned
 * pair, and passes changes on to subscribers and route listeners. A query prepares its thread,
 * takes the one mutex, opens the backend if needed, reads endpoints and builds devices after
 * unlocking. Changes arrive from the backend's thread or through pin(); each notification queries
 * afresh, copies the callbacks under the lock and calls them without it. Route listeners, by
 * contrast, are called with the lock held, so they must not call back into the router.
 */
#include "plugin/audio/audio_router.h"

#include "plugin/entry/log_line.h"

#include <algorithm>
#include <utility>

namespace messaging {

DuplexDevice DuplexDevice::of(const AudioEndpoint& input, const AudioEndpoint& output)
{
    DuplexDevice device;
    device.id = input.id + "|" + output.id;
    device.input_id = input.id;
    device.output_id = output.id;
    device.name = (output.name.empty() ? std::string("Output") : output.name) + " + " +
                  (input.name.empty() ? std::string("Input") : input.name);
    device.form_factor = output.form_factor;
    // The empty checks matter because two unknown containers would compare equal and pass for one
    // physical device.
    device.split = input.container_id.empty() || output.container_id.empty() ||
                   input.container_id != output.container_id;
    return device;
}

AudioRouter& AudioRouter::instance()
{
    static AudioRouter router(make_platform_endpoint_backend());
    return router;
}

// Opens nothing: the first query does, and until one succeeds the backend reports no changes.
AudioRouter::AudioRouter(std::unique_ptr<EndpointBackend> backend) : m_backend(std::move(backend)) {}

AudioRouter::~AudioRouter()
{
    bool open = false;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        m_device_list_subscribers.clear();
        m_selected_device_subscribers.clear();
        m_listeners.clear();
        m_pinned.reset();
        // From here ensure_open_locked() returns false, so a late query can neither reach the
        // backend nor open it after m_open was read.
        m_closed = true;
        open = m_open;
    }
    // Without the lock: a report that is running may still need it to
    // finish (its queries now answer nothing), and close() waits for it.
    if (open)
        m_backend->close();
}

void AudioRouter::add_listener(RouteListener* listener)
{
    std::lock_guard<PlainMutex> lock(m_mutex);
    m_listeners.push_back(listener);
}

void AudioRouter::remove_listener(RouteListener* listener)
{
    std::lock_guard<PlainMutex> lock(m_mutex);
    // Taking the lock also waits for a round of route_changed() calls in progress, so the caller
    // may destroy the listener afterwards.
    std::erase(m_listeners, listener);
}

std::string AudioRouter::capture_route_id() const
{
    std::lock_guard<PlainMutex> lock(m_mutex);
    return m_pinned ? m_pinned->input_id : std::string();
}

std::string AudioRouter::render_route_id() const
{
    std::lock_guard<PlainMutex> lock(m_mutex);
    return m_pinned ? m_pinned->output_id : std::string();
}

void AudioRouter::pin(const std::string& input_id, const std::string& output_id)
{
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        // Stored before the listeners are told and under the same lock, so a stream that wakes at
        // once and asks for its route id reads the new pair.
        m_pinned = Pinned{input_id, output_id};
        for (RouteListener* listener : m_listeners)
            listener->route_changed();
    }
    notify_selected_device();
}

uint64_t AudioRouter::add_device_list_subscriber(DeviceListCallback callback)
{
    uint64_t id = 0;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        id = m_next_subscription++;
        // Registered before the first call, so a change in between is not missed; the callback may
        // then run on the backend's thread before or during that first call.
        m_device_list_subscribers.emplace(id, callback);
    }
    callback(list_devices());
    return id;
}

uint64_t AudioRouter::add_selected_device_subscriber(SelectedDeviceCallback callback)
{
    uint64_t id = 0;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        id = m_next_subscription++;
        m_selected_device_subscribers.emplace(id, callback);
    }
    callback(current_selection());
    return id;
}

void AudioRouter::remove_device_list_subscriber(uint64_t id)
{
    // The callback is destroyed outside the lock: it may own what releases a
    // listener of the core library.
    DeviceListCallback gone;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        const auto found = m_device_list_subscribers.find(id);
        if (found == m_device_list_subscribers.end())
            return;
        gone = std::move(found->second);
        m_device_list_subscribers.erase(found);
    }
}

void AudioRouter::remove_selected_device_subscriber(uint64_t id)
{
    // Declared outside the locked block so that it outlives the lock, as in
    // remove_device_list_subscriber().
    SelectedDeviceCallback gone;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        const auto found = m_selected_device_subscribers.find(id);
        if (found == m_selected_device_subscribers.end())
            return;
        gone = std::move(found->second);
        m_selected_device_subscribers.erase(found);
    }
}

bool AudioRouter::ensure_open_locked()
{
    // m_open stays true once set, even after shutdown, so m_closed decides the answer here.
    if (m_open)
        return !m_closed;
    if (m_closed)
        return false;
    if (m_backend->open(this)) {
        m_open = true;
        return true;
    }
    // Each query retries the open, so a lasting failure is logged once per query.
    lynthorn::LogLine(lynthorn::LogLine::failure) << "AudioRouter: " << m_backend->open_failure();
    return false;
}

std::vector<DuplexDevice> AudioRouter::list_devices()
{
    m_backend->prepare_thread(EndpointBackend::Query::devices);
    std::vector<AudioEndpoint> captures;
    std::vector<AudioEndpoint> renders;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        if (ensure_open_locked()) {
            captures = m_backend->active_endpoints(EndpointDirection::capture);
            renders = m_backend->active_endpoints(EndpointDirection::render);
        }
    }
    std::vector<DuplexDevice> devices;
    devices.reserve(captures.size() * renders.size());
    // With outputs A, B and inputs x, y the ids come out as x|A, y|A, x|B, y|B.
    for (const AudioEndpoint& output : renders) {
        for (const AudioEndpoint& input : captures)
            devices.push_back(DuplexDevice::of(input, output));
    }
    return devices;
}

DuplexDevice AudioRouter::current_selection()
{
    m_backend->prepare_thread(EndpointBackend::Query::selection);
    AudioEndpoint input;
    AudioEndpoint output;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        const bool open = ensure_open_locked();
        if (m_pinned) {
            // Keeps the ids when the backend is closed: pinning x and A then gives id "x|A", name
            // "Output + Input", form factor 10 and split true.
            input.id = m_pinned->input_id;
            output.id = m_pinned->output_id;
            if (open) {
                input = m_backend->endpoint_by_id(m_pinned->input_id);
                output = m_backend->endpoint_by_id(m_pinned->output_id);
            }
        } else if (open) {
            input = m_backend->default_endpoint(EndpointDirection::capture, EndpointRole::communications);
            output = m_backend->default_endpoint(EndpointDirection::render, EndpointRole::communications);
        }
    }
    return DuplexDevice::of(input, output);
}

void AudioRouter::notify_device_list()
{
    const std::vector<DuplexDevice> devices = list_devices();
    std::vector<DeviceListCallback> callbacks;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        callbacks.reserve(m_device_list_subscribers.size());
        // Copies let a callback add or remove subscribers without disturbing this loop; one
        // removed after the copy still gets this call.
        for (const auto& [id, callback] : m_device_list_subscribers)
            callbacks.push_back(callback);
    }
    for (const DeviceListCallback& callback : callbacks)
        callback(devices);
}

void AudioRouter::notify_selected_device()
{
    const DuplexDevice selection = current_selection();
    std::vector<SelectedDeviceCallback> callbacks;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        callbacks.reserve(m_selected_device_subscribers.size());
        for (const auto& [id, callback] : m_selected_device_subscribers)
            callbacks.push_back(callback);
    }
    for (const SelectedDeviceCallback& callback : callbacks)
        callback(selection);
}

void AudioRouter::endpoints_changed()
{
    notify_device_list();
    // The selection is sent too, since a pinned endpoint that comes or goes changes what its id
    // reads as.
    notify_selected_device();
}

void AudioRouter::default_changed(EndpointDirection, EndpointRole role, const std::string&)
{
    // The unpinned selection reads only this role, so changes to the others cannot affect it.
    if (role != EndpointRole::communications)
        return;
    {
        std::lock_guard<PlainMutex> lock(m_mutex);
        // A pinned route does not depend on the defaults, so its streams need not reopen.
        // Otherwise every listener is told, whichever direction changed.
        if (!m_pinned) {
            for (RouteListener* listener : m_listeners)
                listener->route_changed();
        }
    }
    notify_selected_device();
}

} // namespace messaging
