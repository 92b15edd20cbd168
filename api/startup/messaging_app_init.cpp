/*
 * Starts the core library in a fixed order: the port is registered first, because the callback
 * requests that follow appInit arrive through it.
 */
#include "api/startup/messaging_app_init.h"

#include "api/async/detached_task.h"
#include "api/startup/completer_handler.h"
#include "api/startup/core_message_handler.h"
#include "api/transport/callback_tokens.h"
#include "api/transport/native_bindings.h"

namespace mervanta {

QCoro::Task<void> messagingAppInit(AppCfgCallback appCfg, InitProvidersCallback initProviders)
{
    co_await CoreMessageHandler::forMainContext().doInitPort(true);
    const int64_t appCfgToken = CallbackTokens::tokenFor(appCfg);
    const int64_t initProvidersToken = CallbackTokens::tokenFor(initProviders);
    // The id given to appInit identifies this wait, which ends when the core library completes or
    // drops it.
    co_await CompleterHandler::instance().waitFor([appCfgToken, initProvidersToken](int64_t id) {
        NativeBindings::instance().appInit(appCfgToken, initProvidersToken, id);
    });
}

void initPortBg()
{
    DetachedTask::start(CoreMessageHandler::createForBackgroundContext().doInitPort(false));
}

} // namespace mervanta
