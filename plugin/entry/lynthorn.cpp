/*
 * Exported C entry that resolves the host's handle to a registrar and does nothing when there is
 * none.
 */
#include "plugin/entry/lynthorn.h"

#include "plugin/entry/plugin_entry.h"

extern "C" LYNTHORN_EXPORT void MessagingRegisterWithRegistrar(MervantaPluginRegistrarRef registrar)
{
    if (mervanta::PluginRegistrar* target = mervanta::PluginRegistrar::fromHandle(registrar))
        lynthorn::registerWithRegistrar(*target);
}
