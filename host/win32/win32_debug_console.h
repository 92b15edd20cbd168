#pragma once

#ifdef _WIN32

#include <functional>

// A console of its own for a program started under a debugger without one:
// the standard output and error are written to it.
//
// Allocates a console; when that fails nothing changes and the answer is
// false. Otherwise the standard output and error go to the console
// ("CONOUT$", or the output's descriptor where reopening fails), the C++
// streams follow the C ones again, and `resynchronise` (when given) lets the
// engine reopen its own output streams.
bool AttachDebugConsole(const std::function<void()>& resynchronise = {});

#endif
