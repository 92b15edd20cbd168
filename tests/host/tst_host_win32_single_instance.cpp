// The host's single instance under Wine: the first process owns the named
// mutex; a second process with the same key finds it, posts the activation
// message to the top-level windows and ends; another key runs on its own.
// Also the text conversions and the arguments the host hands to the engine.
#include "host/win32/win32_single_instance.h"
#include "host/win32/win32_text.h"
#include "tests/support/win32_check.h"

#include <cstring>
#include <string>

namespace {

const wchar_t* const key = L"mervanta-test-0123abcd";

// A hidden top-level window that counts activation messages.
int activations = 0;
LRESULT CALLBACK countActivations(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != 0 && message == Win32SingleInstance::activationMessageId()) {
        ++activations;
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND makeReceiver()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &countActivations;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ActivationReceiver";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"ActivationReceiver", L"receiver", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

// Handles the messages that arrive within `ms`.
void pump(DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

// This program started again as a second instance with `instanceKey`; its
// exit code, or -1 when it did not run.
int secondStart(const std::wstring& instanceKey)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" second " + instanceKey;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    // Messages are handled while it runs: its broadcast waits for no one,
    // but this window has to take it.
    DWORD code = STILL_ACTIVE;
    for (int i = 0; i < 1000 && code == STILL_ACTIVE; ++i) {
        pump(10);
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

void secondInstanceHandsOver()
{
    const HWND receiver = makeReceiver();
    WIN32_CHECK(receiver != nullptr);
    WIN32_CHECK(Win32SingleInstance::activationMessageId() != 0);
    // The same name gives the same message in every process.
    WIN32_CHECK_EQUAL(Win32SingleInstance::activationMessageId(), Win32SingleInstance::activationMessageId());
    {
        Win32SingleInstance first(key);
        WIN32_CHECK(first.acquireOrSignal());
        activations = 0;
        // A second start with the key hands over and ends with 0.
        WIN32_CHECK_EQUAL(secondStart(key), 0);
        pump(200);
        WIN32_CHECK_EQUAL(activations, 1);
        // Another profile's start runs on its own (exit code 1 here: it
        // owned its mutex) and asks no one.
        WIN32_CHECK_EQUAL(secondStart(L"mervanta-another-profile"), 1);
        pump(200);
        WIN32_CHECK_EQUAL(activations, 1);
    }
    // With the first instance gone, the next start owns the mutex.
    WIN32_CHECK_EQUAL(secondStart(key), 1);
    Win32SingleInstance again(key);
    WIN32_CHECK(again.acquireOrSignal());

    // Bringing the hidden window to the front shows it; a null window is
    // left alone.
    Win32SingleInstance::bringToFront(nullptr);
    Win32SingleInstance::bringToFront(receiver);
    WIN32_CHECK(IsWindowVisible(receiver));
    DestroyWindow(receiver);
}

void textConversions()
{
    WIN32_CHECK_EQUAL(Win32Text::wideToUtf8(nullptr), std::string());
    WIN32_CHECK_EQUAL(Win32Text::wideToUtf8(L""), std::string());
    WIN32_CHECK_EQUAL(Win32Text::wideToUtf8(L"Gr\u00fc\u00dfe \U0001F600"), std::string("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x98\x80"));
    // A lone surrogate is no UTF-16: nothing.
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    WIN32_CHECK_EQUAL(Win32Text::wideToUtf8(lone), std::string());
    WIN32_CHECK_EQUAL(Win32Text::utf8ToWide(std::string()), std::wstring());
    WIN32_CHECK(Win32Text::utf8ToWide("Gr\xc3\xbc\xc3\x9f" "e") == std::wstring(L"Gr\u00fc\u00dfe"));
}

void entrypointArguments()
{
    // CTest starts the program with these two arguments.
    const std::vector<std::string> arguments = Win32Text::entrypointArguments();
    WIN32_CHECK_EQUAL(arguments.size(), size_t(2));
    WIN32_CHECK(arguments == std::vector<std::string>({"startup", "two words"}));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "second") == 0) {
        // The second instance: 0 when it handed over, 1 when it owned the mutex.
        Win32SingleInstance instance(Win32Text::utf8ToWide(argv[2]).c_str());
        return instance.acquireOrSignal() ? 1 : 0;
    }
    return win32_check::runCases({
        {"a second instance hands over to the first and ends", secondInstanceHandsOver},
        {"UTF-16 and UTF-8 conversions", textConversions},
        {"the engine's arguments leave out the program", entrypointArguments},
    });
}
