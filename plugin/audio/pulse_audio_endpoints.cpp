/*
 * Talks to the sound server through a threaded main loop and turns its sinks and sources into
 * endpoints. A query takes the loop's lock, starts an asynchronous operation and waits until a
 * callback on the loop's thread has filled a struct on the caller's stack. Reports go through a
 * queue: the loop's callbacks post events, and the dispatcher's thread takes them and calls the
 * listener, which may therefore query again. open connects before it starts the dispatcher and
 * subscribes; close ends the dispatcher before the loop it depends on.
 */
#include "plugin/audio/pulse_audio_endpoints.h"

#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace messaging {

namespace {

// Decodes UTF-8: the lead byte gives the length and the top bits, and each further byte adds six
// bits. C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9. Null gives an empty string.
std::u16string utf16Of(const char* text)
{
    std::u16string out;
    if (text == nullptr)
        return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        const unsigned char lead = bytes[i];
        char32_t code = 0xFFFD;
        size_t count = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            count = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            count = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            count = 4;
            code = lead & 0x07;
        }
        if (count > 1) {
            bool valid = i + count <= length;
            for (size_t k = 1; valid && k < count; ++k) {
                valid = (bytes[i + k] & 0xC0) == 0x80;
                code = (code << 6) | (bytes[i + k] & 0x3F);
            }
            // A cut or broken sequence yields one replacement character and skips only its lead
            // byte, so a valid character that starts at the next byte is kept.
            if (!valid) {
                code = 0xFFFD;
                count = 1;
            }
        }
        i += count;
        // Above U+FFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, whose upper
        // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code > 0x10FFFF ? 0xFFFD : code));
        }
    }
    return out;
}

// Serves sinks and sources alike, since both infos use the same field names. The strings are
// copied because the library's info is valid only during the callback.
template <typename Info>
AudioEndpoint endpointOf(const Info& info)
{
    AudioEndpoint endpoint;
    endpoint.id = info.name != nullptr ? info.name : "";
    endpoint.name = info.description != nullptr ? info.description : "";
    endpoint.form_factor = PulseAudioEndpoints::form_factor_of(pa_proplist_gets(info.proplist, "device.form_factor"));
    endpoint.container_id = utf16Of(pa_proplist_gets(info.proplist, "device.bus_path"));
    return endpoint;
}

// What one listing collects, with the loop to wake at its end.
struct Listing {
    explicit Listing(pa_threaded_mainloop* waiting) : loop(waiting) {}
    pa_threaded_mainloop* loop = nullptr;
    std::vector<AudioEndpoint> endpoints;
    bool done = false;
};

// Runs once per sink with eol 0, then once with a nonzero eol at the end or on an error. That last
// call ends the wait, so a name the server does not know leaves the list empty.
void collectSink(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* listing = static_cast<Listing*>(data);
    if (eol == 0 && info != nullptr)
        listing->endpoints.push_back(endpointOf(*info));
    else
        listing->done = true;
    pa_threaded_mainloop_signal(listing->loop, 0);
}

// Works as collectSink does, for sources. Lookups by name come through here too, so a monitor's
// name is not found as a capture endpoint.
void collectSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* listing = static_cast<Listing*>(data);
    if (eol == 0 && info != nullptr) {
        // A sink's monitor is no microphone.
        if (info->monitor_of_sink == PA_INVALID_INDEX)
            listing->endpoints.push_back(endpointOf(*info));
    } else {
        listing->done = true;
    }
    pa_threaded_mainloop_signal(listing->loop, 0);
}

struct ServerNames {
    explicit ServerNames(pa_threaded_mainloop* waiting) : loop(waiting) {}
    pa_threaded_mainloop* loop = nullptr;
    std::string sink;
    std::string source;
    bool done = false;
};

