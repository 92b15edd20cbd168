/*
 * Turns RGBA pixels into an icon and hands it to the shell as a taskbar button's overlay. The icon
 * and description are kept as state, and set, clear and handleMessage all show that state through
 * applyOverlay. The icon belongs to this object until it is replaced, cleared or destroyed. The
 * taskbar interface is created at first use, so COM must be initialised on the calling thread by
 * then.
 */
#ifdef _WIN32

#include "host/win32/win32_taskbar_overlay.h"

#include <cstring>
#include <vector>

Win32TaskbarOverlay::Win32TaskbarOverlay() : m_buttonCreatedMessage(RegisterWindowMessageW(L"TaskbarButtonCreated")) {}

Win32TaskbarOverlay::~Win32TaskbarOverlay()
{
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_taskbar)
        m_taskbar->Release();
}

bool Win32TaskbarOverlay::set(HWND view, const std::uint8_t* rgba, int width, int height,
                              const std::wstring& description)
{
    // Made before the old icon is destroyed, so a failure leaves the current overlay and
    // description untouched.
    HICON icon = iconFromRgba(rgba, width, height);
    if (!icon)
        return false;
    if (m_icon)
        DestroyIcon(m_icon);
    m_icon = icon;
    m_description = description;
    // The result tells only that the icon was made; whether the shell took it is not reported.
    applyOverlay(view);
    return true;
}

void Win32TaskbarOverlay::clear(HWND view)
{
    if (m_icon) {
        DestroyIcon(m_icon);
        m_icon = nullptr;
    }
    m_description.clear();
    applyOverlay(view);
}

void Win32TaskbarOverlay::handleMessage(HWND view, UINT message)
{
    // RegisterWindowMessageW gives 0 when it fails, and 0 is also WM_NULL, so the first test keeps
    // the two from matching.
    if (message != 0 && message == m_buttonCreatedMessage && m_icon)
        applyOverlay(view);
}

HICON Win32TaskbarOverlay::iconFromRgba(const std::uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0)
        return nullptr;
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height; // top-down rows
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // The masks describe a little-endian 32-bit value, so the bytes in memory run blue, green,
    // red, alpha.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour || !bits) {
        if (colour)
            DeleteObject(colour);
        return nullptr;
    }
    // RGBA to BGRA; alpha stays straight.
    auto* out = static_cast<std::uint8_t*>(bits);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i) {
        // The RGBA bytes FF 80 00 C0 become 00 80 FF C0, read as 0xC0FF8000, where the red mask
        // finds FF.
        out[i * 4 + 0] = rgba[i * 4 + 2];
        out[i * 4 + 1] = rgba[i * 4 + 1];
        out[i * 4 + 2] = rgba[i * 4 + 0];
        out[i * 4 + 3] = rgba[i * 4 + 3];
    }

    // A monochrome mask of zeros, rows padded to 16 bits.
    const std::vector<std::uint8_t> maskBits(std::size_t(height) * std::size_t((width + 15) / 16) * 2, 0);
    // A width of 20 takes (20 + 15) / 16 = 2 words, or 4 bytes a row; 20 rows need 80 bytes.
    HBITMAP mask = CreateBitmap(width, height, 1, 1, maskBits.data());
    if (!mask) {
        DeleteObject(colour);
        return nullptr;
    }

    ICONINFO info = {};
    info.fIcon = TRUE;
    info.xHotspot = 0;
    info.yHotspot = 0;
    info.hbmMask = mask;
    info.hbmColor = colour;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

void Win32TaskbarOverlay::applyOverlay(HWND view)
{
    HWND root = view ? GetAncestor(view, GA_ROOT) : nullptr;
    // The state was stored before this call, so an overlay set without a window can still appear
    // at the next "TaskbarButtonCreated".
    if (!root)
        return;
    if (!m_taskbar) {
        ITaskbarList3* taskbar = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                    reinterpret_cast<void**>(&taskbar)))
            || !taskbar)
            return;
        // HrInit has to succeed before the interface's other methods may be used.
        if (FAILED(taskbar->HrInit())) {
            // Not kept: the next overlay tries again.
            taskbar->Release();
            return;
        }
        m_taskbar = taskbar;
    }
    // A null m_icon removes the overlay, which is how clear works through the same call.
    m_taskbar->SetOverlayIcon(root, m_icon, m_description.empty() ? nullptr : m_description.c_str());
}

#endif
