#pragma once

#include "api/startup/app_configuration.h"
#include "api/startup/providers_registry.h"
#include "api/transport/native_value.h"

#include <qcoro/qcorotask.h>

namespace mervanta {

// The application's two start-up callbacks: top-level functions, named to the
// core library by callback tokens.
using AppCfgCallback = QCoro::Task<AppConfiguration> (*)();
using InitProvidersCallback = QCoro::Task<void> (*)(ProvidersRegistry);

// Serves the "init" namespace of the reverse request channel.
class InitHandler {
public:
    static InitHandler& instance();

    // "getAppCfg" token: awaits the configuration callback, converts its
    // result with AppConfiguration.intoNative and returns that integer. "initProviders"
    // token: awaits the provider callback and returns no value (null).
    QCoro::Task<NativeValue> handle(QString function, NativeValue argument);

private:
    InitHandler() = default;
};

} // namespace mervanta
