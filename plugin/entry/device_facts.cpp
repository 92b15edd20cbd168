/*
 * Works out four texts that describe the machine and hands them to the core library. The parsing
 * functions take the build number, locale name or os-release text as arguments, so they can run on
 * any platform; only currentDeviceFacts picks the real inputs, from the Win32 source or from files
 * and environment variables. registerDeviceInfo then passes the finished facts on as C strings.
 */
#include "plugin/entry/device_facts.h"

#include "plugin/entry/core_exports.h"
#include "plugin/entry/log_line.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lynthorn {

namespace {

// Unlike std::tolower it does not depend on the process's locale, and bytes of multi-byte UTF-8
// characters lie outside A to Z.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of an os-release assignment: quotes removed, and in double
// quotes the escapes of the shell's quoting (\", \\, \$, \`).
std::string unquote(std::string_view value)
{
    // The size check keeps a lone quote from serving as both the opening and the closing one.
    // Within single quotes a backslash is an ordinary character.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string text;
        value = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            text += value[i];
        }
        return text;
    }
    return std::string(value);
}

#ifndef _WIN32
// An unreadable file gives the same empty text as an empty one; currentDeviceFacts relies on this
// to try its second path.
std::string readFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
#endif

} // namespace

std::string windowsGeneration(std::string_view buildNumber)
{
    uint64_t build = 0;
    std::size_t digits = 0;
    for (const char c : buildNumber) {
        if (c < '0' || c > '9')
            break;
        // Saturates: any longer number is far past every threshold.
        if (build < 1'000'000'000)
            build = build * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
    }
    if (digits == 0)
        return "Windows";
    // The highest threshold is tested first: 22631 would pass both tests, 19045 passes only the
    // second, and 9600 passes neither.
    if (build >= 22000)
        return "Windows 11";
    if (build >= 10240)
        return "Windows 10";
    return "Windows";
}

std::string lowerCaseLocale(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = lowerAscii(c);
    return lower;
}

std::string localeFromPosix(std::string_view name)
{
    const std::size_t end = name.find_first_of(".@");
    const std::string_view base = name.substr(0, end);
    // Tested after the cut, so "C.UTF-8" counts as "C", and before lower-casing, so only the
    // capital forms match.
    if (base.empty() || base == "C" || base == "POSIX")
        return {};
    std::string tag = lowerCaseLocale(base);
    for (char& c : tag) {
        if (c == '_')
            c = '-';
    }
    return tag;
}

std::string osNameFromOsRelease(std::string_view text)
{
    std::string prettyName;
    std::string name;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        // The last line may lack a newline. The explicit empty view then ends the loop; npos + 1
        // would wrap to 0 and give the same text again.
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only the first equals sign splits the line, so a value may contain more. A commented-out
        // "#NAME=x" has the key "#NAME" and is ignored.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        if (key == "PRETTY_NAME")
            prettyName = unquote(line.substr(equals + 1));
        else if (key == "NAME")
            name = unquote(line.substr(equals + 1));
    }
    // Decided after the whole text is read, so PRETTY_NAME wins wherever it stands. An empty value
    // counts as missing.
    if (!prettyName.empty())
        return prettyName;
    if (!name.empty())
        return name;
    return "Linux";
}

DeviceFacts windowsDeviceFacts(WindowsFactsSource& source)
{
    return DeviceFacts{"windows", windowsGeneration(source.currentBuildNumber()),
                       lowerCaseLocale(source.userLocaleName()), "windows"};
}

DeviceFacts linuxDeviceFacts(std::string_view osRelease, std::string_view posixLocale)
{
    return DeviceFacts{"linux", osNameFromOsRelease(osRelease), localeFromPosix(posixLocale), "linux"};
}

DeviceFacts currentDeviceFacts()
{
#ifdef _WIN32
    return windowsDeviceFacts(*makeWindowsFactsSource());
#else
    std::string osRelease = readFile("/etc/os-release");
    if (osRelease.empty())
        osRelease = readFile("/usr/lib/os-release");
    // The locale of the user's messages, as the C library chooses it.
    std::string_view locale;
    // The first variable that is set and not empty wins: with LC_ALL empty and LANG "de_CH.UTF-8"
    // the result is "de-ch". The view points into the environment itself, which must not change
    // until linuxDeviceFacts returns.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    return linuxDeviceFacts(osRelease, locale);
#endif
}

void registerDeviceInfo(const CoreExports& exports, const DeviceFacts& facts)
{
    if (exports.deviceInfoRegisterFixed == nullptr) {
        LogLine(LogLine::failure) << "device facts not registered: the core library has no "
                                     "messaging_device_info_register_fixed";
        return;
    }
    // These pointers lead into `facts` and last no longer than it does.
    exports.deviceInfoRegisterFixed(facts.device.c_str(), facts.generation.c_str(), facts.locale.c_str(),
                                    facts.platform.c_str());
}

} // namespace lynthorn
