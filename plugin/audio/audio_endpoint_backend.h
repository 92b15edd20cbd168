#pragma once

// The machine's audio endpoints as the router reads them, behind one small
// interface: the sound server on Linux (pulse_audio_endpoints), the
// system's endpoint enumerator on Windows (wasapi_audio_endpoints) and a fake
// for tests (fake_audio_endpoints). Qt-free: the Windows form compiles it
// with mingw-w64.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace messaging {

// One endpoint. The form factor uses the Windows numbers (1 speakers,
// 3 headphones, 5 headset, 6 handset, 10 unknown); the container id names
// the physical device the endpoint belongs to (empty when unknown).
struct AudioEndpoint {
    static constexpr uint32_t unknown_form_factor = 10;

    std::string id;
    std::string name;
    uint32_t form_factor = unknown_form_factor;
    std::u16string container_id;

    friend bool operator==(const AudioEndpoint&, const AudioEndpoint&) = default;
};

// Microphone side and speaker side.
enum class EndpointDirection { capture, render };
// The default-device roles; the router follows the communications one.
enum class EndpointRole { console, multimedia, communications };

// What the backend reports, from a thread of its own (the system's
// notification thread). The router may query the backend from inside these.
class EndpointEvents {
public:
    virtual ~EndpointEvents() = default;
    // An endpoint was added or removed or changed its state.
    virtual void endpoints_changed() = 0;
    // The default endpoint of a direction and role is now `id`.
    virtual void default_changed(EndpointDirection direction, EndpointRole role, const std::string& id) = 0;
};

class EndpointBackend {
public:
    // The two kinds of query, for backends that prepare each thread once per
    // kind (the Windows form joins the thread to its COM apartment).
    enum class Query { devices, selection };

    virtual ~EndpointBackend() = default;

    // Called on the querying thread before the router takes its lock.
    virtual void prepare_thread(Query) {}

    // Connects to the endpoints and starts reporting changes to `events`;
    // false when no connection could be made (nothing is reported then, and
    // the router tries again with its next query). Called at most once after
    // a success.
    virtual bool open(EndpointEvents* events) = 0;
    // Why the last open failed, for the log line.
    virtual std::string open_failure() const = 0;
    // Stops the reports: when it returns, no call of the events runs or
    // follows. Called once, after a successful open.
    virtual void close() = 0;

    // The active endpoints of one direction, in the system's order.
    virtual std::vector<AudioEndpoint> active_endpoints(EndpointDirection direction) = 0;
    // The default endpoint of a direction and role; an empty endpoint when
    // there is none.
    virtual AudioEndpoint default_endpoint(EndpointDirection direction, EndpointRole role) = 0;
    // The endpoint with this id: read when it exists, else only the id.
    virtual AudioEndpoint endpoint_by_id(const std::string& id) = 0;
};

} // namespace messaging
