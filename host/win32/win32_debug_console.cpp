#ifdef _WIN32

#include "host/win32/win32_debug_console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

// Points `stream` at the console, or at descriptor 1's file where the
// console cannot be opened.
void redirect(FILE* stream, int descriptor)
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

} // namespace

bool AttachDebugConsole(const std::function<void()>& resynchronise)
{
    if (!AllocConsole())
        return false;
    redirect(stdout, 1);
    redirect(stderr, 2);
    std::ios::sync_with_stdio();
    if (resynchronise)
        resynchronise();
    return true;
}

#endif
