#pragma once

#include "api/startup/init_handler.h"

#include <qcoro/qcorotask.h>

namespace mervanta {

// Brings the core library up: initialises the bindings, registers the
// reverse request port and runs the start-up handshake, during which the core
// library asks for the configuration (appCfg) and for provider
// initialisation (initProviders) and finally completes the wait. Called once,
// before any other core operation. Fails with the first failure of any step,
// or with "Completer dropped on native side" when the core library drops the
// wait.
QCoro::Task<void> messagingAppInit(AppCfgCallback appCfg, InitProvidersCallback initProviders);

// Entry point of a background context: registers its own port with the core
// library, flagged as not the main context, without waiting.
void initPortBg();

} // namespace mervanta
