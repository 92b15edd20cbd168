#pragma once

#include "app/core/preferences.h"

namespace mervanta {

// This platform's forms of what the preferences reach beyond their store:
// launch at login through the login registration, the updater's start entry
// (which reads `preferences`' "check at every start" when it is written) and
// the export folder created when missing. The start-up puts them in place.
Preferences::Integrations platformThemeIntegrations(const Preferences& preferences);

} // namespace mervanta