void collectServer(pa_context*, const pa_server_info* info, void* data)
{
    auto* names = static_cast<ServerNames*>(data);
    if (info != nullptr) {
        // A name the server leaves null is kept as an empty string, which read_by_name treats as
        // no endpoint.
        names->sink = info->default_sink_name != nullptr ? info->default_sink_name : "";
        names->source = info->default_source_name != nullptr ? info->default_source_name : "";
    }
    names->done = true;
    pa_threaded_mainloop_signal(names->loop, 0);
}

struct Completion {
    explicit Completion(pa_threaded_mainloop* waiting) : loop(waiting) {}
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
};

void complete(pa_context*, int, void* data)
{
    auto* completion = static_cast<Completion*>(data);
    completion->done = true;
    pa_threaded_mainloop_signal(completion->loop, 0);
}

// Waits (under the loop's lock) until `done` or the operation ends otherwise
// (the server went away); then drops the operation.
void await(pa_threaded_mainloop* loop, pa_operation* operation, const bool& done)
{
    // The operation could not be started, so no callback would come to end a wait.
    if (operation == nullptr)
        return;
    // The wait gives up the loop's lock while it sleeps, so the callbacks can run, and holds it
    // again for the test. `done` refers to the caller's struct, so each pass sees what the
    // callback set; an unrelated signal only costs another pass.
    while (!done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(operation);
}

// Holds the loop's lock for a scope, which must end before the loop is stopped or freed.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

} // namespace

struct PulseCallbacks {
    static void state(pa_context* context, void* data)
    {
        // While open is still connecting, m_events is null, so a failure there is told by open's
        // result and not by a report.
        auto* self = static_cast<PulseAudioEndpoints*>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        // A server that goes away takes its endpoints with it.
        if (self->m_events != nullptr && (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED))
            self->post(PulseAudioEndpoints::Event::endpoints);
        // Wakes the connecting wait in open, and also an await whose operation ended with the
        // connection.
        pa_threaded_mainloop_signal(self->m_loop, 0);
    }

    static void event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* data)
    {
        auto* self = static_cast<PulseAudioEndpoints*>(data);
        // The type packs two values: what the event is about, and whether that thing is new,
        // changed or removed.
        const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
            self->post(PulseAudioEndpoints::Event::server);
        // A changed sink or source (volume, state, ports) keeps its place in
        // the list; only arrivals and departures change it.
        else if ((facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) &&
                 kind != PA_SUBSCRIPTION_EVENT_CHANGE)
            self->post(PulseAudioEndpoints::Event::endpoints);
    }
};

PulseAudioEndpoints::~PulseAudioEndpoints()
{
    close();
}

uint32_t PulseAudioEndpoints::form_factor_of(const char* value)
{
    // A missing property and a value outside this list both end as unknown; the comparison is
    // exact, including case.
    if (value == nullptr)
        return AudioEndpoint::unknown_form_factor;
    const std::string_view text(value);
    if (text == "speaker")
        return 1;
    if (text == "headphone")
        return 3;
    if (text == "headset")
        return 5;
    if (text == "handset")
        return 6;
    return AudioEndpoint::unknown_form_factor;
}

