/*
 * Answers which audio devices Windows has active, which is the default and what an id refers to,
 * and passes the system's change notices on. open() creates the enumerator and registers a
 * notification object, the queries copy what they find into plain AudioEndpoint values so that no
 * COM pointer leaves this code, and close() undoes open(). While closed, queries return empty
 * results instead of failing. COM must be ready on the calling thread, so prepare_thread() belongs
 * before open() or a query there.
 */
#ifdef _WIN32

#include "plugin/audio/wasapi_audio_endpoints.h"

#include "plugin/audio/audio_router.h"
#include "plugin/audio/wasapi_text.h"

#include <windows.h>

#include <mmdeviceapi.h>
#include <objbase.h>
#include <propidl.h>

#include <atomic>
#include <string>

namespace messaging {

namespace {

// The endpoint properties the router reads.
const PROPERTYKEY friendlyNameKey = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}},
                                     14};
const PROPERTYKEY formFactorKey = {{0x1da5d803, 0xd492, 0x4edd, {0x8c, 0x23, 0xe0, 0xc0, 0xff, 0xee, 0x7f, 0x0e}}, 0};
const PROPERTYKEY containerIdKey = {{0x8c7ed206, 0x3f8a, 0x4827, {0xb3, 0xab, 0xae, 0x9e, 0x1f, 0xae, 0xfc, 0x6c}},
                                    2};

template <typename Interface>
void release(Interface*& object)
{
    // Clearing the pointer makes a second release do nothing, which lets close() run again from
    // the destructor.
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

AudioEndpoint readEndpoint(IMMDevice* device)
{
    // A field that cannot be read keeps its default, so a partly filled endpoint is a normal
    // result. The device's reference stays with the caller.
    AudioEndpoint endpoint;
    LPWSTR id = nullptr;
    if (SUCCEEDED(device->GetId(&id)) && id != nullptr) {
        endpoint.id = wasapi_text::utf8Of(id);
        // The system allocated the id for the caller, so it is freed once copied.
        CoTaskMemFree(id);
    }
    IPropertyStore* store = nullptr;
    if (FAILED(device->OpenPropertyStore(STGM_READ, &store)) || store == nullptr)
        return endpoint;
    PROPVARIANT value;
    PropVariantInit(&value);
    // A property that is absent can still be a successful read with an empty type, so the type is
    // tested before the union member is used.
    if (SUCCEEDED(store->GetValue(friendlyNameKey, &value)) && value.vt == VT_LPWSTR)
        endpoint.name = wasapi_text::utf8Of(value.pwszVal);
    // The same variable takes the next property; clearing it first frees the string it holds.
    PropVariantClear(&value);
    if (SUCCEEDED(store->GetValue(formFactorKey, &value)) && value.vt == VT_UI4)
        endpoint.form_factor = value.ulVal;
    PropVariantClear(&value);
    if (SUCCEEDED(store->GetValue(containerIdKey, &value)) && value.vt == VT_CLSID && value.puuid != nullptr) {
        wchar_t text[64] = {};
        // The returned length counts the terminating null and is 0 on failure: a full GUID in
        // braces gives 39, so 38 characters are kept. The cast works because wchar_t has 16 bits
        // on Windows.
        const int length = StringFromGUID2(*value.puuid, text, 64);
        if (length > 1)
            endpoint.container_id.assign(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length - 1));
    }
    PropVariantClear(&value);
    store->Release();
    return endpoint;
}

EndpointRole roleOf(ERole role)
{
    switch (role) {
    case eCommunications:
        return EndpointRole::communications;
    case eMultimedia:
        return EndpointRole::multimedia;
    // eConsole lands here, together with any value not listed.
    default:
        return EndpointRole::console;
    }
}

