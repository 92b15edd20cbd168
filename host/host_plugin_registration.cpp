#include "host/host_plugin_registration.h"

#include "host/app_activation_plugin.h"
#include "host/host_print_dialog.h"
#include "host/linux_taskbar_overlay.h"
#include "host/mail_compose_window_plugin.h"
#include "host/taskbar_badge_plugin.h"

#include "app/platform/engine_plugin_registrars.h"
#include "app/platform/tray_picture.h"
#include "app/shell/host_facilities.h"
#include "app/widgets/engine_context.h"
#include "plugin/entry/lynthorn.h"

#include <QGuiApplication>

namespace {

using mervanta::EnginePlugin;
using mervanta::PluginRegistrar;

// Registered plug-in objects: each lives as long as its engine's registrar.
struct PrintingPlugin : EnginePlugin {
    PrintingPlugin() { mervanta::installPrintDialog(&dialog); }
    ~PrintingPlugin() override
    {
        if (mervanta::installedPrintDialog() == &dialog)
            mervanta::installPrintDialog(nullptr);
    }
    HostPrintDialog dialog;
};

// The unread badge: drawn on the tray icon (the native plug-in's tray shows
// the tray picture) and announced to the desktop's launcher.
struct TaskbarBadgeRegistration : EnginePlugin {
    explicit TaskbarBadgeRegistration(mervanta::ChannelMessenger& messenger)
        : overlay(
              QGuiApplication::windowIcon(),
              [](const QIcon& icon) { mervanta::TrayPicture::instance().setPicture(icon); },
              QGuiApplication::desktopFileName())
        , plugin(messenger, overlay)
    {
    }
    LinuxTaskbarOverlay overlay;
    TaskbarBadgePlugin plugin;
};

// A facility that this platform's application layer takes from the toolkit
// in-process: its registration installs nothing.
void inProcess(PluginRegistrar&) {}

} // namespace

void RegisterHostPlugins(mervanta::EngineContext& context)
{
    mervanta::EnginePluginRegistrars& plugins = context.plugins();
    mervanta::ChannelMessenger& messenger = context.messenger();

    plugins.registerWith(QStringLiteral("AudioPlayerPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("MultiWindowPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("UpdaterPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("FileSelectorPlugin"), inProcess);
    // The vendor's cloud services have no part on this platform, and the
    // application layer never calls them.
    plugins.registerWith(QStringLiteral("CloudServicesCorePlugin"), inProcess);
    plugins.registerWith(QStringLiteral("EngineContextPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("MediaPlayerVideoLibrariesPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("MediaPlayerVideoOutputPlugin"), inProcess);
    // The native plug-in: its providers for the core library.
    plugins.registerWith(QStringLiteral("Messaging"),
                         [](PluginRegistrar& registrar) { MessagingRegisterWithRegistrar(registrar.handle()); });
    plugins.registerWith(QStringLiteral("ClipboardFilesPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("PermissionsPlugin"), inProcess);
    plugins.add<PrintingPlugin>(QStringLiteral("PrintingPlugin"));
    plugins.registerWith(QStringLiteral("ScreenInformationPlugin"), inProcess);
    // Obtained, not registered.
    plugins.obtain(QStringLiteral("CrashReportingPlugin"));
    plugins.registerWith(QStringLiteral("SharePlugin"), inProcess);
    plugins.registerWith(QStringLiteral("NativeDragDropPlugin"), inProcess);
    // The tray icon and its channel are the native plug-in's tray notifier.
    plugins.registerWith(QStringLiteral("TrayIconPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("UrlLauncherPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("VolumeControlPlugin"), inProcess);
    // The window manager is the main window's own, made with the window.
    plugins.registerWith(QStringLiteral("WindowManagerPlugin"), inProcess);

    plugins.add<TaskbarBadgeRegistration>(QStringLiteral("TaskbarBadgePlugin"), messenger);
    plugins.add<AppActivationPlugin>(QStringLiteral("AppActivationPlugin"), messenger);
}

void RegisterComposeWindowPlugins(mervanta::EngineContext& context, QPointer<QWindow> mainWindow,
                                  std::function<void()> close)
{
    mervanta::EnginePluginRegistrars& plugins = context.plugins();
    plugins.registerWith(QStringLiteral("EngineContextPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("ClipboardFilesPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("ScreenInformationPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("NativeDragDropPlugin"), inProcess);
    plugins.registerWith(QStringLiteral("UrlLauncherPlugin"), inProcess);
    QWindow* window = context.contentParent() ? context.contentParent()->window() : nullptr;
    plugins.add<MailComposeWindowPlugin>(QStringLiteral("MailComposeWindowPlugin"), context.messenger(), window,
                                         std::move(mainWindow), std::move(close));
}
