/*
 * Runs one call-audio stream through WASAPI in shared mode. run() picks capture() or render();
 * both open a client through openClient(), start it, tell the port and then poll until
 * port.streaming() turns false. Calls whose failure must end the stream go through check(), which
 * throws an AudioFailure that run() turns into its returned StreamFailure. COM pointers live in
 * scoped holders, so the same clean-up happens on a stop and on a throw. The thread calls
 * enter_thread() before its runs and hands the result to leave_thread() afterwards.
 */
#ifdef _WIN32

#include "plugin/audio/wasapi_audio_stream.h"

#include "plugin/audio/audio_bridge.h"
#include "plugin/audio/wasapi_text.h"
#include "plugin/entry/log_line.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <objbase.h>

#include <cstdio>
#include <string>

using lynthorn::LogLine;

namespace messaging {

namespace wasapi_audio_stream_detail {

// A third of the 30 ms buffer: a pass uses up about 480 of 1440 frames at 48000 Hz, so a late
// wake-up still finds audio queued.
constexpr DWORD poll_period_ms = 10;
// Automatic PCM conversion with default-quality sample-rate conversion.
constexpr DWORD stream_flags = 0x80000000u | 0x08000000u;
// 30 ms in 100-nanosecond units.
constexpr REFERENCE_TIME buffer_duration = 300000;

// A negative result: the operation that gave it and the line that says so.
struct AudioFailure {
    // Points to the literal given to check(), so it stays valid while the exception travels.
    const char* operation;
    std::string detail;
};

// The system's text for a result code; a fixed one for a code it does not
// know.
std::string messageOf(HRESULT result)
{
    wchar_t* message = nullptr;
    // With the allocate flag the system writes the address of its own buffer through the cast
    // pointer, and LocalFree must release it. Inserts are ignored because no arguments are
    // supplied for placeholders in the text.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = wasapi_text::utf8Of(message);
    if (message != nullptr)
        LocalFree(message);
    // System messages usually end in a line break, which would split the failure line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? std::string("unknown error") : text;
}

// Passes a result that is not negative; a negative one becomes the failure
// of the operation.
void check(HRESULT result, const char* operation)
{
    // Positive results are successes with extra information, such as S_FALSE, and pass as well.
    if (result >= 0)
        return;
    // Eight hex digits and the terminating null fit; access denied prints as 80070005.
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(static_cast<uint32_t>(result)));
    throw AudioFailure{operation, "Windows audio: " + std::string(operation) + ": " + messageOf(result) + " (0x" +
                                      std::string(code) + ")"};
}

template <typename Interface>
class Com {
public:
    // Holds one COM reference and releases it when the scope ends, including when check() throws.
    Com() = default;
    ~Com()
    {
        if (m_pointer != nullptr)
            m_pointer->Release();
    }
    // A copy would release the same reference twice.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // For calls that return a new reference. The old pointer is overwritten without a release, so
    // the holder must still be empty.
    Interface** out() { return &m_pointer; }
    void** out_void() { return reinterpret_cast<void**>(&m_pointer); }
    Interface* operator->() const { return m_pointer; }
    Interface* get() const { return m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

WAVEFORMATEX streamFormat()
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = stream_sample_rate;
    // One channel of 16 bits makes 2 bytes per frame, so 48000 Hz gives 96000 bytes per second.
    // These fields must agree with each other or Initialize rejects the format.
    format.nAvgBytesPerSec = stream_sample_rate * 2;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return format;
}

// The endpoint of a run: by id, else the default of its direction and role
// (communications for captures and communications renders, multimedia for
// plain renders).
void openEndpoint(IMMDeviceEnumerator* enumerator, const StreamEndpoint& endpoint, IMMDevice** device)
{
    // A named device that cannot be found is a failure; there is no fallback to the default.
    if (!endpoint.id.empty()) {
        const std::wstring id = wasapi_text::wideOf(endpoint.id);
        check(enumerator->GetDevice(id.c_str(), device), "GetDevice");
        return;
    }
    const bool capture = endpoint.direction == StreamDirection::capture;
    // The condition groups as (capture || communications), so a plain capture also gets the
    // communications default.
    const ERole role = capture || endpoint.communications ? eCommunications : eMultimedia;
    check(enumerator->GetDefaultAudioEndpoint(capture ? eCapture : eRender, role, device), "GetDefaultAudioEndpoint");
}

void activateClient(IMMDevice* device, const StreamEndpoint& endpoint, IAudioClient2** client)
{
    check(device->Activate(__uuidof(IAudioClient2), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client)),
          "Activate IAudioClient2");
    if (!endpoint.communications)
        return;
    // The category has to be set before Initialize, so it is done here, right after activation.
    AudioClientProperties properties = {};
    properties.cbSize = sizeof properties;
    properties.bIsOffload = FALSE;
    properties.eCategory = AudioCategory_Communications;
    properties.Options = AUDCLNT_STREAMOPTIONS_NONE;
    const HRESULT result = (*client)->SetClientProperties(&properties);
    // Not passed to check(): the stream still works without the category, so a refusal is only
    // logged.
    if (FAILED(result))
        LogLine(LogLine::notice) << "WASAPI: communications category unavailable (0x" << std::hex
                                 << static_cast<uint32_t>(result) << ")";
}

// Stops a started client when the run leaves, normally or by a failure.
struct StartedClient {
    // A borrowed pointer, set only after Start has succeeded, so a client that failed to start is
    // not stopped.
    IAudioClient2* client = nullptr;
    ~StartedClient()
    {
        if (client != nullptr)
            client->Stop();
    }
};

// A run's client in the stream's format, with the enumerator and the device
// it came from, released in the reverse order.
struct OpenClient {
    Com<IMMDeviceEnumerator> enumerator;
    Com<IMMDevice> device;
    Com<IAudioClient2> client;
};

// `initialize` names the initialization in a failure (it differs by
// direction).
void openClient(const StreamEndpoint& endpoint, const char* initialize, OpenClient& open)
{
    check(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                           open.enumerator.out_void()),
          "CoCreateInstance(MMDeviceEnumerator)");
    openEndpoint(open.enumerator.get(), endpoint, open.device.out());
    activateClient(open.device.get(), endpoint, open.client.out());
    const WAVEFORMATEX format = streamFormat();
    // Shared mode requires a period of 0, and the null session puts the stream in the default one.
    // The conversion flags let the fixed format through when the device mixes in another.
    check(open.client->Initialize(AUDCLNT_SHAREMODE_SHARED, stream_flags, buffer_duration, 0, &format, nullptr),
          initialize);
}

