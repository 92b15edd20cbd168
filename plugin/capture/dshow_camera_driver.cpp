/*
 * Offers the system's DirectShow cameras as C objects with function tables and streams their YUY2
 * frames to a producer. The driver lists the cameras with their display names; formats and start
 * each bind a new filter from that name, so listing keeps no camera bound. Start builds a graph of
 * source, sample grabber and null renderer, and the grabber hands each buffer to
 * FrameGrabberCallback, which pushes it to the producer. A failed step passed to checkHr is logged
 * and thrown, and the table entry catches it. A start that fails this way still returns a session,
 * already stopped.
 */
#ifdef _WIN32

#include "plugin/capture/dshow_camera_driver.h"

#include "plugin/capture/video_capture.h"
#include "plugin/entry/log_line.h"

#include <windows.h>

#include <dshow.h>
#include <qedit.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace lynthorn {

namespace dshow_detail {

// Not declared by every SDK's headers.
constexpr CLSID kSampleGrabber = {0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
constexpr CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Carries no code, as checkHr has logged it before throwing. It is a type of its own so that
// listing can catch COM failures alone.
struct HrFailure : std::runtime_error {
    HrFailure() : std::runtime_error("HR failure") {}
};

std::string utf8(const wchar_t* text)
{
    if (text == nullptr || *text == L'\0')
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    // Sized without the terminator; the second call writes all `bytes`, and its final zero falls
    // on the string's own terminator.
    std::string out(static_cast<size_t>(bytes - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // A failed conversion gives 0 units and so an empty string; "ab" gives 3 units and a string of
    // 2.
    std::wstring out(static_cast<size_t>(units > 0 ? units - 1 : 0), L'\0');
    if (units > 1)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), units);
    return out;
}

// A failed step: logs "DShow: <system message> (0x<code>)" and abandons the
// operation.
void checkHr(HRESULT hr)
{
    // Other success codes such as S_FALSE pass as well, so callers that need S_OK itself compare
    // for it.
    if (SUCCEEDED(hr))
        return;
    wchar_t* message = nullptr;
    // The system allocates the text, which is why LocalFree follows. If it knows no text for the
    // code, `message` stays null and the line carries just the number.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = utf8(message);
    if (message != nullptr)
        LocalFree(message);
    // System messages end in a line break, which would split the log line before the code.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    LogLine(LogLine::failure) << "DShow: " << text << " (0x" << std::hex << static_cast<uint32_t>(hr) << ")";
    throw HrFailure();
}

// COM on the calling thread, once per thread and per entry, undone when the
// thread ends; a thread already in a single-threaded apartment joins it.
template <int Entry>
void ensureCom()
{
    struct Apartment {
        bool initialised = false;
        Apartment()
        {
            // S_FALSE, given when the thread has already joined this apartment, is a success too
            // and must be balanced by its own CoUninitialize.
            const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            initialised = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
            // The thread is already in a single-threaded apartment, so a second try with that mode
            // takes a counted reference that the destructor can give back.
            if (hr == RPC_E_CHANGED_MODE)
                initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        }
        ~Apartment()
        {
            if (initialised)
                CoUninitialize();
        }
    };
    // There is one instance per thread and per Entry value: 0 for listing, 1 for formats, 2 for
    // starting. The constructor runs on the first pass and later passes do nothing. A failure is
    // not reported here; it shows in the COM call that follows.
    thread_local Apartment apartment;
    (void)apartment;
}

// Owns one COM reference and releases it on destruction, so a throw from checkHr leaks nothing. It
// cannot be copied, since a copy would release the same reference twice.
template <typename T>
class Com {
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // Releases the held pointer before giving out the slot, which lets loops reuse one variable
    // for each pin or moniker.
    T** out()
    {
        reset();
        return &m_pointer;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* operator->() const { return m_pointer; }
    T* get() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    T* take()
    {
        T* pointer = m_pointer;
        m_pointer = nullptr;
        return pointer;
    }
    void reset()
    {
        if (m_pointer != nullptr)
            m_pointer->Release();
        m_pointer = nullptr;
    }

private:
    T* m_pointer = nullptr;
};

// Frees both the format block and the structure around it, as GetStreamCaps allocates the two
// separately with the COM task allocator.
void freeMediaType(AM_MEDIA_TYPE* type)
{
    if (type == nullptr)
        return;
    if (type->cbFormat != 0)
        CoTaskMemFree(type->pbFormat);
    if (type->pUnk != nullptr)
        type->pUnk->Release();
    CoTaskMemFree(type);
}

// The YUY2 video-info size of a capability, or {0, 0}.
std::pair<LONG, LONG> yuy2Size(const AM_MEDIA_TYPE* type)
{
    // The format type and block size are checked before the cast, because pbFormat is untyped and
    // may hold another or a shorter structure.
    if (type->subtype != MEDIASUBTYPE_YUY2 || type->formattype != FORMAT_VideoInfo || type->pbFormat == nullptr ||
        type->cbFormat < sizeof(VIDEOINFOHEADER))
        return {0, 0};
    const auto* header = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
    // The height is negative for images stored top row first, so -480 counts as 480.
    return {header->bmiHeader.biWidth, std::labs(header->bmiHeader.biHeight)};
}

// Turns the stored display name back into a moniker and binds it to a new filter, throwing if the
// camera can no longer be found or opened.
void bindFilter(const std::string& displayName, Com<IBaseFilter>& filter)
{
    Com<IBindCtx> context;
    checkHr(CreateBindCtx(0, context.out()));
    Com<IMoniker> moniker;
    ULONG eaten = 0;
    const std::wstring name = wide(displayName);
    checkHr(MkParseDisplayName(context.get(), name.c_str(), &eaten, moniker.out()));
    checkHr(moniker->BindToObject(context.get(), nullptr, IID_IBaseFilter, filter.outVoid()));
}

// Calls `visit(pin, config, index, type)` for every capability of every
// output pin until it answers true.
template <typename Visit>
void forEachCapability(IBaseFilter* filter, Visit&& visit)
{
    // The visitor gets just the configuration and the type, and it takes over the type: it must
    // call freeMediaType on every path. Returning true ends the walk over all pins, not only the
    // current one.
    Com<IEnumPins> pins;
    checkHr(filter->EnumPins(pins.out()));
    Com<IPin> pin;
    while (pins->Next(1, pin.out(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        // Input pins and pins without stream configuration are skipped without a log line, as they
        // are normal on a camera filter.
        if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT)
            continue;
        Com<IAMStreamConfig> config;
        if (FAILED(pin->QueryInterface(IID_IAMStreamConfig, config.outVoid())))
            continue;
        int count = 0;
        int size = 0;
        if (FAILED(config->GetNumberOfCapabilities(&count, &size)))
            continue;
        // GetStreamCaps needs a buffer of the reported size even though its content is not used;
        // at least one byte keeps the pointer valid.
        std::vector<BYTE> caps(static_cast<size_t>(size > 0 ? size : 1));
        for (int index = 0; index < count; ++index) {
            AM_MEDIA_TYPE* type = nullptr;
            if (FAILED(config->GetStreamCaps(index, &type, caps.data())) || type == nullptr)
                continue;
            if (visit(config.get(), type))
                return;
        }
    }
}

// Hands every sample's buffer to the producer (BufferCB); the last release
// lets the producer go.
class FrameGrabberCallback final : public ISampleGrabberCB {
public:
    // YUY2 takes two bytes per pixel, so a width of 640 gives a stride of 1280.
    FrameGrabberCallback(messaging::video::VideoProducer producer, uint32_t width, uint32_t height)
        : m_producer(std::move(producer)), m_width(width), m_height(height), m_stride(2 * width)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISampleGrabberCB) {
            *object = static_cast<ISampleGrabberCB*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count after the decrement is kept in a local, as no member may be read once the
        // object has deleted itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE SampleCB(double, IMediaSample*) override { return E_NOTIMPL; }
    // A negative length is ignored, since the cast would turn -1 into a huge size. S_OK is
    // returned for dropped samples too.
    HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE* buffer, long length) override
    {
        // A sample shorter than a whole frame is dropped.
        if (length >= 0)
            m_producer.pushWholeYuy2(m_width, m_height, m_stride, buffer, uint64_t(length));
        return S_OK;
    }

private:
    // Private, so the object can end only through Release and cannot be placed on the stack.
    ~FrameGrabberCallback() = default;

    messaging::video::VideoProducer m_producer;
    const uint32_t m_width;
    const uint32_t m_height;
    const uint32_t m_stride;
    // Starts at 1 for whoever created the object; the grabber adds its own reference.
    std::atomic<ULONG> m_references{1};
};

// `object` must stay the first member, because the table functions cast its address back to the
// block. A session that never started has null pointers and `stopped` set, so stopping or freeing
// it touches no graph.
struct SessionBlock {
    MessagingVideo_Session object;
    IMediaControl* control;
    FrameGrabberCallback* callback;
    bool stopped;
};

void sessionStop(MessagingVideo_Session* self)
{
    if (self == nullptr)
        return;
    auto* block = reinterpret_cast<SessionBlock*>(self);
    if (block->stopped)
        return;
    // Set before the call, so that the stop made by sessionFree after an explicit one does
    // nothing.
    block->stopped = true;
    if (block->control != nullptr)
        block->control->Stop();
}

void sessionFree(MessagingVideo_Session* self)
{
    if (self == nullptr)
        return;
    // The graph is stopped before the callback and control references go, so streaming has ended
    // when they are released.
    sessionStop(self);
    auto* block = reinterpret_cast<SessionBlock*>(self);
    if (block->callback != nullptr)
        block->callback->Release();
    if (block->control != nullptr)
        block->control->Release();
    delete block;
}

constexpr MessagingVideo_SessionTable kSessionTable{&sessionFree, &sessionStop};

// As in SessionBlock, `object` must come first for deviceOf's cast. The two caches own the memory
// that deviceName and deviceFormats return.
struct DeviceBlock {
    MessagingVideo_Device object;
    std::string friendlyName;
    std::string displayName;
    std::string nameCache;
    std::vector<MessagingVideo_Format> formatCache;
};

DeviceBlock* deviceOf(MessagingVideo_Device* self)
{
    return reinterpret_cast<DeviceBlock*>(self);
}

void deviceFree(MessagingVideo_Device* self)
{
    delete deviceOf(self);
}

// The text stays valid until the next name call on this device or until it is freed.
const char* deviceName(MessagingVideo_Device* self)
{
    DeviceBlock* device = deviceOf(self);
    device->nameCache = device->friendlyName;
    return device->nameCache.c_str();
}

// Binds the camera anew and collects its YUY2 sizes; the result is valid until the next call or
// the device's release. A camera that fails part way gives an empty list, not a partial one.
const MessagingVideo_Format* deviceFormats(MessagingVideo_Device* self, uintptr_t* count)
{
    DeviceBlock* device = deviceOf(self);
    std::vector<MessagingVideo_Format> list;
    try {
        ensureCom<1>();
        Com<IBaseFilter> filter;
        bindFilter(device->displayName, filter);
        forEachCapability(filter.get(), [&](IAMStreamConfig*, AM_MEDIA_TYPE* type) {
            const auto [width, height] = yuy2Size(type);
            freeMediaType(type);
            if (width < 1 || height < 1)
                return false;
            // Cameras often list one size several times, for instance with different frame rates;
            // 640x480 appears once in the result.
            for (const MessagingVideo_Format& known : list) {
                if (known.width == uint32_t(width) && known.height == uint32_t(height))
                    return false;
            }
            list.push_back({uint32_t(width), uint32_t(height), MESSAGING_VIDEO_FORMAT_YUY2});
            return false;
        });
    } catch (const HrFailure&) {
        list.clear();
    }
    device->formatCache = std::move(list);
    if (count != nullptr)
        *count = device->formatCache.size();
    return device->formatCache.data();
}

MessagingVideo_Session* deviceStart(MessagingVideo_Device* self, MessagingVideo_Format format,
                                    MessagingVideo_Producer* producerObject)
{
    messaging::video::VideoProducer producer(producerObject);
    DeviceBlock* device = deviceOf(self);
    IMediaControl* control = nullptr;
    FrameGrabberCallback* callback = nullptr;
    LogLine(LogLine::notice) << "Start DShow video " << format.width << "x" << format.height;
    try {
        ensureCom<2>();
        Com<IBaseFilter> source;
        bindFilter(device->displayName, source);
        bool matched = false;
        forEachCapability(source.get(), [&](IAMStreamConfig* config, AM_MEDIA_TYPE* type) {
            const auto [width, height] = yuy2Size(type);
            // Other subtypes come back as {0, 0}, so the width test keeps a request for 0x0 from
            // matching them. The first capability with the exact size wins.
            if (width != LONG(format.width) || height != LONG(format.height) || width < 1) {
                freeMediaType(type);
                return false;
            }
            const HRESULT hr = config->SetFormat(type);
            // Freed before the result is checked, because checkHr may throw past this point.
            freeMediaType(type);
            checkHr(hr);
            matched = true;
            return true;
        });
        if (!matched) {
            LogLine(LogLine::failure) << "DShowDevice::start: requested format not found";
            producer.release();
            return &(new SessionBlock{{&kSessionTable}, nullptr, nullptr, true})->object;
        }
        Com<IGraphBuilder> graph;
        checkHr(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.outVoid()));
        Com<ICaptureGraphBuilder2> builder;
        checkHr(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                                 builder.outVoid()));
        checkHr(builder->SetFiltergraph(graph.get()));
        checkHr(graph->AddFilter(source.get(), L"Source"));
        Com<IBaseFilter> grabberFilter;
        checkHr(CoCreateInstance(kSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                 grabberFilter.outVoid()));
        Com<ISampleGrabber> grabber;
        checkHr(grabberFilter->QueryInterface(IID_ISampleGrabber, grabber.outVoid()));
        AM_MEDIA_TYPE accepted{};
        accepted.majortype = MEDIATYPE_Video;
        // Restricts the connection to YUY2, the layout that the callback's stride and push assume.
        accepted.subtype = MEDIASUBTYPE_YUY2;
        checkHr(grabber->SetMediaType(&accepted));
        // The grabber need not keep a copy of each sample, as the callback reads the buffer
        // directly.
        checkHr(grabber->SetBufferSamples(FALSE));
        checkHr(graph->AddFilter(grabberFilter.get(), L"SampleGrabber"));
        Com<IBaseFilter> renderer;
        // The graph needs an end point, and this filter discards the samples without opening a
        // window.
        checkHr(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, renderer.outVoid()));
        checkHr(graph->AddFilter(renderer.get(), L"NullRenderer"));
        // The producer moves into the callback. This pointer holds the first reference, given back
        // by sessionFree or by the failure path below.
        callback = new FrameGrabberCallback(std::move(producer), format.width, format.height);
        // The 1 selects BufferCB; 0 would select SampleCB, which is not implemented.
        checkHr(grabber->SetCallback(callback, 1));
        // Connects source, grabber and renderer, so all three must already be in the graph and the
        // accepted type must be set.
        checkHr(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source.get(), grabberFilter.get(),
                                      renderer.get()));
        // Held as a raw pointer because it outlives this function: the Com variables release
        // theirs on return, and this reference keeps the graph alive for the session.
        checkHr(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)));
        checkHr(control->Run());
        return &(new SessionBlock{{&kSessionTable}, control, callback, false})->object;
    } catch (const std::exception& failure) {
        LogLine(LogLine::failure) << "Exception thrown when starting producer: " << failure.what();
    }
    // Unwinding has already released the Com variables, so only the two raw references are left to
    // give back.
    if (control != nullptr)
        control->Release();
    if (callback != nullptr)
        callback->Release();
    producer.release();
    return &(new SessionBlock{{&kSessionTable}, nullptr, nullptr, true})->object;
}

