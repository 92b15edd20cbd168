#pragma once

#include "app/platform/plugin_registrar.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QWindow;

namespace mervanta {

class ChannelMessenger;
class VideoTextureRegistry;

// The plug-in registrars of one engine, one per registrar name, in the order
// they were obtained, with whether the plug-in was registered with each.
// A registration obtains the registrar for the plug-in's name and passes it
// to the plug-in's registration entry; a plug-in whose registrar is
// obtained but whose entry is not called stays unregistered (its channels
// find no handler). Registrars, and the plug-in objects they own, go last
// obtained first.
class EnginePluginRegistrars {
public:
    struct Entry {
        QString name;
        bool registered = false;
        bool operator==(const Entry&) const = default;
    };

    // None of the three is owned; each must outlive the registrars. `view`
    // may be null.
    EnginePluginRegistrars(ChannelMessenger& messenger, VideoTextureRegistry& textures, QWindow* view);
    ~EnginePluginRegistrars();

    EnginePluginRegistrars(const EnginePluginRegistrars&) = delete;
    EnginePluginRegistrars& operator=(const EnginePluginRegistrars&) = delete;

    // The registrar for `name`, made on first use.
    PluginRegistrar& obtain(const QString& name);
    // Records that `name`'s registration entry ran on its registrar.
    void markRegistered(const QString& name);
    // Obtains `name`'s registrar, runs `entry` on it and records the
    // registration.
    template <typename Registration>
    void registerWith(const QString& name, Registration&& entry)
    {
        std::forward<Registration>(entry)(obtain(name));
        markRegistered(name);
    }
    // Registers a plug-in object that the registrar then owns; returns it.
    template <typename Plugin, typename... Arguments>
    Plugin& add(const QString& name, Arguments&&... arguments)
    {
        auto plugin = std::make_unique<Plugin>(std::forward<Arguments>(arguments)...);
        Plugin& made = *plugin;
        obtain(name).addPlugin(std::move(plugin));
        markRegistered(name);
        return made;
    }

    // Every registrar obtained, in order.
    const std::vector<Entry>& entries() const { return m_entries; }
    // The names of the registered plug-ins, in order.
    QStringList registeredNames() const;

private:
    ChannelMessenger& m_messenger;
    VideoTextureRegistry& m_textures;
    QWindow* m_view;
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<PluginRegistrar>> m_registrars;
};

} // namespace mervanta
