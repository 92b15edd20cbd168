#pragma once

#include <memory>
#include <vector>

class QWindow;

// The C handle of a registrar, as a plug-in's exported entry receives it.
typedef struct MervantaPluginRegistrar* MervantaPluginRegistrarRef;

namespace mervanta {

class ChannelMessenger;
class VideoTextureRegistry;

// A plug-in object that an engine's registrar owns: destroyed with the
// registrar when the engine shuts down.
class EnginePlugin {
public:
    virtual ~EnginePlugin() = default;
};

// What one engine gives the plug-ins registered for it: its messenger (for
// their channels), the texture registry its views draw video from, and its
// view's window. It owns the plug-in objects added to it and destroys them,
// last added first, with itself.
class PluginRegistrar {
public:
    // None of the three is owned; each must outlive the registrar. `view`
    // may be null (an engine without a window).
    PluginRegistrar(ChannelMessenger& messenger, VideoTextureRegistry& textures, QWindow* view);
    ~PluginRegistrar();

    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    ChannelMessenger& messenger() const { return m_messenger; }
    VideoTextureRegistry& textureRegistrar() const { return m_textures; }
    QWindow* view() const { return m_view; }

    void addPlugin(std::unique_ptr<EnginePlugin> plugin);
    std::size_t pluginCount() const { return m_plugins.size(); }

    // The handle a plug-in's C entry takes, and back.
    MervantaPluginRegistrarRef handle() { return reinterpret_cast<MervantaPluginRegistrarRef>(this); }
    static PluginRegistrar* fromHandle(MervantaPluginRegistrarRef handle)
    {
        return reinterpret_cast<PluginRegistrar*>(handle);
    }

private:
    ChannelMessenger& m_messenger;
    VideoTextureRegistry& m_textures;
    QWindow* m_view;
    std::vector<std::unique_ptr<EnginePlugin>> m_plugins;
};

} // namespace mervanta
