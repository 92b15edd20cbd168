#pragma once

#include <QPointer>
#include <QWindow>

#include <functional>

namespace mervanta {
class EngineContext;
}

// Registers the main engine's plug-ins, in this order: the audio player,
// multi-window, updater, file selector, cloud-services core, engine context,
// the media player's video libraries and video output, the native plug-in
// ("Messaging"), clipboard files, permissions, printing, screen information,
// crash reporting (its registrar is obtained, the plug-in is not registered,
// so its channel calls find no handler), share sheet, native drag and drop,
// tray icon, URL launcher, volume control and window manager; then the
// host's own "TaskbarBadgePlugin" and "AppActivationPlugin". Where this
// platform's application layer uses the toolkit's facility in-process, the
// registration has nothing to install; a facility built later takes its
// place in this order. Runs once, while the main window is made and before
// it shows; the engine's registrars own what is registered.
void RegisterHostPlugins(mervanta::EngineContext& context);

// Registers a pop-out compose window's engine's plug-ins, in this order: the
// engine context, clipboard files, screen information, native drag and drop,
// the URL launcher and the host's "MailComposeWindowPlugin" on the engine's
// window (centred on `mainWindow`'s screen; `close` ends the window). No
// core library, tray, window manager or file selector: what the pop-out's
// application needs of those it asks the main window for over its window
// channel. Runs once per pop-out, before its engine runs the entry point.
void RegisterComposeWindowPlugins(mervanta::EngineContext& context, QPointer<QWindow> mainWindow,
                                  std::function<void()> close);
