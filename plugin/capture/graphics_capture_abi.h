#pragma once

// The Windows Runtime interfaces of the system's graphics capture that the
// mingw-w64 headers lack, declared here from their published binary
// interface: each interface's IID and the order of its methods after those of
// its base (IUnknown: 3 slots; IInspectable: 6 slots). Where each is
// documented:
// - The runtime classes and their interfaces (GraphicsCaptureItem,
//   GraphicsCapturePicker, GraphicsCaptureSession, Direct3D11CaptureFramePool,
//   Direct3D11CaptureFrame; namespace Windows.Graphics.Capture), the Direct3D
//   interop interfaces (IDirect3DDevice, IDirect3DSurface; namespace
//   Windows.Graphics.DirectX.Direct3D11) and Windows.Graphics.SizeInt32: the
//   Windows Runtime API reference (Windows API reference, "Windows.Graphics.
//   Capture Namespace"). IIDs are the [Guid] attributes of the interfaces in
//   the Windows metadata (Windows.Graphics.winmd); method order is the order
//   of the members in that metadata, which fixes the vtable.
// - IGraphicsCaptureItemInterop (windows.graphics.capture.interop.h) and
//   IDirect3DDxgiInterfaceAccess with CreateDirect3D11DeviceFromDXGIDevice
//   (windows.graphics.directx.direct3d11.interop.h): the Win32 API reference
//   pages of those interfaces, which give the IID and the methods in order.
// - The instances of generic interfaces (IAsyncOperation`1,
//   AsyncOperationCompletedHandler`1, TypedEventHandler`2): their IIDs are
//   computed from the generic's IID and the type signature of its arguments
//   as the Windows Runtime type system specifies ("Guid generation for
//   parameterized types"); the method order is that of the generic.
// IInspectable, IAsyncInfo, AsyncStatus, EventRegistrationToken, HSTRING and
// the activation calls come from mingw-w64. IClosable is declared here too:
// the windows.foundation.h of mingw-w64 10 does not compile as C++ (it
// declares an enum without its underlying type before defining it).

#include <windows.h>
#include <asyncinfo.h>
#include <d3d11.h>
#include <dxgi.h>
#include <eventtoken.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

