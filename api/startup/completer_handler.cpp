/*
 * Matches answers from the core library to coroutines that wait for them, using numeric ids.
 * create() stores a completer under a fresh id, the id travels to the core library, and handle()
 * later finds the completer by that id and completes or fails it. An entry leaves the map at its
 * first answer, so an id is settled at most once.
 */
#include "api/startup/completer_handler.h"

#include "api/errors/completer_dropped_error.h"
#include "api/errors/type_mismatch_error.h"
#include "api/errors/unsupported_operation_error.h"

#include <random>

namespace mervanta {

// Created at first use and never destroyed, so the reference stays valid even while the process
// exits.
CompleterHandler& CompleterHandler::instance()
{
    static CompleterHandler* handler = new CompleterHandler;
    return *handler;
}

CompleterHandler::CompleterHandler() : m_nextId(startIndex()) {}

int64_t CompleterHandler::startIndex()
{
    std::mt19937 generator{std::random_device{}()};
    // The draw has 31 bits and the shift adds 31 zero bits, so the result stays below 2^62 and is
    // never negative. A draw of 3 gives 6442450944, with 2^31 ids before the start that a draw of
    // 4 gives.
    std::uniform_int_distribution<int64_t> distribution(0, (int64_t(1) << 31) - 1);
    return distribution(generator) << 31;
}

std::pair<int64_t, QCoro::Task<NativeValue>> CompleterHandler::create()
{
    const int64_t id = m_nextId++;
    auto completer = Completer<NativeValue>::create();
    m_pending.emplace(id, completer);
    return {id, completer->wait()};
}

QCoro::Task<NativeValue> CompleterHandler::waitFor(const std::function<void(int64_t)>& start)
{
    // The completer is registered before start runs, so an answer that arrives during start
    // already finds its entry.
    auto [id, pending] = create();
    start(id);
    co_return co_await pending;
}

void CompleterHandler::handle(const QString& function, const NativeValue& argument)
{
    if (function == QLatin1String("complete")) {
        // Further list elements are tolerated and ignored; only the first two are read.
        if (!argument.isList() || argument.list().size() < 2 || !argument.list().at(0).isInteger()) {
            throw TypeMismatchError(QStringLiteral("\"complete\" needs [id, value], got ") + argument.toString());
        }
        const int64_t id = argument.list().at(0).toInteger();
        auto it = m_pending.find(id);
        // An unknown id, such as one already completed or dropped, is ignored without an error.
        if (it == m_pending.end()) {
            return;
        }
        // Taken out of the map before completing: a waiter that resumes at once may call create()
        // and change the map, and a repeated message must find nothing.
        auto completer = std::move(it->second);
        m_pending.erase(it);
        completer->complete(argument.list().at(1));
        return;
    }
    if (function == QLatin1String("drop")) {
        if (!argument.isInteger()) {
            throw TypeMismatchError(QStringLiteral("\"drop\" needs an id, got ") + argument.toString());
        }
        auto it = m_pending.find(argument.toInteger());
        if (it == m_pending.end()) {
            return;
        }
        auto completer = std::move(it->second);
        m_pending.erase(it);
        // The waiter gets an exception instead of waiting forever for a value that will not come.
        completer->fail(std::make_exception_ptr(CompleterDroppedError(QStringLiteral("Completer dropped on native side"))));
        return;
    }
    throw UnsupportedOperationError(QStringLiteral("Unknown function ") + function);
}

} // namespace mervanta