void capture(const StreamEndpoint& endpoint, StreamPort& port)
{
    // Declared first and so destroyed last, after the service and the stop.
    OpenClient open;
    openClient(endpoint, "IAudioClient::Initialize (capture)", open);
    IAudioClient2* const client = open.client.get();
    Com<IAudioCaptureClient> service;
    check(client->GetService(__uuidof(IAudioCaptureClient), service.out_void()), "GetService(IAudioCaptureClient)");
    // Declared after the service, so the client stops before the service
    // goes.
    StartedClient started;
    check(client->Start(), "IAudioClient::Start (capture)");
    started.client = client;
    port.started();
    while (port.streaming()) {
        // Waiting before reading gives the device time to gather a packet.
        port.pause(std::chrono::milliseconds(poll_period_ms));
        UINT32 packet = 0;
        check(service->GetNextPacketSize(&packet), "GetNextPacketSize");
        // Drains the whole queue: several packets may have arrived during one pause, and taking
        // one per pass would let the delay grow.
        while (packet != 0) {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            check(service->GetBuffer(&data, &frames, &flags, nullptr, nullptr), "GetBuffer (capture)");
            // With the silent flag set the packet's contents are meaningless, so the port is told
            // to treat it as silence.
            port.captured(reinterpret_cast<const int16_t*>(data), frames, (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0);
            // The packet must be given back before the next GetBuffer, and its data may not be
            // used afterwards.
            service->ReleaseBuffer(frames);
            check(service->GetNextPacketSize(&packet), "GetNextPacketSize");
        }
    }
}

void render(const StreamEndpoint& endpoint, StreamPort& port)
{
    OpenClient open;
    openClient(endpoint, "IAudioClient::Initialize (render)", open);
    IAudioClient2* const client = open.client.get();
    UINT32 buffer_frames = 0;
    // The device may grant more than the 30 ms asked for, so the frame arithmetic below uses the
    // real size.
    check(client->GetBufferSize(&buffer_frames), "GetBufferSize");
    Com<IAudioRenderClient> service;
    check(client->GetService(__uuidof(IAudioRenderClient), service.out_void()), "GetService(IAudioRenderClient)");
    // One whole buffer of silence before the start; a failure here only
    // costs the silence.
    BYTE* silence = nullptr;
    // The silent flag makes the system treat the buffer as silence, so nothing has to be written
    // into it.
    if (SUCCEEDED(service->GetBuffer(buffer_frames, &silence)) && silence != nullptr)
        service->ReleaseBuffer(buffer_frames, AUDCLNT_BUFFERFLAGS_SILENT);
    // Declared after the service here too, so that the client stops before the service is
    // released.
    StartedClient started;
    check(client->Start(), "IAudioClient::Start (render)");
    started.client = client;
    port.started();
    while (port.streaming()) {
        port.pause(std::chrono::milliseconds(poll_period_ms));
        UINT32 padding = 0;
        check(client->GetCurrentPadding(&padding), "GetCurrentPadding");
        // Padding is what is still waiting to be played: with 1440 frames in the buffer and 960
        // queued, 480 can be written. Asking GetBuffer for more than this fails.
        const UINT32 free_frames = buffer_frames - padding;
        if (free_frames == 0)
            continue;
        BYTE* data = nullptr;
        check(service->GetBuffer(free_frames, &data), "GetBuffer (render)");
        port.fill(reinterpret_cast<int16_t*>(data), free_frames);
        // Hands over the same number of frames that was requested; no flag means they are real
        // samples.
        service->ReleaseBuffer(free_frames, 0);
    }
}

class WasapiAudioStream : public AudioStreamBackend {
public:
    std::string name() const override { return "WASAPI"; }

    // A thread already in the multithreaded apartment also gets a success, and that too must be
    // matched by a CoUninitialize.
    bool enter_thread() override { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }

    void leave_thread(bool entered) override
    {
        // If joining failed, leaving would undo an initialization that belongs to someone else.
        if (entered)
            CoUninitialize();
    }

    std::optional<StreamFailure> run(const StreamEndpoint& endpoint, StreamPort& port) override
    {
        try {
            if (endpoint.direction == StreamDirection::capture)
                capture(endpoint, port);
            else
                render(endpoint, port);
        } catch (const AudioFailure& failure) {
            // The stack has unwound by now, so the client is stopped and its COM references are
            // released before the failure is returned.
            return StreamFailure{failure.operation, failure.detail};
        }
        return std::nullopt;
    }
};

} // namespace wasapi_audio_stream_detail

std::shared_ptr<AudioStreamBackend> make_wasapi_audio_stream()
{
    return std::make_shared<wasapi_audio_stream_detail::WasapiAudioStream>();
}

std::shared_ptr<AudioStreamBackend> make_platform_stream_backend()
{
    // On Windows the platform's stream backend is the WASAPI one; each call makes a new object.
    return make_wasapi_audio_stream();
}

} // namespace messaging

#endif
