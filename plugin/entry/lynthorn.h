#pragma once

#include "app/platform/plugin_registrar.h"

#if defined(_WIN32)
#define LYNTHORN_EXPORT __declspec(dllexport)
#else
#define LYNTHORN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The native media plug-in's entry, called by the host once, for the main
// window's engine (registrar name "Messaging"): registers the plug-in's
// providers with the core library, in their fixed order, as soon as the
// core library is loaded (at once when it is), and adds the plug-in object
// to the registrar.
LYNTHORN_EXPORT void MessagingRegisterWithRegistrar(MervantaPluginRegistrarRef registrar);

} // extern "C"
