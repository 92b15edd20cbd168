// The native plug-in's Qt-free parts as a Windows program under Wine: the
// registry texts, read with the length that the registry reports and always
// ending where the stored text ends; the device facts of Windows from the
// registry's build number and the user's locale, handed to the core
// library; the log line.
#include "plugin/entry/core_exports.h"
#include "plugin/entry/device_facts.h"
#include "plugin/entry/log_line.h"
#include "plugin/entry/win32_registry_text.h"
#include "tests/support/win32_check.h"

#include <ios>
#include <string>
#include <vector>

using lynthorn::ReadRegistryText;

namespace {

const wchar_t* const testKey = L"Software\\Mervanta\\RegistryTextTests";

void store(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, testKey, name, type, data, size);
}

void readsWithItsLength()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey);
    // Stored with its terminating zero, as the system stores its own.
    store(L"build", REG_SZ, L"19045", 6 * sizeof(wchar_t));
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"build"), std::string("19045"));
    // Stored without it: the text is the five characters, no more.
    store(L"bare", REG_SZ, L"22631", 5 * sizeof(wchar_t));
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"bare"), std::string("22631"));
    // A whole buffer of text without a zero (512 bytes): all 256 characters
    // and nothing after them. (Stored as bytes: for a text value without its
    // zero, Wine asks for room for one and the value counts as too long.)
    const std::wstring full(256, L'7');
    store(L"full", REG_BINARY, full.c_str(), 512);
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"full"), std::string(256, '7'));
    store(L"fullText", REG_SZ, full.c_str(), 512);
    const std::string fullText = ReadRegistryText(HKEY_CURRENT_USER, testKey, L"fullText");
    WIN32_CHECK(fullText == std::string(256, '7') || fullText.empty());
    // Longer than the buffer: empty.
    const std::wstring longer(300, L'8');
    store(L"longer", REG_SZ, longer.c_str(), static_cast<DWORD>((longer.size() + 1) * sizeof(wchar_t)));
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"longer"), std::string());
    // Text after a zero inside the value is not part of it.
    const wchar_t inner[] = {L'1', L'2', 0, L'9', L'9', 0};
    store(L"inner", REG_SZ, inner, sizeof inner);
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"inner"), std::string("12"));
    // Not UTF-16 ASCII only: converted to UTF-8.
    store(L"accents", REG_SZ, L"Gr\u00fc\u00dfe", 6 * sizeof(wchar_t));
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"accents"), std::string("Gr\xc3\xbc\xc3\x9f" "e"));
    // The type is not examined; an odd byte at the end is no character.
    store(L"odd", REG_BINARY, "4\0" "2\0" "x", 5);
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"odd"), std::string("42"));
    // Empty, missing value, missing key: empty.
    store(L"empty", REG_SZ, L"", sizeof(wchar_t));
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"empty"), std::string());
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, testKey, L"missing"), std::string());
    WIN32_CHECK_EQUAL(ReadRegistryText(HKEY_CURRENT_USER, L"Software\\Mervanta\\NoSuchKey", L"build"), std::string());
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey);
}

const wchar_t* const versionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

void setBuildNumber(const std::wstring& build)
{
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, versionKey, L"CurrentBuildNumber", REG_SZ, build.c_str(),
                    static_cast<DWORD>((build.size() + 1) * sizeof(wchar_t)));
}

// What the core library was given.
std::vector<std::string> registeredFacts;
void recordFacts(const char* device, const char* generation, const char* locale, const char* platform)
{
    registeredFacts = {device, generation, locale, platform};
}

void windowsDeviceFacts()
{
    // The system's own value: digits only.
    const std::string system = lynthorn::CurrentBuildNumber();
    WIN32_CHECK(!system.empty());
    WIN32_CHECK(system.find_first_not_of("0123456789") == std::string::npos);

    const std::unique_ptr<lynthorn::WindowsFactsSource> source = lynthorn::makeWindowsFactsSource();
    // The user's locale as Windows names it ("en-US"), lower-cased in the facts.
    const std::string locale = source->userLocaleName();
    WIN32_CHECK(locale.size() >= 2);
    std::string lower = locale;
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;

    struct Row {
        const wchar_t* build;
        const char* generation;
    };
    const Row rows[] = {
        {L"19045", "Windows 10"}, {L"10240", "Windows 10"}, {L"22000", "Windows 11"},
        {L"26100", "Windows 11"}, {L"9600", "Windows"},     {L"", "Windows"},
    };
    for (const Row& row : rows) {
        setBuildNumber(row.build);
        const lynthorn::DeviceFacts facts = lynthorn::windowsDeviceFacts(*source);
        WIN32_CHECK_EQUAL(facts.device, std::string("windows"));
        WIN32_CHECK_EQUAL(facts.generation, std::string(row.generation));
        WIN32_CHECK_EQUAL(facts.locale, lower);
        WIN32_CHECK_EQUAL(facts.platform, std::string("windows"));
    }

    // Handed to the core library in this order.
    setBuildNumber(L"22631");
    lynthorn::CoreExports exports;
    exports.deviceInfoRegisterFixed = &recordFacts;
    lynthorn::registerDeviceInfo(exports, lynthorn::currentDeviceFacts());
    WIN32_CHECK(registeredFacts == std::vector<std::string>({"windows", "Windows 11", lower, "windows"}));
    setBuildNumber(std::wstring(system.begin(), system.end()));
}

// The lines the core library's log received.
std::vector<std::pair<int, std::string>> loggedLines;
void recordLine(int32_t level, const char* text)
{
    loggedLines.emplace_back(level, text);
}

void logLines()
{
    lynthorn::LogLine::setSink(&recordLine);
    { lynthorn::LogLine line(lynthorn::LogLine::notice); }
    lynthorn::LogLine(lynthorn::LogLine::failure) << "x" << std::hex << 255;
    lynthorn::LogLine::setSink(nullptr);
    WIN32_CHECK_EQUAL(loggedLines.size(), size_t(2));
    WIN32_CHECK(loggedLines.size() == 2 && loggedLines[0] == std::make_pair(2, std::string()));
    WIN32_CHECK(loggedLines.size() == 2 && loggedLines[1] == std::make_pair(0, std::string("xff")));
}

} // namespace

int main()
{
    return win32_check::runCases({
        {"a registry text is read with its length and ends where it ends", readsWithItsLength},
        {"the device facts of Windows", windowsDeviceFacts},
        {"log lines reach the core library's log, one call each", logLines},
    });
}
