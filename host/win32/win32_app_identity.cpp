/*
 * Ties the process, its registry entry and its pinned taskbar shortcuts to one application id. The
 * executable's path drives the work: its folder locates the icon, and the whole path picks the
 * shortcuts to repair. An empty path skips both the registry values and the repair. The shortcut
 * work uses COM, so the calling thread must have initialised it first.
 */
#ifdef _WIN32

#include "host/win32/win32_app_identity.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

constexpr wchar_t kRegistrationKey[] = L"Software\\Classes\\AppUserModelId\\Ketterwold.Mervanta";
constexpr wchar_t kIconPath[] = L"data\\app_assets\\assets\\images\\app_icon.ico";

void setString(const wchar_t* name, const std::wstring& value)
{
    // The stored size includes the terminating null.
    RegSetKeyValueW(HKEY_CURRENT_USER, kRegistrationKey, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

std::wstring Win32AppIdentity::executablePath()
{
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when it had to cut the path. Such a path would
    // match no shortcut and give a wrong icon folder, so it counts as a failure.
    if (length == 0 || length == MAX_PATH)
        return {};
    return std::wstring(buffer, length);
}

void Win32AppIdentity::registerAppUserModelId(const std::wstring& path)
{
    if (!path.empty()) {
        const size_t slash = path.find_last_of(L'\\');
        // The trailing backslash is kept because kIconPath is appended directly:
        // "C:\Apps\host.exe" gives "C:\Apps\".
        const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        setString(L"DisplayName", L"Mervanta");
        setString(L"IconUri", folder + kIconPath);
    }
    SetCurrentProcessExplicitAppUserModelID(appUserModelId);
}

void Win32AppIdentity::repairPinnedShortcuts(const std::wstring& path)
{
    if (path.empty())
        return;
    PWSTR roaming = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)))
        return;
    const std::wstring folder =
        std::wstring(roaming) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar\\";
    // The shell allocated this string for the caller; `folder` already holds a copy of it.
    CoTaskMemFree(roaming);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*.lnk").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        repairPinnedShortcut(folder + found.cFileName, path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool Win32AppIdentity::repairPinnedShortcut(const std::wstring& shortcutPath, const std::wstring& path)
{
    bool rewritten = false;
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))))
        return false;
    IPersistFile* file = nullptr;
    IPropertyStore* store = nullptr;
    wchar_t target[MAX_PATH] = {};
    // The order matters: the target can be read only after Load, and the store is asked for only
    // when the target is this executable, ignoring case. GetPath can succeed with S_FALSE and no
    // path, hence the comparison with S_OK. Any failing step leaves the shortcut as it is.
    if (SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file))) && SUCCEEDED(file->Load(shortcutPath.c_str(), STGM_READWRITE))
        && link->GetPath(target, MAX_PATH, nullptr, 0) == S_OK && _wcsicmp(target, path.c_str()) == 0
        && SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&store)))) {
        PROPVARIANT current;
        PropVariantInit(&current);
        const bool same = SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &current)) && current.vt == VT_LPWSTR
                          && wcscmp(current.pwszVal, appUserModelId) == 0;
        PropVariantClear(&current);
        // A missing or different id leads to a rewrite; a shortcut that already has the right one
        // is not written again.
        if (!same) {
            PROPVARIANT id;
            if (SUCCEEDED(InitPropVariantFromString(appUserModelId, &id))) {
                // Commit puts the id into the link object, and Save then writes that object to the
                // .lnk file, so true needs all three calls to succeed.
                if (SUCCEEDED(store->SetValue(PKEY_AppUserModel_ID, id)) && SUCCEEDED(store->Commit()))
                    rewritten = SUCCEEDED(file->Save(shortcutPath.c_str(), TRUE));
                PropVariantClear(&id);
            }
        }
    }
    if (store)
        store->Release();
    if (file)
        file->Release();
    link->Release();
    return rewritten;
}

#endif