bool PulseAudioEndpoints::open(EndpointEvents* events)
{
    m_failure.clear();
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) {
        m_failure = "failed to create the sound server's main loop";
        return false;
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        m_failure = "failed to start the sound server's main loop";
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    bool connected = false;
    {
        LoopLock lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Mervanta");
        if (m_context != nullptr) {
            // Set before the connection starts, so that no state change is missed: its signal
            // wakes the wait below.
            pa_context_set_state_callback(m_context, &PulseCallbacks::state, this);
            // No server is started for the plug-in: the user's runs or none.
            if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                // The state is tested before each wait, so one that is already final is not waited
                // for. The states on the way to ready count as good and keep the loop going.
                for (;;) {
                    const pa_context_state_t state = pa_context_get_state(m_context);
                    if (state == PA_CONTEXT_READY) {
                        connected = true;
                        break;
                    }
                    if (!PA_CONTEXT_IS_GOOD(state))
                        break;
                    pa_threaded_mainloop_wait(m_loop);
                }
            }
            // The error is read here because release drops the context that holds it.
            if (!connected)
                m_failure = std::string("failed to connect to the sound server: ") +
                            pa_strerror(pa_context_errno(m_context));
        } else {
            m_failure = "failed to create a sound server context";
        }
    }
    if (!connected) {
        release();
        return false;
    }

    // The baseline for the first server event. It is read before the dispatcher starts; from then
    // on only that thread uses m_defaults, which is why it has no lock.
    m_defaults = read_defaults();
    {
        std::lock_guard lock(m_queue_mutex);
        // Undoes what an earlier close left behind; otherwise the new dispatcher would return at
        // once.
        m_stopping = false;
        m_queue.clear();
    }
    m_dispatcher = std::thread([this] { dispatch(); });
    LoopLock lock(m_loop);
    // Set under the loop's lock and ahead of the subscription, so the first event already finds
    // its listener.
    m_events = events;
    pa_context_set_subscribe_callback(m_context, &PulseCallbacks::event, this);
    Completion subscribed{m_loop};
    await(m_loop,
          pa_context_subscribe(m_context,
                               static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                                   PA_SUBSCRIPTION_MASK_SOURCE |
                                                                   PA_SUBSCRIPTION_MASK_SERVER),
                               &complete, &subscribed),
          subscribed.done);
    return true;
}

void PulseAudioEndpoints::close()
{
    // The dispatcher is joined while the loop still runs and without the loop's lock, because it
    // may be in a query that needs both to finish. For the same reason a report must not call
    // close: the thread would have to join itself.
    if (m_dispatcher.joinable()) {
        {
            std::lock_guard lock(m_queue_mutex);
            m_stopping = true;
        }
        m_queue_changed.notify_all();
        m_dispatcher.join();
    }
    release();
}

