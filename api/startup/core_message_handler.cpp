/*
 * Receives requests that the core library posts to a port, runs them and sends back the answers. A
 * message has the form [[namespace, function], argument] with an optional response id as third
 * element. handleMessage checks the outer shape and starts a detached coroutine, handleGuarded
 * picks the handler by namespace, and answer() chooses the response call by the type of the
 * result. doInitPort must run to tell the core library which port to post to.
 */
#include "api/startup/core_message_handler.h"

#include "api/async/detached_task.h"
#include "api/async/uncaught_error_hook.h"
#include "api/errors/type_mismatch_error.h"
#include "api/errors/unsupported_operation_error.h"
#include "api/startup/completer_handler.h"
#include "api/startup/init_handler.h"
#include "api/startup/messaging_app_init.h"
#include "api/transport/binding_entry_point.h"
#include "api/transport/callback_tokens.h"
#include "api/transport/native_bindings.h"
#include "api/transport/port_registry.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace mervanta {

// Repeated calls return the same handler and port, unlike createForBackgroundContext, which makes
// a new one at each call.
CoreMessageHandler& CoreMessageHandler::forMainContext()
{
    static CoreMessageHandler* handler = new CoreMessageHandler;
    return *handler;
}

CoreMessageHandler& CoreMessageHandler::createForBackgroundContext()
{
    return *new CoreMessageHandler; // its port stays registered for the life of the process
}

// The port's callback captures this, so the handler must stay at its address while the port is
// open. Both factories therefore allocate it on the heap and never delete it.
CoreMessageHandler::CoreMessageHandler()
    : m_port(PortRegistry::open([this](NativeValue&& message) { handleMessage(std::move(message)); }))
{
}

QCoro::Task<void> CoreMessageHandler::doInitPort(bool isMain)
{
    BindingEntryPoint& entry = BindingEntryPoint::instance();
    // The main context initializes the bindings in any case, a background context only if nobody
    // has done so yet. This comes before the initPort call, which goes through those bindings.
    if (isMain || !entry.isInitialized()) {
        entry.initialize();
    }
    const int64_t initPortBgToken = CallbackTokens::tokenFor(&initPortBg);
    // The address of postMessage crosses as a plain integer, next to the port number that later
    // messages are to name.
    NativeBindings::instance().initPort(initPortBgToken, reinterpret_cast<int64_t>(&PortRegistry::postMessage),
                                        m_port, isMain);
    co_return;
}

void CoreMessageHandler::handleMessage(NativeValue message)
{
    // A null message carries no request and is dropped silently.
    if (message.isNull()) {
        return;
    }
    // Shape checks before the guarded section: no answer and no print.
    if (!message.isList()) {
        reportUncaught(std::make_exception_ptr(
            TypeMismatchError(QStringLiteral("Reverse request is not a list: ") + message.toString())));
        return;
    }
    std::optional<int64_t> responseId;
    // Two elements mean that nobody waits for an answer. For example, [["init", f], x, 7] is
    // answered under id 7, while [["init", f], x] runs without any response.
    if (message.list().size() >= 3) {
        const NativeValue& third = message.list().at(2);
        if (!third.isInteger()) {
            // Without a usable id there is nothing to address an error response to, so the problem
            // is only reported locally.
            reportUncaught(std::make_exception_ptr(
                TypeMismatchError(QStringLiteral("Response id is not an integer: ") + third.toString())));
            return;
        }
        responseId = third.toInteger();
    }
    // The message moves into the coroutine, which has to own it because handling may outlast this
    // call.
    DetachedTask::start(handleGuarded(std::move(message), responseId));
}

// Both parameters are taken by value: they live in the coroutine frame and remain valid across the
// co_await, where references to the caller's variables would dangle.
QCoro::Task<void> CoreMessageHandler::handleGuarded(NativeValue message, std::optional<int64_t> responseId)
{
    std::exception_ptr failure;
    try {
        const NativeValue::List& parts = message.list();
        // The size tests come before the element accesses, and short-circuit evaluation keeps at()
        // from reaching past the end of a short list.
        if (parts.size() < 2 || !parts.at(0).isList() || parts.at(0).list().size() != 2 ||
            !parts.at(0).list().at(0).isString() || !parts.at(0).list().at(1).isString()) {
            throw TypeMismatchError(QStringLiteral("Reverse request without [namespace, function]"));
        }
        const QString nameSpace = parts.at(0).list().at(0).string();
        const QString function = parts.at(0).list().at(1).string();
        const NativeValue argument = parts.at(1);

        NativeValue result;
        if (nameSpace == QLatin1String("completer")) {
            CompleterHandler::instance().handle(function, argument);
            // The completer handler returns nothing, so a fixed 0 is the answer and goes out as an
            // integer response.
            result = NativeValue(int64_t(0));
        } else if (nameSpace == QLatin1String("init")) {
            // The handler may suspend here, so other messages can be handled in between and
            // answers need not leave in the order of the requests.
            result = co_await InitHandler::instance().handle(function, argument);
        } else {
            throw UnsupportedOperationError(QStringLiteral("Unknown namespace ") + nameSpace);
        }
        if (responseId) {
            // Called inside the try block, so a result that answer() cannot send also ends as an
            // error response and the core library is not left waiting.
            answer(*responseId, result);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("Error handling ") + message.toString();
        if (responseId) {
            // The error response carries only the id; the reason stays on this side, in the debug
            // output and the rethrown exception.
            NativeBindings::instance().responseError(*responseId);
        }
        // Rethrown after the response has gone out, so the failure also leaves this coroutine for
        // the detached task that runs it.
        std::rethrow_exception(failure);
    }
}

// Sends a response for text, an integer or null; other types throw before any response call, which
// lets handleGuarded report the error under the same id.
void CoreMessageHandler::answer(int64_t responseId, const NativeValue& result)
{
    NativeBindings& bindings = NativeBindings::instance();
    if (result.isString()) {
        // A native buffer of exactly the text's UTF-8 size, freed when the
        // answer call returns: the core library copies it during the call.
        const QByteArray utf8 = result.string().toUtf8();
        // At least one byte is requested, because malloc(0) may return null and an empty text
        // would then look like a failed allocation.
        std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
            static_cast<uint8_t*>(std::malloc(size_t(utf8.size()) > 0 ? size_t(utf8.size()) : 1)), &std::free);
        if (!buffer) {
            throw std::bad_alloc();
        }
        std::memcpy(buffer.get(), utf8.constData(), size_t(utf8.size()));
        // The length counts UTF-8 bytes, not characters, and no terminating zero is added: "é" is
        // sent with length 2.
        bindings.responseUtf8(responseId, buffer.get(), utf8.size());
    } else if (result.isInteger()) {
        bindings.responseI64(responseId, result.toInteger());
    } else if (result.isNull()) {
        bindings.responseVoid(responseId);
    } else {
        throw UnsupportedOperationError(QStringLiteral("Unsupported result type ") + result.toString());
    }
}

} // namespace mervanta
