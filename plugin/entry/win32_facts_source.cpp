#ifdef _WIN32

// The Windows facts of the device facts: the build number from the
// registry and the user's default locale name.

#include "plugin/entry/device_facts.h"
#include "plugin/entry/win32_registry_text.h"

#include <windows.h>

namespace lynthorn {

namespace {

class Win32FactsSource : public WindowsFactsSource {
public:
    std::string currentBuildNumber() override { return CurrentBuildNumber(); }

    std::string userLocaleName() override
    {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        // The count includes the terminating zero; 0 is a failure.
        const int count = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
        if (count <= 1)
            return {};
        const int length = count - 1;
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, length, nullptr, 0, nullptr, nullptr);
        if (bytes <= 0)
            return {};
        std::string text(static_cast<size_t>(bytes), '\0');
        if (WideCharToMultiByte(CP_UTF8, 0, name, length, text.data(), bytes, nullptr, nullptr) != bytes)
            return {};
        return text;
    }
};

} // namespace

std::unique_ptr<WindowsFactsSource> makeWindowsFactsSource()
{
    return std::make_unique<Win32FactsSource>();
}

} // namespace lynthorn

#endif
