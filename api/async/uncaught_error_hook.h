#pragma once

#include <exception>
#include <functional>

namespace mervanta {

// The global hook for failures that nothing else handled: tasks started
// without being awaited, the reverse request handler after answering, stream
// errors without an error handler, unobserved replies of stream calls.
using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

// Hands the failure to the installed handler (by default: printed to stderr).
void reportUncaught(std::exception_ptr failure);
// Installs the application's handler; an empty handler restores the default.
void setUncaughtErrorHandler(UncaughtErrorHandler handler);

} // namespace mervanta
