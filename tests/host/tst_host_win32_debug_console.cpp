// The debug console as a Windows program under Wine (its null graphics
// driver gives the console no window on a screen): a process without a
// console gets one, its standard output still takes writes, and the engine
// is asked to reopen its streams once; a second console is refused. The
// program's exit code carries the result, as its output goes to that
// console.
#include "host/win32/win32_debug_console.h"
#include "tests/support/win32_check.h"

#include <windows.h>

#include <cstdio>

namespace {

void attachesAConsole()
{
    FreeConsole();
    int resynchronised = 0;
    const bool attached = AttachDebugConsole([&resynchronised] { ++resynchronised; });
    WIN32_CHECK(attached);
    WIN32_CHECK_EQUAL(resynchronised, 1);
    WIN32_CHECK(std::fputs("to the console\n", stdout) >= 0);
    WIN32_CHECK_EQUAL(std::fflush(stdout), 0);
    // A second console cannot be had: nothing changes, nothing is reopened.
    WIN32_CHECK(!AttachDebugConsole([&resynchronised] { ++resynchronised; }));
    WIN32_CHECK_EQUAL(resynchronised, 1);
}

} // namespace

int main()
{
    return win32_check::runCases({{"a process without a console gets one for its output", attachesAConsole}});
}
