/*
 * Keeps two vectors in step, the names with their flags and the registrars themselves: index i in
 * one belongs to index i in the other, so both must grow together. Registrars are held by pointer,
 * so a reference from obtain stays valid while later ones are added.
 */
#include "app/platform/engine_plugin_registrars.h"

namespace mervanta {

EnginePluginRegistrars::EnginePluginRegistrars(ChannelMessenger& messenger, VideoTextureRegistry& textures,
                                               QWindow* view)
    : m_messenger(messenger), m_textures(textures), m_view(view)
{
}

EnginePluginRegistrars::~EnginePluginRegistrars()
{
    // The language does not promise that a vector destroys its elements last first, so they are
    // popped one by one.
    while (!m_registrars.empty())
        m_registrars.pop_back();
}

PluginRegistrar& EnginePluginRegistrars::obtain(const QString& name)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name)
            return *m_registrars[i];
    }
    m_registrars.push_back(std::make_unique<PluginRegistrar>(m_messenger, m_textures, m_view));
    m_entries.push_back({name, false});
    return *m_registrars.back();
}

void EnginePluginRegistrars::markRegistered(const QString& name)
{
    // Makes the entry if the name is new, so the loop below always finds one to mark.
    obtain(name);
    for (Entry& entry : m_entries) {
        if (entry.name == name)
            entry.registered = true;
    }
}

QStringList EnginePluginRegistrars::registeredNames() const
{
    QStringList names;
    for (const Entry& entry : m_entries) {
        if (entry.registered)
            names << entry.name;
    }
    return names;
}

} // namespace mervanta
