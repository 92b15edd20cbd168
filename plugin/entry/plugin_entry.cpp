#include "plugin/entry/plugin_entry.h"

#include "api/transport/binding_entry_point.h"
#include "app/platform/plugin_registrar.h"
#include "plugin/audio/audio_bridge.h"
#include "plugin/callkit/call_kit.h"
#include "plugin/capture/screen_picker_dialog.h"
#include "plugin/capture/screencast_provider.h"
#include "plugin/entry/core_exports.h"
#include "plugin/entry/device_facts.h"
#include "plugin/entry/log_line.h"
#include "plugin/notify/notification_provider.h"
#include "plugin/notify/tray_notifier.h"
#include "plugin/surfaces/engine_surface_provider.h"
#ifdef __linux__
#include "plugin/capture/v4l2_camera_driver.h"
#include "plugin/capture/x11_screen_source.h"
#elif defined(_WIN32)
#include "plugin/capture/dshow_camera_driver.h"
#include "plugin/capture/graphics_capture_provider.h"
#endif

#include <QPointer>
#include <QWindow>

namespace lynthorn {

namespace {

// The call kit's balloons: the process's tray notifier's, without a click
// method (a click only restores the window).
messaging::CallBalloons callKitBalloons()
{
    return {[](std::string_view title, std::string_view text) {
                return messaging::TrayNotifier::instance().ShowBalloon(title, text, {}, {});
            },
            [](uint64_t id) { messaging::TrayNotifier::instance().RemoveBalloon(id); }};
}

} // namespace

void registerCallKit(const CoreExports& exports, messaging::AudioRouter& router, messaging::CallBalloons balloons)
{
    if (exports.callKitServiceRegister == nullptr) {
        LogLine(LogLine::failure) << "call kit not registered: the core library has no "
                                     "messaging_call_kit_service_register";
        return;
    }
    exports.callKitServiceRegister(messaging::CallKit::make_service(router, std::move(balloons)));
}

Lynthorn::~Lynthorn()
{
    if (m_startedTray)
        messaging::TrayNotifier::instance().shutDown();
}

QWindow* mainWindowOf(QWindow* view)
{
    QWindow* window = view;
    while (window != nullptr && window->parent() != nullptr)
        window = window->parent();
    return window;
}

void registerProviders(const CoreExports& exports, const DeviceFacts& facts, mervanta::VideoTextureRegistry& textures,
                       QWindow* mainWindow)
{
    registerDeviceInfo(exports, facts);

    // The cameras: one driver for the life of the process.
#ifdef __linux__
    if (exports.videoDriverRegister != nullptr) {
        static V4l2Driver* const driver = new V4l2Driver(V4l2Io::current());
        exports.videoDriverRegister(driver->object());
    }
#elif defined(_WIN32)
    if (exports.videoDriverRegister != nullptr) {
        static DShowDriver* const driver = new DShowDriver;
        exports.videoDriverRegister(driver->object());
    }
#endif

    // Screen capture: the picker is owned by the main window, whose native
    // handle the core library is given with the provider. (Read only from a
    // window already made: asking an unmade one for its id would make it
    // before the shell has set it up.)
    void* const handle = mainWindow != nullptr && mainWindow->handle() != nullptr
                             ? reinterpret_cast<void*>(mainWindow->winId())
                             : nullptr;
#ifdef __linux__
    // On X11 the picker is a dialog of the program.
    if (exports.videoScreencastRegister != nullptr) {
        static auto* const screencast = new messaging::video::ScreencastGraphics(
            std::make_shared<X11ScreenSource>(), screenPickerDialog(QPointer<QWindow>(mainWindow)), handle);
        exports.videoScreencastRegister(screencast->object());
    }
#elif defined(_WIN32)
    // On Windows it is the system's capture picker.
    if (exports.videoScreencastRegister != nullptr) {
        static auto* const screencast = new messaging::video::graphics_capture::ScreencastGraphics(
            messaging::video::graphics_capture::makeSystemCaptureBackend(), handle);
        exports.videoScreencastRegister(screencast->object());
    }
#else
    (void)handle;
#endif

    // Call audio: the microphone and speakers, whose communications streams
    // follow the router's route.
    if (exports.audioBridgeRegister != nullptr) {
        static auto* const bridge =
            new messaging::AudioBridge(messaging::AudioRouter::instance(), messaging::make_platform_stream_backend());
        exports.audioBridgeRegister(bridge->object());
    }

    registerCallKit(exports, messaging::AudioRouter::instance(), callKitBalloons());

    // The tray notifier, started by the entry with the main window and the
    // messenger (the icon is there before the core library is), then the
    // notification provider over it.
    messaging::NotificationProvider::register_provider(exports);

    messaging::SurfaceProvider::register_provider(std::make_unique<messaging::EngineSurfaceProvider>(textures),
                                                  exports);
}

void registerWithRegistrar(mervanta::PluginRegistrar& registrar)
{
    mervanta::VideoTextureRegistry* textures = &registrar.textureRegistrar();
    const QPointer<QWindow> mainWindow = mainWindowOf(registrar.view());
    const bool startedTray = messaging::TrayNotifier::instance().init(mainWindow.data(), &registrar.messenger());
    mervanta::BindingEntryPoint::instance().whenInitialized([textures, mainWindow] {
        const CoreExports exports = CoreExports::resolve(&mervanta::BindingEntryPoint::lookup);
        LogLine::setSink(exports.log);
        registerProviders(exports, currentDeviceFacts(), *textures, mainWindow.data());
    });
    registrar.addPlugin(std::make_unique<Lynthorn>(startedTray));
}

} // namespace lynthorn
