#pragma once

#include "api/async/uncaught_error_hook.h"

#include <qcoro/qcorotask.h>

namespace mervanta {

// Starts work that nobody awaits. Whatever escapes it goes to
// reportUncaught instead of vanishing with the task.
class DetachedTask {
public:
    template <typename T>
    static void start(QCoro::Task<T>&& task)
    {
        run(std::move(task));
    }

private:
    template <typename T>
    static QCoro::Task<void> run(QCoro::Task<T> task)
    {
        try {
            co_await task;
        } catch (...) {
            reportUncaught(std::current_exception());
        }
    }
};

} // namespace mervanta