namespace messaging::video::graphics_capture::abi {

// {79C3F95B-31F7-4EC2-A464-632EF5D30760}
inline constexpr GUID kIID_IGraphicsCaptureItem{
    0x79c3f95b, 0x31f7, 0x4ec2, {0xa4, 0x64, 0x63, 0x2e, 0xf5, 0xd3, 0x07, 0x60}};
// {5A1711B3-AD79-4B4A-9336-1318FDDE3539}
inline constexpr GUID kIID_IGraphicsCapturePicker{
    0x5a1711b3, 0xad79, 0x4b4a, {0x93, 0x36, 0x13, 0x18, 0xfd, 0xde, 0x35, 0x39}};
// {814E42A9-F70F-4AD7-939B-FDDCC6EB880D}
inline constexpr GUID kIID_IGraphicsCaptureSession{
    0x814e42a9, 0xf70f, 0x4ad7, {0x93, 0x9b, 0xfd, 0xdc, 0xc6, 0xeb, 0x88, 0x0d}};
// {2224A540-5974-49AA-B232-0882536F4CB5}
inline constexpr GUID kIID_IGraphicsCaptureSessionStatics{
    0x2224a540, 0x5974, 0x49aa, {0xb2, 0x32, 0x08, 0x82, 0x53, 0x6f, 0x4c, 0xb5}};
// {24EB6D22-1975-422E-82E7-780DBD8DDF24}
inline constexpr GUID kIID_IDirect3D11CaptureFramePool{
    0x24eb6d22, 0x1975, 0x422e, {0x82, 0xe7, 0x78, 0x0d, 0xbd, 0x8d, 0xdf, 0x24}};
// {589B103F-6BBC-5DF5-A991-02E28B3B66D5}
inline constexpr GUID kIID_IDirect3D11CaptureFramePoolStatics2{
    0x589b103f, 0x6bbc, 0x5df5, {0xa9, 0x91, 0x02, 0xe2, 0x8b, 0x3b, 0x66, 0xd5}};
// {FA50C623-38DA-4B32-ACF3-FA9734AD800E}
inline constexpr GUID kIID_IDirect3D11CaptureFrame{
    0xfa50c623, 0x38da, 0x4b32, {0xac, 0xf3, 0xfa, 0x97, 0x34, 0xad, 0x80, 0x0e}};
// {A37624AB-8D5F-4650-9D3E-9EAE3D9BC670}
inline constexpr GUID kIID_IDirect3DDevice{
    0xa37624ab, 0x8d5f, 0x4650, {0x9d, 0x3e, 0x9e, 0xae, 0x3d, 0x9b, 0xc6, 0x70}};
// {3628E81B-3CAC-4C60-B7F4-23CE0E0C3356}
inline constexpr GUID kIID_IGraphicsCaptureItemInterop{
    0x3628e81b, 0x3cac, 0x4c60, {0xb7, 0xf4, 0x23, 0xce, 0x0e, 0x0c, 0x33, 0x56}};
// {A9B3D012-3DF2-4EE3-B8D1-8695F457D3C1}
inline constexpr GUID kIID_IDirect3DDxgiInterfaceAccess{
    0xa9b3d012, 0x3df2, 0x4ee3, {0xb8, 0xd1, 0x86, 0x95, 0xf4, 0x57, 0xd3, 0xc1}};
// {3E68D4BD-7135-4D10-8018-9FB6D9F33FA1}
inline constexpr GUID kIID_IInitializeWithWindow{
    0x3e68d4bd, 0x7135, 0x4d10, {0x80, 0x18, 0x9f, 0xb6, 0xd9, 0xf3, 0x3f, 0xa1}};
// IAsyncOperation<GraphicsCaptureItem>: {01CCF2AE-1059-5D57-A805-0A1DFC54CAB9}
inline constexpr GUID kIID_IAsyncOperationOfItem{
    0x01ccf2ae, 0x1059, 0x5d57, {0xa8, 0x05, 0x0a, 0x1d, 0xfc, 0x54, 0xca, 0xb9}};
// AsyncOperationCompletedHandler<GraphicsCaptureItem>:
// {43004A3C-FFE7-5352-85A6-7BC41B782FCA}
inline constexpr GUID kIID_CompletedHandlerOfItem{
    0x43004a3c, 0xffe7, 0x5352, {0x85, 0xa6, 0x7b, 0xc4, 0x1b, 0x78, 0x2f, 0xca}};
// TypedEventHandler<Direct3D11CaptureFramePool, IInspectable>:
// {51A947F7-79CF-5A3E-A3A5-1289CFA6DFE8}
inline constexpr GUID kIID_FrameArrivedHandler{
    0x51a947f7, 0x79cf, 0x5a3e, {0xa3, 0xa5, 0x12, 0x89, 0xcf, 0xa6, 0xdf, 0xe8}};
// TypedEventHandler<GraphicsCaptureItem, IInspectable>:
// {E9C610C0-A68C-5BD9-8021-8589346EEEE2}
inline constexpr GUID kIID_ItemClosedHandler{
    0xe9c610c0, 0xa68c, 0x5bd9, {0x80, 0x21, 0x85, 0x89, 0x34, 0x6e, 0xee, 0xe2}};
// IClosable: {30D5A829-7FA4-4026-83BB-D75BAE4EA99E}
inline constexpr GUID kIID_IClosable{
    0x30d5a829, 0x7fa4, 0x4026, {0x83, 0xbb, 0xd7, 0x5b, 0xae, 0x4e, 0xa9, 0x9e}};

// IClosable (Windows.Foundation): Close.
struct IClosable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// Windows.Graphics.SizeInt32.
struct SizeInt32 {
    INT32 Width;
    INT32 Height;
};

// Windows.Graphics.DirectX.DirectXPixelFormat.B8G8R8A8UIntNormalized.
inline constexpr INT32 kPixelFormatB8G8R8A8UIntNormalized = 87;

struct IGraphicsCaptureItem;
struct IDirect3D11CaptureFramePool;

// IGraphicsCaptureItem: DisplayName, Size, Closed (add, remove).
struct ItemClosedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IGraphicsCaptureItem* sender, IInspectable* args) = 0;
};
struct IGraphicsCaptureItem : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(SizeInt32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Closed(ItemClosedHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Closed(EventRegistrationToken token) = 0;
};

// IAsyncOperation<GraphicsCaptureItem>: Completed (put, get), GetResults.
struct IAsyncOperationOfItem;
struct CompletedHandlerOfItem : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAsyncOperationOfItem* operation, AsyncStatus status) = 0;
};
struct IAsyncOperationOfItem : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(CompletedHandlerOfItem* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(CompletedHandlerOfItem** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(IGraphicsCaptureItem** result) = 0;
};

// IGraphicsCapturePicker: PickSingleItemAsync.
struct IGraphicsCapturePicker : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE PickSingleItemAsync(IAsyncOperationOfItem** operation) = 0;
};

