/*
 * Runs one call-audio stream, capture or playback, from connection to teardown within a single
 * call of run(). The context is connected first, then the stream, and once the server reports both
 * ready the port is told and samples move between server and port until port.streaming() turns
 * false. The two waits test port.streaming() as well, so a stop during set-up ends the run without
 * a failure. All of it happens on the calling thread, and the server's replies are handled only
 * while the loop is iterated. Connection owns the library's objects, so an early return releases
 * whatever exists by then.
 */
#include "plugin/audio/pulse_audio_stream.h"

#include <pulse/pulseaudio.h>

#include <cstring>
#include <iomanip>
#include <sstream>

namespace messaging {

namespace pulse_audio_stream_detail {

// The longest wait of one loop pass; iterate() returns sooner when the server sends something. A
// stop may go unnoticed for about this long, since the port does not wake the loop.
constexpr std::chrono::milliseconds poll_period{10};
// The library counts in bytes and the port in frames, so sizes are divided by this: 960 bytes are
// 480 frames.
constexpr size_t frame_bytes = sizeof(int16_t);

// The failure of one operation, with the library's text for its error code.
StreamFailure failureOf(const char* operation, int code)
{
    std::ostringstream line;
    line << "PulseAudio: " << operation << ": " << pa_strerror(code) << " (0x" << std::hex
         << static_cast<uint32_t>(code) << ")";
    return {operation, line.str()};
}

// One run's connection: a main loop driven by this thread alone, the
// context and the stream, released in reverse order.
class Connection {
public:
    ~Connection()
    {
        // An early return can leave later members null, hence the tests. The stream depends on the
        // context and the context on the loop's API, so the loop goes last.
        if (stream != nullptr) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            // Only a stream that is connected or connecting may be disconnected; one that never
            // got there, or has failed, just loses its reference.
            if (pa_stream_get_state(stream) == PA_STREAM_READY || pa_stream_get_state(stream) == PA_STREAM_CREATING)
                pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr)
            pa_mainloop_free(loop);
    }

    // Runs the loop's work that is due, waiting for it up to `timeout`.
    bool iterate(std::chrono::milliseconds timeout)
    {
        // The library takes microseconds: 10 ms is passed as 10000. Prepare, poll and dispatch
        // must follow each other in this order.
        if (pa_mainloop_prepare(loop, static_cast<int>(timeout.count() * 1000)) < 0)
            return false;
        if (pa_mainloop_poll(loop) < 0)
            return false;
        // Dispatch returns the number of events handled, so zero is a success too.
        return pa_mainloop_dispatch(loop) >= 0;
    }

    int context_error() const { return context != nullptr ? pa_context_errno(context) : PA_ERR_UNKNOWN; }

    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
};

// The server's error for a connection that failed while it was set up.
int errorOr(int code)
{
    // The state can be bad while no error code is set; reporting PA_OK would give a failure line
    // with the text for success.
    return code != PA_OK ? code : PA_ERR_UNKNOWN;
}

} // namespace pulse_audio_stream_detail

using namespace pulse_audio_stream_detail;