constexpr MessagingVideo_DeviceTable kDeviceTable{&deviceFree, &deviceName, &deviceStart, &deviceFormats};

} // namespace dshow_detail

using namespace dshow_detail;

// The object returned carries one reference, which belongs to the caller.
ISampleGrabberCB* makeDShowFrameCallback(messaging::video::VideoProducer producer, uint32_t width, uint32_t height)
{
    return new FrameGrabberCallback(std::move(producer), width, height);
}

DShowDriver::DShowDriver()
{
    static constexpr MessagingVideo_DriverTable kTable{&DShowDriver::devices};
    // The block stores this object's address, from which `devices` finds the driver, so the driver
    // must not move while the block is in use.
    m_block = {{&kTable}, this};
}

MessagingVideo_Device** DShowDriver::devices(MessagingVideo_Driver* self, uintptr_t* count)
{
    DShowDriver* driver = reinterpret_cast<Block*>(self)->driver;
    // Drops only the pointers from the previous listing; the device objects end through their own
    // table. The returned array is the driver's and holds until the next listing.
    driver->m_devices.clear();
    try {
        ensureCom<0>();
        Com<ICreateDevEnum> enumerator;
        checkHr(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                 enumerator.outVoid()));
        Com<IEnumMoniker> monikers;
        // With no camera the answer is S_FALSE and a null enumerator, so a plain success test
        // would not do.
        if (enumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.out(), 0) == S_OK) {
            Com<IMoniker> moniker;
            while (monikers->Next(1, moniker.out(), nullptr) == S_OK) {
                Com<IPropertyBag> bag;
                if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.outVoid())))
                    continue;
                VARIANT value;
                VariantInit(&value);
                // A camera without a readable text name is left out, and the others are still
                // listed.
                if (FAILED(bag->Read(L"FriendlyName", &value, nullptr)) || value.vt != VT_BSTR) {
                    VariantClear(&value);
                    continue;
                }
                // Copied before VariantClear, which frees the system string.
                std::string friendly = utf8(value.bstrVal);
                VariantClear(&value);
                LPOLESTR display = nullptr;
                if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &display)))
                    continue;
                std::string displayName = utf8(display);
                CoTaskMemFree(display);
                driver->m_devices.push_back(
                    &(new DeviceBlock{{&kDeviceTable}, std::move(friendly), std::move(displayName), {}, {}})->object);
            }
        }
    } catch (const HrFailure&) {
        // Logged; the cameras found so far are the list.
    }
    if (count != nullptr)
        *count = driver->m_devices.size();
    return driver->m_devices.data();
}

} // namespace lynthorn

#endif
