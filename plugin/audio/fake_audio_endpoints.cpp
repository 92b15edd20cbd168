/*
 * Keeps a scripted set of endpoints in a shared Control: a test writes the lists and defaults, and
 * the backend answers queries from them under one mutex. A successful open stores the listener and
 * close clears it, so the fire methods reach a listener only in between. Changing the lists or a
 * default reports nothing by itself; a test fires the report separately.
 */
#include "plugin/audio/fake_audio_endpoints.h"

namespace messaging {

void FakeAudioEndpoints::Control::set(std::vector<AudioEndpoint> capture, std::vector<AudioEndpoint> render)
{
    std::lock_guard lock(mutex);
    captures = std::move(capture);
    renders = std::move(render);
}

void FakeAudioEndpoints::Control::set_default(EndpointDirection direction, EndpointRole role, std::string id)
{
    std::lock_guard lock(mutex);
    defaults[{direction, role}] = std::move(id);
}

void FakeAudioEndpoints::Control::fire_endpoints_changed()
{
    // The pointer is copied under the mutex and used after its release: a listener that queries
    // the backend from the report locks the same non-recursive mutex on this thread.
    EndpointEvents* target = nullptr;
    {
        std::lock_guard lock(mutex);
        target = events;
    }
    if (target != nullptr)
        target->endpoints_changed();
}

void FakeAudioEndpoints::Control::fire_default_changed(EndpointDirection direction, EndpointRole role,
                                                       const std::string& id)
{
    // Stored first, so a listener that asks for the default during the report already gets the new
    // one.
    set_default(direction, role, id);
    EndpointEvents* target = nullptr;
    {
        std::lock_guard lock(mutex);
        target = events;
    }
    if (target != nullptr)
        target->default_changed(direction, role, id);
}

bool FakeAudioEndpoints::open(EndpointEvents* events)
{
    // Counted before the failure check: one refused open and one that succeeds leave open_attempts
    // at 2 and opens at 1.
    ++m_control->open_attempts;
    std::lock_guard lock(m_control->mutex);
    if (m_control->fail_open)
        return false;
    m_control->events = events;
    ++m_control->opens;
    return true;
}

void FakeAudioEndpoints::close()
{
    std::lock_guard lock(m_control->mutex);
    m_control->events = nullptr;
    ++m_control->closes;
}

std::vector<AudioEndpoint> FakeAudioEndpoints::active_endpoints(EndpointDirection direction)
{
    std::lock_guard lock(m_control->mutex);
    return direction == EndpointDirection::capture ? m_control->captures : m_control->renders;
}

AudioEndpoint FakeAudioEndpoints::default_endpoint(EndpointDirection direction, EndpointRole role)
{
    std::lock_guard lock(m_control->mutex);
    const auto found = m_control->defaults.find({direction, role});
    if (found == m_control->defaults.end())
        return {};
    const std::vector<AudioEndpoint>& list =
        direction == EndpointDirection::capture ? m_control->captures : m_control->renders;
    for (const AudioEndpoint& endpoint : list) {
        // A default whose id is not in this direction's list counts as no default.
        if (endpoint.id == found->second)
            return endpoint;
    }
    return {};
}

AudioEndpoint FakeAudioEndpoints::endpoint_by_id(const std::string& id)
{
    std::lock_guard lock(m_control->mutex);
    for (const std::vector<AudioEndpoint>* list : {&m_control->captures, &m_control->renders}) {
        for (const AudioEndpoint& endpoint : *list) {
            if (endpoint.id == id)
                return endpoint;
        }
    }
    // An unknown id is handed back in an otherwise default endpoint.
    AudioEndpoint absent;
    absent.id = id;
    return absent;
}

} // namespace messaging
