// The host's place in the Windows shell, under Wine: the application user
// model id's registration, the repair of pinned shortcuts, and the badge
// icon made of RGBA pixels.
#include "host/win32/win32_app_identity.h"
#include "host/win32/win32_taskbar_overlay.h"
#include "tests/support/win32_check.h"

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const wchar_t* const registrationKey = L"Software\\Classes\\AppUserModelId\\Ketterwold.Mervanta";

// A text value as stored: its characters and its size in bytes.
std::pair<std::wstring, DWORD> storedText(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, registrationKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {L"(no key)", 0};
    wchar_t value[1024] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {L"(no value)", 0};
    return {value, size};
}

void registration()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, registrationKey);
    // No path: nothing is written.
    Win32AppIdentity::registerAppUserModelId(L"");
    HKEY key = nullptr;
    WIN32_CHECK(RegOpenKeyExW(HKEY_CURRENT_USER, registrationKey, 0, KEY_READ, &key) == ERROR_FILE_NOT_FOUND);

    struct Row {
        const wchar_t* path;
        const wchar_t* icon;
    };
    const Row rows[] = {
        {L"C:\\Program Files\\Mervanta\\Mervanta.exe",
         L"C:\\Program Files\\Mervanta\\data\\app_assets\\assets\\images\\app_icon.ico"},
        // A moved installation rewrites the icon's path.
        {L"D:\\Apps\\Mervanta.exe", L"D:\\Apps\\data\\app_assets\\assets\\images\\app_icon.ico"},
        {L"Mervanta.exe", L"data\\app_assets\\assets\\images\\app_icon.ico"},
    };
    for (const Row& row : rows) {
        Win32AppIdentity::registerAppUserModelId(row.path);
        const auto [name, nameSize] = storedText(L"DisplayName");
        WIN32_CHECK_EQUAL(name, std::wstring(L"Mervanta"));
        // Stored with the terminating zero.
        WIN32_CHECK_EQUAL(nameSize, DWORD(9 * sizeof(wchar_t)));
        const auto [icon, iconSize] = storedText(L"IconUri");
        WIN32_CHECK_EQUAL(icon, std::wstring(row.icon));
        WIN32_CHECK_EQUAL(iconSize, DWORD((std::wstring(row.icon).size() + 1) * sizeof(wchar_t)));
    }
    // This program's own path is read whole.
    const std::wstring self = Win32AppIdentity::executablePath();
    WIN32_CHECK(self.size() > 4 && self.substr(self.size() - 4) == L".exe");
}

// Makes a shortcut to `target` at `path`.
bool makeShortcut(const std::wstring& path, const std::wstring& target)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
        return false;
    IPersistFile* file = nullptr;
    const bool made = SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file)))
                      && SUCCEEDED(file->Save(path.c_str(), TRUE));
    if (file)
        file->Release();
    link->Release();
    return made;
}

void pinnedShortcuts()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring self = Win32AppIdentity::executablePath();
    const std::wstring ours = std::wstring(folder) + L"mervanta-pinned.lnk";
    const std::wstring other = std::wstring(folder) + L"other-pinned.lnk";
    WIN32_CHECK(makeShortcut(ours, self));
    WIN32_CHECK(makeShortcut(other, L"C:\\windows\\notepad.exe"));
    // A shortcut to this program without the identity gets it; one to
    // another program is left alone. (That a shortcut with the identity is
    // not written again cannot be seen here: Wine's shortcuts do not keep
    // their properties in the file.)
    WIN32_CHECK(Win32AppIdentity::repairPinnedShortcut(ours, self));
    WIN32_CHECK(!Win32AppIdentity::repairPinnedShortcut(other, self));
    WIN32_CHECK(!Win32AppIdentity::repairPinnedShortcut(std::wstring(folder) + L"missing.lnk", self));
    DeleteFileW(ours.c_str());
    DeleteFileW(other.c_str());
    CoUninitialize();
}

void badgeIcon()
{
    // Two pixels: opaque red and half-transparent blue, in RGBA.
    const std::uint8_t rgba[] = {0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x80};
    HICON icon = Win32TaskbarOverlay::iconFromRgba(rgba, 2, 1);
    WIN32_CHECK(icon != nullptr);
    if (!icon)
        return;
    ICONINFO info{};
    WIN32_CHECK(GetIconInfo(icon, &info));
    WIN32_CHECK(info.fIcon);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = 2;
    format.bmiHeader.biHeight = -1;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::uint8_t bgra[8] = {};
    HDC screen = GetDC(nullptr);
    WIN32_CHECK_EQUAL(GetDIBits(screen, info.hbmColor, 0, 1, bgra, &format, DIB_RGB_COLORS), 1);
    ReleaseDC(nullptr, screen);
    // Red and blue swapped; alpha as given, not premultiplied.
    const std::vector<int> expected = {0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x80};
    WIN32_CHECK(std::vector<int>(bgra, bgra + 8) == expected);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // No picture, no icon.
    WIN32_CHECK(Win32TaskbarOverlay::iconFromRgba(rgba, 0, 1) == nullptr);
}

} // namespace

int main()
{
    return win32_check::runCases({
        {"the application user model id's registration", registration},
        {"pinned shortcuts to this program get the identity, others are left alone", pinnedShortcuts},
        {"the badge icon from RGBA pixels", badgeIcon},
    });
}
