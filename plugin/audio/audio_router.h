#pragma once

// The plug-in's single view of the machine's audio endpoints: every active
// capture endpoint paired with every active render endpoint is one device the
// call kit offers; the selection is the pair the user pinned, or else the
// default endpoints of the communications role. Subscribers learn of new
// lists and selections; the communications streams (route listeners) learn
// that they must reopen. Which system the endpoints come from is the
// backend's business. Qt-free: the Windows form compiles it with mingw-w64.

#include "plugin/audio/audio_endpoint_backend.h"
#include "plugin/entry/plain_mutex.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace messaging {

// A stream that follows the route: told (under the router's lock) that the
// route changed, it only sets a flag and reopens on its own thread.
class RouteListener {
public:
    virtual ~RouteListener() = default;
    virtual void route_changed() = 0;
};

// One input and one output endpoint offered as one device.
struct DuplexDevice {
    // Input id, "|", output id.
    std::string id;
    std::string input_id;
    std::string output_id;
    // "<output name or Output> + <input name or Input>".
    std::string name;
    // The output endpoint's.
    uint32_t form_factor = AudioEndpoint::unknown_form_factor;
    // False only when both endpoints name the same non-empty container
    // (compared exactly, case included).
    bool split = true;

    static DuplexDevice of(const AudioEndpoint& input, const AudioEndpoint& output);
    friend bool operator==(const DuplexDevice&, const DuplexDevice&) = default;
};

class AudioRouter : private EndpointEvents {
public:
    using DeviceListCallback = std::function<void(std::vector<DuplexDevice>)>;
    using SelectedDeviceCallback = std::function<void(std::optional<DuplexDevice>)>;

    // The router of the process, over this platform's endpoints; made on
    // first use.
    static AudioRouter& instance();

    explicit AudioRouter(std::unique_ptr<EndpointBackend> backend);
    // Stops the backend's reports first, so none reaches a destroyed router.
    ~AudioRouter() override;

    AudioRouter(const AudioRouter&) = delete;
    AudioRouter& operator=(const AudioRouter&) = delete;

    // Not owned; no check for duplicates. After remove_listener returns, the
    // listener is not called again (every entry equal to it goes).
    void add_listener(RouteListener* listener);
    void remove_listener(RouteListener* listener);

    // The pinned input and output ids; empty while nothing is pinned.
    std::string capture_route_id() const;
    std::string render_route_id() const;

    // Makes the pair the selection for the rest of the process: every
    // listener is told, then every selected-device subscriber gets the new
    // selection (also when the pair was pinned already).
    void pin(const std::string& input_id, const std::string& output_id);

    // Registers the callback and calls it once with the current list or
    // selection, on the calling thread, before returning its id. Ids start at
    // 1 and are never reused; an unknown id to remove does nothing. A
    // callback is called without the router's lock, so it may call back in.
    uint64_t add_device_list_subscriber(DeviceListCallback callback);
    uint64_t add_selected_device_subscriber(SelectedDeviceCallback callback);
    void remove_device_list_subscriber(uint64_t id);
    void remove_selected_device_subscriber(uint64_t id);

    // For each render endpoint, each capture endpoint paired with it: the
    // render endpoints are the outer order. Empty when either side is.
    std::vector<DuplexDevice> list_devices();
    // The pinned pair (read by id, present or not), or the communications
    // defaults; always a device, with empty ids when there are no endpoints.
    DuplexDevice current_selection();

private:
    void endpoints_changed() override;
    void default_changed(EndpointDirection direction, EndpointRole role, const std::string& id) override;

    // Opens the backend while it is not open (logging a failure); under the
    // lock. False when it stays closed.
    bool ensure_open_locked();
    void notify_device_list();
    void notify_selected_device();

    struct Pinned {
        std::string input_id;
        std::string output_id;
    };

    mutable PlainMutex m_mutex;
    std::unique_ptr<EndpointBackend> m_backend;
    bool m_open = false;
    // Set by the destructor: queries answer without endpoints from then on.
    bool m_closed = false;
    std::optional<Pinned> m_pinned;
    std::vector<RouteListener*> m_listeners;
    std::map<uint64_t, DeviceListCallback> m_device_list_subscribers;
    std::map<uint64_t, SelectedDeviceCallback> m_selected_device_subscribers;
    uint64_t m_next_subscription = 1;
};

// The platform's backend: the sound server on Linux, the endpoint
// enumerator on Windows.
std::unique_ptr<EndpointBackend> make_platform_endpoint_backend();

} // namespace messaging
