/*
 * Routes a failure to the installed handler, or to stderr when there is none. One mutex guards the
 * handler, so installing and reporting may happen on different threads.
 */
#include "api/async/uncaught_error_hook.h"

#include "api/errors/mervanta_error.h"

#include <cstdio>
#include <mutex>

namespace mervanta {

namespace {
std::mutex& hookMutex()
{
    // Created on first use, so calls during static initialization work too.
    static std::mutex m;
    return m;
}

UncaughtErrorHandler& installed()
{
    static UncaughtErrorHandler handler;
    return handler;
}

void printToStderr(std::exception_ptr failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const MervantaError& e) {
        text = e.toString();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown failure");
    }
    std::fprintf(stderr, "Uncaught error: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}
} // namespace

void reportUncaught(std::exception_ptr failure)
{
    // Rethrowing a null exception_ptr is undefined, so null stops here.
    if (!failure) {
        return;
    }
    // Copied under the lock but called outside it, so a handler may itself report or install
    // without deadlock.
    UncaughtErrorHandler handler;
    {
        std::lock_guard lock(hookMutex());
        handler = installed();
    }
    if (handler) {
        handler(failure);
    } else {
        printToStderr(failure);
    }
}

void setUncaughtErrorHandler(UncaughtErrorHandler handler)
{
    std::lock_guard lock(hookMutex());
    installed() = std::move(handler);
}

} // namespace mervanta
