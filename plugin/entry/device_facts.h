#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lynthorn {

struct CoreExports;

// The four device facts the core library is given, in this order.
struct DeviceFacts {
    std::string device;
    std::string generation;
    std::string locale;
    std::string platform;

    bool operator==(const DeviceFacts&) const = default;
};

// The Windows generation for a build number text (its leading digits):
// "Windows 11" from 22000 on, "Windows 10" from 10240 on, else "Windows"
// (also for a missing, empty or non-numeric value).
std::string windowsGeneration(std::string_view buildNumber);

// A locale name lower-cased character by character with the C locale's
// rules (en-US -> en-us); other bytes stay as they are.
std::string lowerCaseLocale(std::string_view name);

// A POSIX locale name as lower-case BCP 47: "de_CH.UTF-8" -> "de-ch",
// "sr_RS@latin" -> "sr-rs"; empty for "", "C" and "POSIX".
std::string localeFromPosix(std::string_view name);

// The operating system's name from the text of an os-release file:
// PRETTY_NAME, else NAME (quotes and escapes removed), else "Linux".
std::string osNameFromOsRelease(std::string_view text);

// Where the Windows facts come from: the registry and the user's settings.
// Its Windows implementation is a Win32 file of its own; tests give fakes.
class WindowsFactsSource {
public:
    virtual ~WindowsFactsSource() = default;
    // The value "CurrentBuildNumber" under
    // "SOFTWARE\Microsoft\Windows NT\CurrentVersion" of the local machine
    // hive as UTF-8; empty when it cannot be read.
    virtual std::string currentBuildNumber() = 0;
    // The user's default locale name as UTF-8 (such as "de-CH"); empty when
    // it cannot be read.
    virtual std::string userLocaleName() = 0;
};

#ifdef _WIN32
// The source over the registry and the user's locale (the Win32 file).
std::unique_ptr<WindowsFactsSource> makeWindowsFactsSource();
#endif

// The facts on Windows: "windows", the generation, the lower-cased locale,
// "windows".
DeviceFacts windowsDeviceFacts(WindowsFactsSource& source);

// The facts on Linux: "linux", the system's name from its os-release text,
// the locale from a POSIX locale name, "linux".
DeviceFacts linuxDeviceFacts(std::string_view osRelease, std::string_view posixLocale);

// The facts of the machine the plug-in runs on.
DeviceFacts currentDeviceFacts();

// Gives the facts to the core library (messaging_device_info_register_fixed).
void registerDeviceInfo(const CoreExports& exports, const DeviceFacts& facts);

} // namespace lynthorn
