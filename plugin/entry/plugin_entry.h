#pragma once

#include "app/platform/plugin_registrar.h"

class QWindow;

namespace mervanta {
class VideoTextureRegistry;
}

namespace messaging {
struct CallBalloons;
class AudioRouter;
}

namespace lynthorn {

struct CoreExports;
struct DeviceFacts;

// The plug-in object the registrar owns: no channel of its own. When it
// goes with its engine, the tray notifier that its entry started lets go of
// the engine's messenger and window.
class Lynthorn : public mervanta::EnginePlugin {
public:
    explicit Lynthorn(bool startedTray = false) : m_startedTray(startedTray) {}
    ~Lynthorn() override;

private:
    bool m_startedTray;
};

// The plug-in's entry for one registrar: starts the tray notifier with the
// view's main window and the registrar's messenger, so the icon is there
// from the start; once the core library is loaded (at once when it is),
// sends the plug-in's log to it and registers the providers
// (registerProviders with the facts of this machine); then adds a Lynthorn
// to the registrar. Runs on the platform thread.
void registerWithRegistrar(mervanta::PluginRegistrar& registrar);

// Registers every provider of the plug-in with the core library, each once,
// in this order: the device facts, the camera driver, the screen capture
// (with the main window), the audio bridge, the call kit, the notification
// provider over the process's tray notifier (which the entry starts before),
// the rendering surfaces over `textures`. A step whose export the core
// library lacks is left out with a log line; the others go on.
void registerProviders(const CoreExports& exports, const DeviceFacts& facts, mervanta::VideoTextureRegistry& textures,
                       QWindow* mainWindow);

// Makes the call kit service over `router`, showing its balloons with
// `balloons`, and registers it (left out with a line without the export).
void registerCallKit(const CoreExports& exports, messaging::AudioRouter& router, messaging::CallBalloons balloons);

// The root ancestor of the view's window; null without a view.
QWindow* mainWindowOf(QWindow* view);

} // namespace lynthorn
