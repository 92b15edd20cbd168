// The capture backend over the system's graphics capture
// (Windows.Graphics.Capture) and Direct3D 11, reached through the interfaces
// declared in graphics_capture_abi.h.

#include "plugin/capture/graphics_capture_abi.h"
#include "plugin/capture/graphics_capture_backend.h"

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace messaging::video::graphics_capture {

namespace {

using namespace abi;

// Holds one COM reference.
template <typename T>
class Ref {
public:
    Ref() = default;
    // There is no move constructor, so `std::move` on a `Ref` also lands here: the count goes up
    // and the source keeps its own reference until it is destroyed.
    Ref(const Ref& other) : m_p(other.m_p)
    {
        if (m_p != nullptr)
            m_p->AddRef();
    }
    // Takes its argument by value and swaps, so the old reference is released when `other` dies,
    // and self-assignment is harmless.
    Ref& operator=(Ref other)
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~Ref() { reset(); }
    void reset()
    {
        // The field is cleared before `Release`, so code that runs during the release sees an
        // empty `Ref`.
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out parameters that hand over a counted reference. The old reference is dropped first,
    // so a `Ref` can be filled twice, as `open` does with the device, without leaking.
    T** put()
    {
        reset();
        return &m_p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    T* m_p = nullptr;
};

std::string utf8(const wchar_t* text, int length)
{
    // The first call only measures. `length` excludes any terminator, so the result has none
    // either: one wide character U+00E9 gives a size of 2 and a two-byte string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

// The system's message for `code`, trailing white space removed.
std::string messageOf(HRESULT code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0,
                                        nullptr);
    // Converted before `LocalFree`, since `text` is the buffer the system allocated. On failure
    // `text` stays null, which `LocalFree` accepts.
    std::string message = length > 0 ? utf8(text, static_cast<int>(length)) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == ' ' || message.back() == '\r' || message.back() == '\n' ||
                                message.back() == '\t'))
        message.pop_back();
    // Covers codes the system has no text for: 0x80004005 without a message would give "error
    // 0x80004005". The text needs 11 of the 16 bytes, terminator included.
    if (message.empty()) {
        char hex[16];
        wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(code));
        message = std::string("error ") + hex;
    }
    return message;
}

void check(HRESULT code)
{
    // `FAILED` tests the sign of the code, so success codes other than `S_OK`, such as `S_FALSE`,
    // pass without a throw.
    if (FAILED(code))
        throw PlatformError(code, messageOf(code));
}

// The activation factory of a runtime class; where the calling thread has
// no apartment, the process's multithreaded apartment is made available
// first.
HRESULT factoryOf(const wchar_t* className, REFIID iid, void** factory)
{
    HSTRING name = nullptr;
    HRESULT result = WindowsCreateString(className, static_cast<UINT32>(wcslen(className)), &name);
    if (FAILED(result))
        return result;
    result = RoGetActivationFactory(name, iid, factory);
    // The cookie is not kept, so the apartment stays available for the rest of the process. If it
    // cannot be had, the first error is returned; the name is deleted on either path.
    if (result == CO_E_NOTINITIALIZED) {
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        if (SUCCEEDED(CoIncrementMTAUsage(&cookie)))
            result = RoGetActivationFactory(name, iid, factory);
    }
    WindowsDeleteString(name);
    return result;
}

// IAgileObject: {94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90}; the delegates may be
// called on any thread.
constexpr GUID kIID_IAgileObject{0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// A delegate object whose Invoke runs `m_run`. An exception it lets out
// becomes its error code.
template <typename Interface, const GUID& kIid, typename... Args>
class Delegate final : public Interface {
public:
    explicit Delegate(std::function<void()> run) : m_run(std::move(run)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        // Only these three interfaces are answered. A successful query hands out a new reference,
        // which the caller must release.
        if (IsEqualGUID(iid, kIid) || IsEqualGUID(iid, __uuidof(IUnknown)) || IsEqualGUID(iid, kIID_IAgileObject)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the object, and `m_count` with it, may be gone
        // after the delete.
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args...) override
    {
        // No C++ exception may cross a COM call, so each is turned into a code here. A
        // `PlatformError` keeps its own code; anything else becomes `E_FAIL`.
        try {
            m_run();
            return S_OK;
        } catch (const PlatformError& failure) {
            return failure.code();
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    // Starts at 1 for the creator, who calls `Release` once the event source has had its chance to
    // take its own reference. Atomic because references can be dropped on different threads.
    std::atomic<ULONG> m_count{1};
    std::function<void()> m_run;
};

using CompletedDelegate = Delegate<CompletedHandlerOfItem, kIID_CompletedHandlerOfItem, IAsyncOperationOfItem*,
                                   AsyncStatus>;
using FrameDelegate = Delegate<FrameArrivedHandler, kIID_FrameArrivedHandler, IDirect3D11CaptureFramePool*,
                               IInspectable*>;
using ClosedDelegate = Delegate<ItemClosedHandler, kIID_ItemClosedHandler, IGraphicsCaptureItem*, IInspectable*>;

class SystemItem final : public CaptureItem {
public:
    explicit SystemItem(Ref<IGraphicsCaptureItem> item) : m_item(std::move(item)) {}
    CaptureSize size() override
    {
        SizeInt32 size{};
        check(m_item->get_Size(&size));
        // Negative sizes become 0. Cast directly, a width of -1 would turn into 4294967295.
        return {static_cast<uint32_t>(size.Width > 0 ? size.Width : 0),
                static_cast<uint32_t>(size.Height > 0 ? size.Height : 0)};
    }
    IGraphicsCaptureItem* get() const { return m_item.get(); }

private:
    Ref<IGraphicsCaptureItem> m_item;
};

// Keeps the whole chain from the pool's frame to its texture alive while the pixels are copied.
// Members are destroyed in reverse order, so the texture goes before the frame it came from.
class SystemFrame final : public CaptureFrame {
public:
    Ref<IDirect3D11CaptureFrame> frame;
    Ref<IInspectable> surface;
    Ref<IDirect3DDxgiInterfaceAccess> access;
    Ref<ID3D11Texture2D> texture;
    D3D11_TEXTURE2D_DESC description{};

    // The size of the texture, not of the item's content, because `CopyResource` needs a staging
    // texture with the same dimensions.
    CaptureSize size() override { return {description.Width, description.Height}; }
};

class SystemStaging final : public StagingTexture {
public:
    Ref<ID3D11Texture2D> texture;
};

// Holds its own references to device, context and pool. A frame still being handled while
// `SystemRun::stop` resets its references therefore keeps valid objects to finish with.
class SystemFrameAccess final : public FrameAccess {
public:
    SystemFrameAccess(Ref<ID3D11Device> device, Ref<ID3D11DeviceContext> context,
                      Ref<IDirect3D11CaptureFramePool> pool)
        : m_device(std::move(device)), m_context(std::move(context)), m_pool(std::move(pool))
    {
    }

    std::unique_ptr<CaptureFrame> nextFrame() override
    {
        auto frame = std::make_unique<SystemFrame>();
        check(m_pool->TryGetNextFrame(frame->frame.put()));
        // An empty pool is a success with a null frame, not an error, so it is told apart from the
        // failures that `check` throws.
        if (!frame->frame)
            return nullptr;
        check(frame->frame->get_Surface(frame->surface.put()));
        // The surface is a Windows Runtime object; this interface is the way from it to the
        // Direct3D texture beneath.
        check(frame->surface->QueryInterface(kIID_IDirect3DDxgiInterfaceAccess, frame->access.putVoid()));
        check(frame->access->GetInterface(__uuidof(ID3D11Texture2D), frame->texture.putVoid()));
        frame->texture->GetDesc(&frame->description);
        return frame;
    }

    std::unique_ptr<StagingTexture> makeStaging(CaptureSize size) override
    {
        D3D11_TEXTURE2D_DESC description{};
        description.Width = size.width;
        description.Height = size.height;
        description.MipLevels = 1;
        description.ArraySize = 1;
        // Must fit the pixel format that `open` gives the pool, as `CopyResource` does not convert
        // between formats.
        description.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        description.SampleDesc.Count = 1;
        description.SampleDesc.Quality = 0;
        // A staging texture can be read by the CPU but not bound to the pipeline, so the bind
        // flags must stay 0.
        description.Usage = D3D11_USAGE_STAGING;
        description.BindFlags = 0;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        description.MiscFlags = 0;
        auto staging = std::make_unique<SystemStaging>();
        check(m_device->CreateTexture2D(&description, nullptr, staging->texture.put()));
        return staging;
    }

    MappedFrame copyAndMap(CaptureFrame& frame, StagingTexture& staging) override
    {
        ID3D11Texture2D* target = static_cast<SystemStaging&>(staging).texture.get();
        // The casts hold because frames and staging textures passed here come from this class's
        // own `nextFrame` and `makeStaging`.
        m_context->CopyResource(target, static_cast<SystemFrame&>(frame).texture.get());
        D3D11_MAPPED_SUBRESOURCE mapped{};
        // With no flags set, `Map` waits until the GPU has finished the copy. If it fails, the
        // throw leaves nothing mapped, so no `unmap` is due.
        check(m_context->Map(target, 0, D3D11_MAP_READ, 0, &mapped));
        // `RowPitch` may exceed four bytes per pixel times the width: a row of 1366 pixels needs
        // 5464 bytes, and the driver may pad it. Readers must step by the pitch.
        return {mapped.RowPitch, static_cast<const uint8_t*>(mapped.pData)};
    }

    void unmap(StagingTexture& staging) override
    {
        // Ends the life of the pointer `copyAndMap` returned, and must happen before the texture
        // is the target of another copy.
        m_context->Unmap(static_cast<SystemStaging&>(staging).texture.get(), 0);
    }

private:
    Ref<ID3D11Device> m_device;
    Ref<ID3D11DeviceContext> m_context;
    Ref<IDirect3D11CaptureFramePool> m_pool;
};

// Closing ends the object's work at once, even while others still hold references to it. A null
// object or one without `IClosable` is skipped, and the result is ignored because teardown has to
// go on.
void closeObject(IUnknown* object)
{
    Ref<IClosable> closable;
    if (object != nullptr && SUCCEEDED(object->QueryInterface(kIID_IClosable, closable.putVoid())))
        (void)closable->Close();
}

// Filled in step by step by `SystemBackend::open`, so a run may be destroyed half built;
// `unsubscribe` and `closeObject` accept the empty references this leaves.
class SystemRun final : public CaptureRun {
public:
    Ref<ID3D11Device> device;
    Ref<ID3D11DeviceContext> context;
    Ref<IDirect3DDevice> winrtDevice;
    Ref<IDirect3D11CaptureFramePool> pool;
    Ref<IGraphicsCaptureSession> session;
    Ref<IGraphicsCaptureItem> item;

    // Ends the subscriptions while pool and item still exist; the members then release the rest.
    // After `stop` the flags are already clear and this does nothing.
    ~SystemRun() override { unsubscribe(); }

    std::shared_ptr<FrameAccess> frames() override
    {
        return std::make_shared<SystemFrameAccess>(device, context, pool);
    }

    void subscribe(std::function<void()> onFrame, std::function<void()> onClosed) override
    {
        auto* frameHandler = new FrameDelegate(std::move(onFrame));
        const HRESULT added = pool->add_FrameArrived(frameHandler, &m_frameToken);
        // Gives up the creator's reference, leaving the pool as owner of the handler. If adding
        // failed, this is the last reference, and the callback is destroyed with everything it
        // captured.
        frameHandler->Release();
        check(added);
        // Set only once the handler is in. Should adding the closed handler fail below, this flag
        // lets the destructor remove the frame handler.
        m_frameSubscribed = true;
        auto* closedHandler = new ClosedDelegate(std::move(onClosed));
        const HRESULT closedAdded = item->add_Closed(closedHandler, &m_closedToken);
        closedHandler->Release();
        check(closedAdded);
        m_closedSubscribed = true;
    }

    void startCapture() override { check(session->StartCapture()); }

    void stop() override
    {
        // Must come first: it needs the pool and the item, and it stops new events before the
        // objects behind them are closed. The session, which feeds the pool, is closed ahead of
        // it.
        unsubscribe();
        closeObject(session.get());
        session.reset();
        closeObject(pool.get());
        pool.reset();
        winrtDevice.reset();
        context.reset();
        device.reset();
    }

private:
    void unsubscribe()
    {
        // The exchange clears the flag as it is read, so each token is removed at most once
        // however often this runs.
        if (std::exchange(m_frameSubscribed, false) && pool)
            (void)pool->remove_FrameArrived(m_frameToken);
        if (std::exchange(m_closedSubscribed, false) && item)
            (void)item->remove_Closed(m_closedToken);
    }

    EventRegistrationToken m_frameToken{};
    EventRegistrationToken m_closedToken{};
    bool m_frameSubscribed = false;
    bool m_closedSubscribed = false;
};

// Has no fields, so one instance can serve the provider, its devices and the picker thread
// together. `pick` needs the apartment from `enterApartment`, while `supported` and `open` get
// their factories through `factoryOf`, which copes with a thread that has none.
class SystemBackend final : public CaptureBackend {
public:
    bool supported() override
    {
        Ref<IGraphicsCaptureSessionStatics> statics;
        const HRESULT result = factoryOf(kClassGraphicsCaptureSession, kIID_IGraphicsCaptureSessionStatics,
                                         statics.putVoid());
        // A system without the class has no graphics capture.
        if (result == REGDB_E_CLASSNOTREG || result == E_NOTIMPL || result == E_NOINTERFACE)
            return false;
        // Failures other than the three above say nothing about support, so they are thrown and
        // the caller logs them.
        check(result);
        boolean isSupported = 0;
        check(statics->IsSupported(&isSupported));
        return isSupported != 0;
    }

    bool enterApartment(std::string& error) override
    {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // `S_FALSE`, for a thread that is already in such an apartment, counts as success and also
        // has to be balanced by `CoUninitialize`.
        if (FAILED(result)) {
            error = messageOf(result);
            return false;
        }
        return true;
    }

    void leaveApartment() override { CoUninitialize(); }

    PickResult pick(void* ownerWindow) override
    {
        // The thread's message queue, before anything may post to it.
        MSG message;
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);

        HSTRING name = nullptr;
        check(WindowsCreateString(kClassGraphicsCapturePicker,
                                  static_cast<UINT32>(wcslen(kClassGraphicsCapturePicker)), &name));
        Ref<IInspectable> instance;
        const HRESULT activated = RoActivateInstance(name, instance.put());
        // Deleted before the check, so a failed activation does not leak the string.
        WindowsDeleteString(name);
        check(activated);
        Ref<IGraphicsCapturePicker> picker;
        check(instance->QueryInterface(kIID_IGraphicsCapturePicker, picker.putVoid()));
        Ref<IInitializeWithWindow> initialize;
        check(instance->QueryInterface(kIID_IInitializeWithWindow, initialize.putVoid()));
        // A desktop program has to give the picker its owner window before showing it.
        check(initialize->Initialize(static_cast<HWND>(ownerWindow)));

        Ref<IAsyncOperationOfItem> operation;
        check(picker->PickSingleItemAsync(operation.put()));
        const DWORD thread = GetCurrentThreadId();
        // Completion may be signalled on another thread, where `PostQuitMessage` would end the
        // wrong loop; posting to the captured thread id reaches the loop below. If the pick has
        // already ended when the handler is set, the handler still runs and the message waits in
        // the queue.
        auto* completed = new CompletedDelegate([thread] { PostThreadMessageW(thread, WM_QUIT, 0, 0); });
        const HRESULT set = operation->put_Completed(completed);
        completed->Release();
        check(set);
        // `GetMessageW` gives 0 for `WM_QUIT` and -1 for an error; both end the loop. Dispatching
        // meanwhile is what lets calls into this single-threaded apartment arrive.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }

        Ref<IAsyncInfo> info;
        check(operation->QueryInterface(__uuidof(IAsyncInfo), info.putVoid()));
        AsyncStatus status = Started;
        check(info->get_Status(&status));
        PickResult result;
        if (status == Completed) {
            result.status = PickResult::Status::Completed;
            Ref<IGraphicsCaptureItem> item;
            check(operation->GetResults(item.put()));
            // Closing the picker without a choice completes with a null item. `result.item` then
            // stays empty, and `runPicker` reports a cancel.
            if (item)
                result.item = std::make_shared<SystemItem>(std::move(item));
        } else {
            // Whatever is neither completed nor canceled counts as an error, including `Started`,
            // should the loop have ended before the pick did.
            result.status = status == Canceled ? PickResult::Status::Canceled : PickResult::Status::Error;
        }
        return result;
    }

    std::unique_ptr<CaptureRun> open(CaptureItem& item, CaptureSize size) override
    {
        auto run = std::make_unique<SystemRun>();
        run->item = Ref<IGraphicsCaptureItem>();
        // `put` stores a bare pointer without counting it, so the reference that `run->item` will
        // later release is added by hand here.
        static_cast<SystemItem&>(item).get()->AddRef();
        *run->item.put() = static_cast<SystemItem&>(item).get();

        const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                            D3D_FEATURE_LEVEL_10_0};
        HRESULT made = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                         levels, 4, D3D11_SDK_VERSION, run->device.put(), nullptr, nullptr);
        // WARP renders on the CPU, so capture also works where no hardware device can be made.
        // Only the second result is reported when both fail.
        if (FAILED(made))
            made = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                                     4, D3D11_SDK_VERSION, run->device.put(), nullptr, nullptr);
        check(made);

        Ref<IDXGIDevice> dxgi;
        check(run->device->QueryInterface(__uuidof(IDXGIDevice), dxgi.putVoid()));
        const HMODULE d3d11 = GetModuleHandleW(L"d3d11.dll");
        const auto wrap = reinterpret_cast<CreateDirect3D11DeviceFromDXGIDeviceFunction>(
            reinterpret_cast<void*>(GetProcAddress(d3d11, "CreateDirect3D11DeviceFromDXGIDevice")));
        // A missing export sets no failing `HRESULT`, so one is made from the Win32 code to leave
        // as a `PlatformError` like the other failures. Any throw from here on destroys `run` and
        // releases what it already holds.
        if (wrap == nullptr)
            check(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
        Ref<IInspectable> wrapped;
        check(wrap(dxgi.get(), wrapped.put()));
        check(wrapped->QueryInterface(kIID_IDirect3DDevice, run->winrtDevice.putVoid()));

        Ref<IDirect3D11CaptureFramePoolStatics2> statics;
        check(factoryOf(kClassFramePool, kIID_IDirect3D11CaptureFramePoolStatics2, statics.putVoid()));
        const SizeInt32 poolSize{static_cast<INT32>(size.width), static_cast<INT32>(size.height)};
        // Free-threaded, so frame events come on the pool's worker thread and need no dispatcher
        // on the caller's. The pool keeps the size given here, as nothing recreates it later.
        check(statics->CreateFreeThreaded(run->winrtDevice.get(), kPixelFormatB8G8R8A8UIntNormalized, 2, poolSize,
                                          run->pool.put()));
        check(run->pool->CreateCaptureSession(run->item.get(), run->session.put()));
        // The immediate context is the one `frames` hands to the frame handler. Nothing is
        // captured yet; that waits for `startCapture`.
        run->device->GetImmediateContext(run->context.put());
        return run;
    }
};

} // namespace

std::shared_ptr<CaptureBackend> makeSystemCaptureBackend()
{
    return std::make_shared<SystemBackend>();
}

} // namespace messaging::video::graphics_capture