// IInitializeWithWindow (IUnknown): Initialize.
struct IInitializeWithWindow : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Initialize(HWND owner) = 0;
};

// IGraphicsCaptureSession: StartCapture.
struct IGraphicsCaptureSession : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE StartCapture() = 0;
};

// IGraphicsCaptureSessionStatics: IsSupported.
struct IGraphicsCaptureSessionStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE IsSupported(boolean* result) = 0;
};

// IDirect3DDevice (of Windows.Graphics.DirectX.Direct3D11): Trim.
struct IDirect3DDevice : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Trim() = 0;
};

// IDirect3D11CaptureFrame: Surface, SystemRelativeTime, ContentSize.
struct IDirect3D11CaptureFrame : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Surface(IInspectable** surface) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(INT64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentSize(SizeInt32* value) = 0;
};

// IDirect3D11CaptureFramePool: Recreate, TryGetNextFrame, FrameArrived (add,
// remove), CreateCaptureSession, DispatcherQueue.
struct FrameArrivedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IDirect3D11CaptureFramePool* sender, IInspectable* args) = 0;
};
struct IDirect3D11CaptureFramePool : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Recreate(IDirect3DDevice* device, INT32 pixelFormat, INT32 buffers,
                                               SizeInt32 size) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryGetNextFrame(IDirect3D11CaptureFrame** frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameArrived(FrameArrivedHandler* handler,
                                                       EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameArrived(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCaptureSession(IGraphicsCaptureItem* item,
                                                           IGraphicsCaptureSession** session) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** queue) = 0;
};

// IDirect3D11CaptureFramePoolStatics2: CreateFreeThreaded.
struct IDirect3D11CaptureFramePoolStatics2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateFreeThreaded(IDirect3DDevice* device, INT32 pixelFormat, INT32 buffers,
                                                         SizeInt32 size, IDirect3D11CaptureFramePool** pool) = 0;
};

// IGraphicsCaptureItemInterop (IUnknown): CreateForWindow, CreateForMonitor.
struct IGraphicsCaptureItemInterop : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateForWindow(HWND window, REFIID iid, void** result) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateForMonitor(HMONITOR monitor, REFIID iid, void** result) = 0;
};

// IDirect3DDxgiInterfaceAccess (IUnknown): GetInterface.
struct IDirect3DDxgiInterfaceAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** result) = 0;
};

// Exported by d3d11.dll: wraps a DXGI device into an IInspectable whose
// IDirect3DDevice the capture classes take.
using CreateDirect3D11DeviceFromDXGIDeviceFunction = HRESULT(WINAPI*)(IDXGIDevice* device, IInspectable** result);

// The runtime class names.
inline constexpr wchar_t kClassGraphicsCaptureSession[] = L"Windows.Graphics.Capture.GraphicsCaptureSession";
inline constexpr wchar_t kClassGraphicsCapturePicker[] = L"Windows.Graphics.Capture.GraphicsCapturePicker";
inline constexpr wchar_t kClassFramePool[] = L"Windows.Graphics.Capture.Direct3D11CaptureFramePool";

} // namespace messaging::video::graphics_capture::abi