void PulseAudioEndpoints::release()
{
    // Nothing is left after an earlier release, so the destructor may follow an explicit close.
    if (m_loop == nullptr)
        return;
    {
        LoopLock lock(m_loop);
        m_events = nullptr;
        if (m_context != nullptr) {
            // The callbacks come off first: disconnecting changes the context's state, which would
            // otherwise call back into this object.
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    // Stopping waits for the loop's thread, which needs the lock to finish, so the scope above
    // must have ended.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

void PulseAudioEndpoints::post(Event event)
{
    {
        std::lock_guard lock(m_queue_mutex);
        // A burst of the same report (a sink and its monitor) is one.
        if (!m_queue.empty() && m_queue.back() == event)
            return;
        // Only the last entry is compared, which keeps the order of different events: endpoints,
        // endpoints, server, endpoints leaves three entries. An event being handled has already
        // left the queue, so the same report arriving meanwhile is queued anew.
        m_queue.push_back(event);
    }
    m_queue_changed.notify_one();
}

void PulseAudioEndpoints::dispatch()
{
    for (;;) {
        Event event = Event::endpoints;
        {
            std::unique_lock lock(m_queue_mutex);
            m_queue_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Tested before the queue is read: events still waiting at a stop are dropped.
            if (m_stopping)
                return;
            event = m_queue.front();
            m_queue.pop_front();
        }
        // The queue's lock is released by now, so the loop's thread can post while the listener
        // runs its queries.
        EndpointEvents* events = m_events;
        if (events == nullptr)
            continue;
        if (event == Event::endpoints) {
            events->endpoints_changed();
            continue;
        }
        // A server event does not say what changed, so both names are read again and compared with
        // the last ones. If the source goes from a to b and the sink stays, a single capture
        // report follows; if neither differs, there is none.
        const Defaults now = read_defaults();
        const Defaults before = std::exchange(m_defaults, now);
        if (now.source != before.source)
            events->default_changed(EndpointDirection::capture, EndpointRole::communications, now.source);
        if (now.sink != before.sink)
            events->default_changed(EndpointDirection::render, EndpointRole::communications, now.sink);
    }
}

// To be called with the loop's lock held, since the loop's thread changes the context's state.
bool PulseAudioEndpoints::ready() const
{
    return m_context != nullptr && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

PulseAudioEndpoints::Defaults PulseAudioEndpoints::read_defaults()
{
    if (m_loop == nullptr)
        return {};
    LoopLock lock(m_loop);
    if (!ready())
        return {};
    ServerNames names{m_loop};
    await(m_loop, pa_context_get_server_info(m_context, &collectServer, &names), names.done);
    // The client library sends a stream opened without a device to the
    // devices PULSE_SINK and PULSE_SOURCE name, when they are set: they are
    // this program's defaults, so the router agrees with the library.
    for (auto [variable, name] : {std::pair{"PULSE_SINK", &names.sink}, std::pair{"PULSE_SOURCE", &names.source}}) {
        // An empty variable counts as unset. With PULSE_SINK set to x, the sink reads as x before
        // and after the server's default moves, so dispatch reports no change for it while the
        // context stays ready.
        const char* chosen = std::getenv(variable);
        if (chosen != nullptr && *chosen != '\0')
            *name = chosen;
    }
    return {names.sink, names.source};
}

std::vector<AudioEndpoint> PulseAudioEndpoints::active_endpoints(EndpointDirection direction)
{
    if (m_loop == nullptr)
        return {};
    LoopLock lock(m_loop);
    if (!ready())
        return {};
    Listing listing{m_loop};
    pa_operation* operation = direction == EndpointDirection::render
                                  ? pa_context_get_sink_info_list(m_context, &collectSink, &listing)
                                  : pa_context_get_source_info_list(m_context, &collectSource, &listing);
    await(m_loop, operation, listing.done);
    // A member of a local is not moved by a plain return, so without the move the list would be
    // copied.
    return std::move(listing.endpoints);
}

bool PulseAudioEndpoints::read_by_name(EndpointDirection direction, const std::string& name, AudioEndpoint& into)
{
    if (!ready() || name.empty())
        return false;
    Listing listing{m_loop};
    pa_operation* operation =
        direction == EndpointDirection::render
            ? pa_context_get_sink_info_by_name(m_context, name.c_str(), &collectSink, &listing)
            : pa_context_get_source_info_by_name(m_context, name.c_str(), &collectSource, &listing);
    await(m_loop, operation, listing.done);
    if (listing.endpoints.empty())
        return false;
    // `into` is written only on success: endpoint_by_id relies on this to keep the id it set
    // beforehand.
    into = std::move(listing.endpoints.front());
    return true;
}

AudioEndpoint PulseAudioEndpoints::default_endpoint(EndpointDirection direction, EndpointRole)
{
    // The role plays no part. read_defaults takes and releases the loop's lock itself, and the
    // lookup then runs under a lock of its own; a default that is gone by then gives an empty
    // endpoint.
    const Defaults defaults = read_defaults();
    AudioEndpoint endpoint;
    if (m_loop == nullptr)
        return endpoint;
    LoopLock lock(m_loop);
    read_by_name(direction, direction == EndpointDirection::render ? defaults.sink : defaults.source, endpoint);
    return endpoint;
}

AudioEndpoint PulseAudioEndpoints::endpoint_by_id(const std::string& id)
{
    AudioEndpoint endpoint;
    endpoint.id = id;
    if (m_loop == nullptr)
        return endpoint;
    LoopLock lock(m_loop);
    // Sinks are asked first, so a name that both directions know gives the sink. If neither has
    // it, the endpoint carries just the id.
    if (!read_by_name(EndpointDirection::render, id, endpoint))
        read_by_name(EndpointDirection::capture, id, endpoint);
    return endpoint;
}

} // namespace messaging
