#pragma once

#include "api/startup/app_configuration.h"
#include "api/startup/providers_registry.h"

#include <qcoro/qcorotask.h>

namespace mervanta {

// Version sent to the core library when the package information cannot be read.
inline constexpr const char* kFallbackAppVersion = "5.0.139";

// The configuration the core library asks for during start-up: built from the
// package's version and the build's settings (application id, default API
// host and its pinned certificate).
QCoro::Task<AppConfiguration> appCfg();

// The provider callback of the start-up handshake; this application registers
// no providers from here.
QCoro::Task<void> initProviders(ProvidersRegistry registry);

// The configuration appCfg() returns, for a given version text and pinned
// certificate (empty: no pinning).
AppConfiguration buildAppConfiguration(const QString& version, const QString& pinnedCertificate);

} // namespace mervanta
