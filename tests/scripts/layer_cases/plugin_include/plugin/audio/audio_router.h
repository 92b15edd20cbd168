#pragma once

#include "app/platform/plugin_registrar.h"

// The plug-in standing on the platform layer, as it may.
inline int audioRouterValue() { return pluginRegistrarValue() + 3; }
