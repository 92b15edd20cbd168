/*
 * Answers the two start-up requests by turning the integer argument back into a function pointer
 * through CallbackTokens, awaiting that function and wrapping its outcome in a NativeValue. An
 * argument that fails to resolve throws before either callback runs, and the handler keeps no
 * state between requests.
 */
#include "api/startup/init_handler.h"

#include "api/errors/type_mismatch_error.h"
#include "api/errors/unsupported_operation_error.h"
#include "api/transport/callback_tokens.h"

#include <type_traits>

namespace mervanta {

namespace {
template <typename Callback>
Callback resolveToken(const NativeValue& argument)
{
    if (!argument.isInteger()) {
        throw TypeMismatchError(QStringLiteral("Callback token expected, got ") + argument.toString());
    }
    // resolve takes a function type while Callback is a pointer to one, hence remove_pointer_t. A
    // token made from the other callback's type comes back as nullptr, just like an unknown
    // number.
    const auto function = CallbackTokens::resolve<std::remove_pointer_t<Callback>>(argument.toInteger());
    if (function == nullptr) {
        throw TypeMismatchError(
            QStringLiteral("Callback token %1 names no function of the expected type").arg(argument.toInteger()));
    }
    return function;
}
} // namespace

InitHandler& InitHandler::instance()
{
    static InitHandler* handler = new InitHandler;
    return *handler;
}

QCoro::Task<NativeValue> InitHandler::handle(QString function, NativeValue argument)
{
    if (function == QLatin1String("getAppCfg")) {
        const AppCfgCallback appCfg = resolveToken<AppCfgCallback>(argument);
        const AppConfiguration configuration = co_await appCfg();
        co_return NativeValue(configuration.intoNative());
    }
    if (function == QLatin1String("initProviders")) {
        const InitProvidersCallback initProviders = resolveToken<InitProvidersCallback>(argument);
        co_await initProviders(ProvidersRegistry{});
        co_return NativeValue();
    }
    throw UnsupportedOperationError(QStringLiteral("Unknown function ") + function);
}

} // namespace mervanta
