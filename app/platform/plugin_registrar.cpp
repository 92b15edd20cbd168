/*
 * Keeps the plug-in objects of one engine and controls the order of their destruction.
 */
#include "app/platform/plugin_registrar.h"

namespace mervanta {

PluginRegistrar::PluginRegistrar(ChannelMessenger& messenger, VideoTextureRegistry& textures, QWindow* view)
    : m_messenger(messenger), m_textures(textures), m_view(view)
{
}

PluginRegistrar::~PluginRegistrar()
{
    // std::vector promises no destruction order for its elements, hence the explicit popping from
    // the back.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

void PluginRegistrar::addPlugin(std::unique_ptr<EnginePlugin> plugin)
{
    if (plugin)
        m_plugins.push_back(std::move(plugin));
}

} // namespace mervanta