// The system's endpoint notifications, passed on to the router.
class NotificationClient : public IMMNotificationClient {
public:
    explicit NotificationClient(EndpointEvents* events) : m_events(events) {}
    virtual ~NotificationClient() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
            *object = static_cast<IMMNotificationClient*>(this);
            // A successful query hands out a new reference, which the receiver must release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object, and m_count with it, may be gone after
        // the delete.
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override
    {
        // The device and its new state are not passed on; the receiver has to query the endpoints
        // again.
        m_events->endpoints_changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override
    {
        m_events->endpoints_changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override
    {
        m_events->endpoints_changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR id) override
    {
        m_events->default_changed(flow == eCapture ? EndpointDirection::capture : EndpointDirection::render,
                                  roleOf(role), wasapi_text::utf8Of(id));
        return S_OK;
    }
    // Property changes are dropped, so a renamed device causes no report by itself.
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    // Starts at 1 for the reference held by the creator, which close() gives up. Atomic because
    // the system may call from threads of its own.
    std::atomic<ULONG> m_count{1};
    // Not owned; it must stay valid until close() has unregistered the client.
    EndpointEvents* m_events;
};

// The multithreaded apartment of one thread for one kind of query: joined
// on the first query, left when the thread ends if the join succeeded.
struct Apartment {
    // Set even when joining fails, so a thread tries once for each kind of query.
    bool tried = false;
    bool joined = false;
    ~Apartment()
    {
        // Only a successful join may be paired with CoUninitialize. Joining an apartment the
        // thread is already in also counts as success and needs its own leave.
        if (joined)
            CoUninitialize();
    }
    void join()
    {
        if (tried)
            return;
        tried = true;
        joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    }
};

class WasapiAudioEndpoints : public EndpointBackend {
public:
    ~WasapiAudioEndpoints() override { close(); }

    void prepare_thread(Query query) override
    {
        // One object per thread and kind: a thread that makes both kinds of query joins twice, and
        // leaves twice when it ends.
        thread_local Apartment devices;
        thread_local Apartment selection;
        (query == Query::devices ? devices : selection).join();
    }

    bool open(EndpointEvents* events) override
    {
        IMMDeviceEnumerator* enumerator = nullptr;
        // On failure both members stay null, so later queries return empty results.
        if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    reinterpret_cast<void**>(&enumerator))) ||
            enumerator == nullptr)
            return false;
        m_enumerator = enumerator;
        m_client = new NotificationClient(events);
        // Without notifications the router still answers its queries.
        (void)m_enumerator->RegisterEndpointNotificationCallback(m_client);
        return true;
    }

    std::string open_failure() const override { return "failed to create IMMDeviceEnumerator"; }

    void close() override
    {
        // Unregistering comes first, while both objects still exist; after that the client's
        // reference can go, and the enumerator last.
        if (m_enumerator != nullptr && m_client != nullptr)
            m_enumerator->UnregisterEndpointNotificationCallback(m_client);
        release(m_client);
        release(m_enumerator);
    }

    std::vector<AudioEndpoint> active_endpoints(EndpointDirection direction) override
    {
        // An empty list can mean no active device or a failed call; the caller cannot tell which.
        std::vector<AudioEndpoint> endpoints;
        if (m_enumerator == nullptr)
            return endpoints;
        IMMDeviceCollection* collection = nullptr;
        // The state filter leaves out disabled, unplugged and absent devices.
        if (FAILED(m_enumerator->EnumAudioEndpoints(flowOf(direction), DEVICE_STATE_ACTIVE, &collection)) ||
            collection == nullptr)
            return endpoints;
        UINT count = 0;
        if (SUCCEEDED(collection->GetCount(&count))) {
            for (UINT i = 0; i < count; ++i) {
                IMMDevice* device = nullptr;
                // One device that cannot be fetched is skipped, and the rest are still listed.
                if (FAILED(collection->Item(i, &device)) || device == nullptr)
                    continue;
                endpoints.push_back(readEndpoint(device));
                device->Release();
            }
        }
        collection->Release();
        return endpoints;
    }

    AudioEndpoint default_endpoint(EndpointDirection direction, EndpointRole role) override
    {
        // Returned unfilled when the system has no default for this direction and role.
        AudioEndpoint endpoint;
        if (m_enumerator == nullptr)
            return endpoint;
        IMMDevice* device = nullptr;
        if (SUCCEEDED(m_enumerator->GetDefaultAudioEndpoint(flowOf(direction), roleOf(role), &device)) &&
            device != nullptr) {
            endpoint = readEndpoint(device);
            device->Release();
        }
        return endpoint;
    }

    AudioEndpoint endpoint_by_id(const std::string& id) override
    {
        AudioEndpoint endpoint;
        // Preset so that a device that is not found still comes back with the id asked for, and
        // nothing else. When it is found, readEndpoint() replaces the whole value.
        endpoint.id = id;
        if (m_enumerator == nullptr || id.empty())
            return endpoint;
        const std::wstring wide = wasapi_text::wideOf(id);
        IMMDevice* device = nullptr;
        if (SUCCEEDED(m_enumerator->GetDevice(wide.c_str(), &device)) && device != nullptr) {
            endpoint = readEndpoint(device);
            device->Release();
        }
        return endpoint;
    }

private:
    static EDataFlow flowOf(EndpointDirection direction)
    {
        return direction == EndpointDirection::capture ? eCapture : eRender;
    }
    // The reverse of the free function of the same name, which this one hides inside the class.
    static ERole roleOf(EndpointRole role)
    {
        switch (role) {
        case EndpointRole::communications:
            return eCommunications;
        case EndpointRole::multimedia:
            return eMultimedia;
        default:
            return eConsole;
        }
    }

    // Both are null while closed; the queries test only the enumerator.
    IMMDeviceEnumerator* m_enumerator = nullptr;
    NotificationClient* m_client = nullptr;
};

} // namespace

std::unique_ptr<EndpointBackend> make_wasapi_audio_endpoints()
{
    return std::make_unique<WasapiAudioEndpoints>();
}

std::unique_ptr<EndpointBackend> make_platform_endpoint_backend()
{
    return make_wasapi_audio_endpoints();
}

} // namespace messaging

#endif