std::optional<StreamFailure> PulseAudioStream::run(const StreamEndpoint& endpoint, StreamPort& port)
{
    const bool capture = endpoint.direction == StreamDirection::capture;
    Connection connection;
    connection.loop = pa_mainloop_new();
    // There is no context yet to ask for an error code, so a fixed one is reported.
    if (connection.loop == nullptr)
        return failureOf("pa_mainloop_new", PA_ERR_INTERNAL);
    connection.context = pa_context_new(pa_mainloop_get_api(connection.loop), "Mervanta");
    if (connection.context == nullptr)
        return failureOf("pa_context_new", PA_ERR_INTERNAL);
    // This only begins connecting; the handshake advances in the iterations of the wait below.
    if (pa_context_connect(connection.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return failureOf("pa_context_connect", errorOr(connection.context_error()));
    for (;;) {
        // The state is read before iterating, so a context that is already ready costs no wait.
        const pa_context_state_t state = pa_context_get_state(connection.context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return failureOf("pa_context_connect", errorOr(connection.context_error()));
        if (!port.streaming())
            return std::nullopt;
        if (!connection.iterate(poll_period))
            return failureOf("pa_mainloop_iterate", PA_ERR_INTERNAL);
    }

    const pa_sample_spec spec = {PA_SAMPLE_S16LE, stream_sample_rate, 1};
    pa_proplist* properties = pa_proplist_new();
    if (endpoint.communications)
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "phone");
    connection.stream = pa_stream_new_with_proplist(connection.context, capture ? "Call capture" : "Call playback",
                                                    &spec, nullptr, properties);
    // The stream keeps its own copy of the properties, so the list can go whether or not the
    // stream was created.
    pa_proplist_free(properties);
    if (connection.stream == nullptr)
        return failureOf("pa_stream_new", errorOr(connection.context_error()));

    // 1440 frames of 2 bytes are 2880 bytes.
    const uint32_t buffer_bytes = buffer_frames * frame_bytes;
    pa_buffer_attr attributes;
    // The value -1 leaves a field to the server. The target length matters only for playback and
    // the fragment size only for capture, so each direction sets its own.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = capture ? static_cast<uint32_t>(-1) : buffer_bytes;
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    // 2880 / 3 = 960 bytes, or 480 frames: 10 ms at 48000 Hz, one poll period per fragment.
    attributes.fragsize = capture ? buffer_bytes / 3 : static_cast<uint32_t>(-1);
    const char* device = endpoint.id.empty() ? nullptr : endpoint.id.c_str();
    // Asks the server to adjust the device's own latency too, so that the sizes above describe the
    // whole delay and not just this stream's buffer.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    const char* connect = capture ? "pa_stream_connect_record" : "pa_stream_connect_playback";
    const int connected = capture ? pa_stream_connect_record(connection.stream, device, &attributes, flags)
                                  : pa_stream_connect_playback(connection.stream, device, &attributes, flags, nullptr,
                                                               nullptr);
    if (connected < 0)
        return failureOf(connect, errorOr(connection.context_error()));
    // As with the context, a successful connect call has only sent the request; a refusal, such as
    // for an unknown device, shows up here as a bad state.
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(connection.stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            return failureOf(connect, errorOr(connection.context_error()));
        if (!port.streaming())
            return std::nullopt;
        if (!connection.iterate(poll_period))
            return failureOf("pa_mainloop_iterate", PA_ERR_INTERNAL);
    }

    if (!capture) {
        // One buffer of silence first (a failure here only costs the
        // silence).
        const pa_buffer_attr* granted = pa_stream_get_buffer_attr(connection.stream);
        // The server may grant another length than was asked for, so the silence is sized by the
        // granted one.
        size_t bytes = granted != nullptr ? granted->tlength : buffer_bytes;
        bytes -= bytes % frame_bytes;
        void* data = nullptr;
        if (bytes > 0 && pa_stream_begin_write(connection.stream, &data, &bytes) >= 0 && data != nullptr) {
            std::memset(data, 0, bytes);
            // The library may have changed the size in pa_stream_begin_write, so it is rounded to
            // whole frames again.
            pa_stream_write(connection.stream, data, bytes - bytes % frame_bytes, nullptr, 0, PA_SEEK_RELATIVE);
        }
    }
    port.started();

    while (port.streaming()) {
        // The 10 ms period, spent serving the loop: the server's packets
        // and acknowledgements arrive through it.
        if (!connection.iterate(poll_period))
            return failureOf("pa_mainloop_iterate", PA_ERR_INTERNAL);
        // The loop can iterate without error after the server has gone, so both states are tested
        // before samples are moved.
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(connection.context)))
            return failureOf("pa_context_get_state", errorOr(connection.context_error()));
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(connection.stream)))
            return failureOf("pa_stream_get_state", errorOr(connection.context_error()));
        if (capture) {
            // Every packet the server has queued.
            for (;;) {
                const size_t readable = pa_stream_readable_size(connection.stream);
                if (readable == static_cast<size_t>(-1))
                    return failureOf("pa_stream_readable_size", errorOr(connection.context_error()));
                if (readable == 0)
                    break;
                const void* data = nullptr;
                size_t bytes = 0;
                if (pa_stream_peek(connection.stream, &data, &bytes) < 0)
                    return failureOf("pa_stream_peek", errorOr(connection.context_error()));
                // No bytes means an empty queue, with nothing to drop; a hole has a size but no
                // data.
                if (bytes == 0)
                    break;
                // Without data the packet is a hole in the capture: silence.
                port.captured(static_cast<const int16_t*>(data), static_cast<uint32_t>(bytes / frame_bytes),
                              data == nullptr);
                // Ends the use of the packet's memory, so it must follow port.captured(). Without
                // it the next peek would return the same packet.
                pa_stream_drop(connection.stream);
            }
        } else {
            size_t bytes = pa_stream_writable_size(connection.stream);
            if (bytes == static_cast<size_t>(-1))
                return failureOf("pa_stream_writable_size", errorOr(connection.context_error()));
            bytes -= bytes % frame_bytes;
            // The server wants nothing yet; the next pass waits in iterate(), so this does not
            // spin.
            if (bytes == 0)
                continue;
            void* data = nullptr;
            // Lends the library's own memory and may lower the size, so the count used from here
            // on is the one it returns.
            if (pa_stream_begin_write(connection.stream, &data, &bytes) < 0 || data == nullptr)
                return failureOf("pa_stream_begin_write", errorOr(connection.context_error()));
            bytes -= bytes % frame_bytes;
            // Whatever the sink leaves unwritten plays as silence, never as
            // the buffer's old contents.
            std::memset(data, 0, bytes);
            port.fill(static_cast<int16_t*>(data), static_cast<uint32_t>(bytes / frame_bytes));
            if (pa_stream_write(connection.stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return failureOf("pa_stream_write", errorOr(connection.context_error()));
        }
    }
    // The port ended the stream, which is not a failure.
    return std::nullopt;
}

} // namespace messaging
