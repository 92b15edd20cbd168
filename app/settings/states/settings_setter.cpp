/*
 * Wraps a setter task in a second coroutine that waits for it, announces the end, and only then
 * passes a failure on.
 */
#include "app/settings/states/settings_setter.h"

#include "api/async/detached_task.h"

#include <exception>

namespace mervanta {

namespace {

QCoro::Task<void> settingsSetterThenAnnounce(QCoro::Task<void> setter, std::function<void()> announce)
{
    std::exception_ptr failure;
    try {
        co_await setter;
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to come before the rethrow, which ends this coroutine.
    announce();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void startSetterThenAnnounce(QCoro::Task<void> setter, std::function<void()> announce)
{
    DetachedTask::start(settingsSetterThenAnnounce(std::move(setter), std::move(announce)));
}

} // namespace mervanta
